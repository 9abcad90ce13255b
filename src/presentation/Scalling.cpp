/*
 * Pulses the object's scale between two thresholds, reversing direction at each.
 */
#include "presentation/Scalling.h"

#include <algorithm>

#include "platform/Registry.h"

void Scalling::Update() {
    const float k = std::clamp(Speed, 0.0f, 1.0f);
    lp::Transform& t = transform();
    const float target = Scaling ? 1.3f : 1.0f;
    t.setLocalScale(lp::lerp(t.localScale(), lp::Vec3{target, target, target}, k));
    // The thresholds lie inside the targets because a fractional step only approaches 1.3 or 1:
    // from 1.0, a 0.025 step gives 1.0075.
    const float x = t.localScale().x;
    if (Scaling && x >= 1.2f)
        Scaling = false;
    else if (!Scaling && x <= 1.05f)
        Scaling = true;
}

// ---- Scene binding ----

void Scalling::bind() {
    lp::Registry::add<Scalling>("Scalling").field("Speed", &Scalling::Speed);
}
