/*
 * Eases the local y towards st or end as a routine flips Move, with both ends recorded in Start
 * before the routine begins.
 */
#include "presentation/Move_Pole.h"

#include "platform/Engine.h"
#include "platform/Registry.h"

void Move_Pole::Start() {
    st = transform().localPosition().y;
    // With both flags set, down wins.
    if (down)
        end = st - value;
    else if (up)
        end = st + value;
    StartCoroutine("Delay_Move");
}

void Move_Pole::Update() {
    lp::Vec3 p = transform().localPosition();
    float to = Move ? st : end;
    // A gap of 10 shrinks to 9, then 8.1, so the speed follows the frame rate.
    p.y += (to - p.y) * 0.1f;
    transform().setLocalPosition(p);
}

lp::Routine Move_Pole::Delay_Move() {
    co_await lp::WaitForSeconds(1);
    Move = false;
    co_await lp::WaitForSeconds(1);
    Move = true;
    StartCoroutine("Delay_Move");
}

// ---- Scene binding ----

void Move_Pole::bind() {
    lp::Registry::add<Move_Pole>("Move_Pole")
        .field("value", &Move_Pole::value)
        .field("down", &Move_Pole::down)
        .field("up", &Move_Pole::up)
        .routine("Delay_Move", &Move_Pole::Delay_Move);
}
