/*
 * Pulses the scale and slides the object along x in step with it, using one shared direction flag
 * and step.
 */
#include "presentation/Scalling_Move.h"

#include <algorithm>

#include "platform/Registry.h"

void Scalling_Move::Awake() {
    // Read once before any update moves the object; a start of 100 with Left and Distance 20 gives
    // an end of 120.
    st = transform().localPosition().x;
    if (Left)
        end = st + Distance;
    else if (right)
        end = st - Distance;
}

void Scalling_Move::Update() {
    const float k = std::clamp(Speed, 0.0f, 1.0f);
    lp::Transform& t = transform();
    const float target = Scaling ? 1.3f : 1.0f;
    t.setLocalScale(lp::lerp(t.localScale(), lp::Vec3{target, target, target}, k));
    lp::Vec3 p = t.localPosition();
    p.x = lp::lerp(p.x, Scaling ? st : end, k);
    t.setLocalPosition(p);
    // Scale alone decides the reversal, so the slide can turn back short of its end.
    const float x = t.localScale().x;
    if (Scaling && x >= 1.2f)
        Scaling = false;
    else if (!Scaling && x <= 1.05f)
        Scaling = true;
}

// ---- Scene binding ----

void Scalling_Move::bind() {
    using S = Scalling_Move;
    lp::Registry::add<S>("Scalling_Move")
        .field("Speed", &S::Speed)
        .field("Distance", &S::Distance)
        .field("Left", &S::Left)
        .field("right", &S::right);
}
