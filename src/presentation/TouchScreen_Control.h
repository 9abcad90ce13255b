#pragma once
// TouchScreen_Control: look around from a camera by dragging on a touch pad: the drag turns the
// object left and right and tilts it up and down, never past straight up or straight down.
//
// Scene binding: the pad's onDrag → PlayerRotation.
#include "platform/Behaviour.h"
#include "platform/Math.h"

class TouchScreen_Control : public lp::ComponentOf<TouchScreen_Control, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void PlayerRotation(float horizontal, float vertical);

    // The accumulated tilt, within [-90, 90] (the object's local pitch is its negative).
    float tilt() const { return rotation; }

  private:
    float rotation = 0;
    lp::Vec3 moveDirection{};
};
