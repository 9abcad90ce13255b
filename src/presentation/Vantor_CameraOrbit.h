#pragma once
// Vantor_CameraOrbit: a camera circling a target (a train) at a fixed distance. A finger dragging
// on the bound touch pad turns it; when the finger lifts the turn coasts to a stop. With
// `IS_TrainSelect` (the train-selection view) it starts from the camera's own heading.
//
// Scene bindings: the pad's onDrag → PlayerRotation, onFingerDown → Touch_Down,
// onFingerUp → Touch_UP.
#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Object.h"

class Vantor_CameraOrbit : public lp::ComponentOf<Vantor_CameraOrbit, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::GameObject* target = nullptr;
    float distance = 10;
    float xSpeed = 250; // scene settings the motion does not read
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    bool IS_TrainSelect = false;

    // Wraps once into [-360, 360] and clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void Last_Rotation();
    void PlayerRotation(float horizontal, float vertical);
    void Touch_Down();
    void Touch_UP();

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

    // The orbit state: yaw, pitch and the turn rates left by the last drag.
    float yaw() const { return x; }
    float pitch() const { return y; }
    float pitchRate() const { return rotation1; }
    float yawRate() const { return rotation1_X; }

  private:
    lp::Routine DelayAutoRotate();
    void place();

    float x = 0;
    float y = 0;
    float rotation1 = 0;   // pitch rate
    float rotation1_X = 0; // yaw rate
    lp::Vec3 moveDirection{};
};
