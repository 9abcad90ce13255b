/*
 * Eases the local x towards st or end, whichever Move selects, while a timed routine flips Move.
 * Start records both ends from the object's initial position.
 */
#include "presentation/MoveObject.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Registry.h"

void MoveObject::Start() {
    st = transform().localPosition().x;
    // Left wins when both flags are set: st 100 with Distance 20 gives end 120.
    if (Left)
        end = st + Distance;
    else if (right)
        end = st - Distance;
    StartCoroutine("Delay_Move");
}

void MoveObject::OnEnable() {
    StartCoroutine("Delay_Move");
}

void MoveObject::Update() {
    lp::Vec3 p = transform().localPosition();
    lp::Vec3 to{Move ? st : end, p.y, p.z};
    // The clamp stops a long frame from overshooting: at Speed 5, 0.02 s covers a tenth of the gap
    // and 0.5 s covers all of it.
    transform().setLocalPosition(lp::lerp(p, to, std::clamp(lp::Time::deltaTime() * Speed, 0.0f, 1.0f)));
}

lp::Routine MoveObject::Delay_Move() {
    Move = false;
    co_await lp::WaitForSeconds(delay_Time);
    Move = true;
    co_await lp::WaitForSeconds(delay_Time);
    StartCoroutine("Delay_Move");
}

// ---- Scene binding ----

void MoveObject::bind() {
    lp::Registry::add<MoveObject>("MoveObject")
        .field("Distance", &MoveObject::Distance)
        .field("delay_Time", &MoveObject::delay_Time)
        .field("Speed", &MoveObject::Speed)
        .field("Left", &MoveObject::Left)
        .field("right", &MoveObject::right)
        .routine("Delay_Move", &MoveObject::Delay_Move);
}
