/*
 * Yaw accumulates in the transform itself, while pitch is kept in `rotation` and written back
 * whole on each drag, which lets it be clamped.
 */
#include "presentation/TouchScreen_Control.h"

#include <algorithm>

#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

void TouchScreen_Control::PlayerRotation(float horizontal, float vertical) {
    lp::Transform& t = transform();
    t.rotate({0, 6 * horizontal, 0});
    rotation = std::clamp(rotation + 6 * vertical, -90.0f, 90.0f);
    // Read after the turn above, so the angles set next keep the new yaw and hold roll at 0.
    float yaw = t.localRotation().eulerAngles().y;
    t.setLocalEulerAngles({-rotation, yaw, 0});
}

// ---- Scene binding ----

void TouchScreen_Control::bind() {
    lp::Registry::add<TouchScreen_Control>("TouchScreen_Control")
        .method("PlayerRotation", lp::dragMethod(&TouchScreen_Control::PlayerRotation));
}
