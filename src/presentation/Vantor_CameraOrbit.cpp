/*
 * Holds a yaw `x` and a pitch `y` and places the camera around the target from them. A drag
 * changes both angles at once and leaves its size in two rates, which LateUpdate goes on adding
 * frame by frame. Touch_UP starts a routine that wears the rates down to 0, and Touch_Down stops
 * it.
 */
#include "presentation/Vantor_CameraOrbit.h"

#include <algorithm>

#include "platform/Registry.h"
#include "platform/Widgets.h"

float Vantor_CameraOrbit::ClampAngle(float angle, float min, float max) {
    // With limits -20 and 80, 390 wraps to 30 and stays there, while 800 wraps to 440 and ends at
    // 80.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

// The camera sits `distance` behind and 2 above the target in its own turned frame, so the
// height offset tilts with the pitch.
void Vantor_CameraOrbit::place() {
    if (!target) return;
    // Euler order is pitch, yaw, roll, hence `y` before `x`.
    lp::Quat rotation = lp::Quat::euler(y, x, 0);
    lp::Vec3 position = rotation * lp::Vec3{0, 2, -distance} + target->transform().position();
    transform().setRotation(rotation);
    transform().setPosition(position);
}

void Vantor_CameraOrbit::Start() {
    x = IS_TrainSelect ? transform().eulerAngles().y : -25.0f;
    // Limits that exclude the starting pitch begin the view at the nearer limit.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    place();
}

void Vantor_CameraOrbit::OnEnable() {
    // Rates left over from before a disable would otherwise turn the camera as soon as it is
    // enabled again.
    rotation1 = 0;
    rotation1_X = 0;
}

void Vantor_CameraOrbit::Last_Rotation() {
    lp::Vec3 e = transform().eulerAngles();
    // Takes over the heading the camera has now, so the next place() continues from it instead of
    // jumping back.
    x = e.y;
    y = e.x;
}

void Vantor_CameraOrbit::PlayerRotation(float horizontal, float vertical) {
    // The rates are replaced, not summed, so the last drag event alone sets the coasting speed.
    rotation1 = vertical;
    rotation1_X = 3 * horizontal;
    x += 3 * horizontal;
    y = ClampAngle(y - vertical, yMinLimit, yMaxLimit);
    place();
}

void Vantor_CameraOrbit::LateUpdate() {
    if (!target) return;
    x += rotation1_X;
    y = ClampAngle(y - rotation1, yMinLimit, yMaxLimit);
    // At rest the transform is left alone.
    if (rotation1 == 0 && rotation1_X == 0) return;
    place();
}

void Vantor_CameraOrbit::Touch_Down() {
    StopCoroutine("DelayAutoRotate");
}

void Vantor_CameraOrbit::Touch_UP() {
    StartCoroutine("DelayAutoRotate");
}

namespace {
// One coasting step of a rate: 0.1 nearer to 0, and 0 once within 0.1 of it.
float coast(float rate) {
    if (rate > 0) {
        rate -= 0.1f;
        // 0.25 goes to 0.15 and then to 0.05, which is cut to 0; without the cut a rate could step
        // past 0 and swing back and forth.
        if (rate <= 0.1f) rate = 0;
    } else if (rate < 0) {
        rate += 0.1f;
        if (rate >= -0.1f) rate = 0;
    }
    return rate;
}
} // namespace

lp::Routine Vantor_CameraOrbit::DelayAutoRotate() {
    co_await lp::WaitForSeconds(0.01);
    rotation1 = coast(rotation1);
    rotation1_X = coast(rotation1_X);
    // Each run makes one step and starts the next by name, the same name Touch_Down uses to stop
    // it.
    if (rotation1 != 0 || rotation1_X != 0) StartCoroutine("DelayAutoRotate");
}

// ---- Scene binding ----

void Vantor_CameraOrbit::bind() {
    lp::Registry::add<Vantor_CameraOrbit>("Vantor_CameraOrbit")
        .field("target", &Vantor_CameraOrbit::target)
        .field("distance", &Vantor_CameraOrbit::distance)
        .field("xSpeed", &Vantor_CameraOrbit::xSpeed)
        .field("ySpeed", &Vantor_CameraOrbit::ySpeed)
        .field("yMinLimit", &Vantor_CameraOrbit::yMinLimit)
        .field("yMaxLimit", &Vantor_CameraOrbit::yMaxLimit)
        .field("IS_TrainSelect", &Vantor_CameraOrbit::IS_TrainSelect)
        .method("Last_Rotation", &Vantor_CameraOrbit::Last_Rotation)
        .method("PlayerRotation", lp::dragMethod(&Vantor_CameraOrbit::PlayerRotation))
        .method("Touch_Down", &Vantor_CameraOrbit::Touch_Down)
        .method("Touch_UP", &Vantor_CameraOrbit::Touch_UP)
        .routine("DelayAutoRotate", &Vantor_CameraOrbit::DelayAutoRotate);
}
