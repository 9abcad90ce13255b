#pragma once
// MoveObject: slides its object sideways and back, easing towards each end in turn (the arrow
// beside the next button of the train shop and of the inventory, and scenery). Disabling the
// script freezes the object where it is.
#include "platform/Behaviour.h"

class MoveObject : public lp::ComponentOf<MoveObject, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    float Distance = 20;
    float delay_Time = 0.4f; // seconds per half cycle
    float Speed = 5;         // easing rate per second
    bool Left = true;
    bool right = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    bool headingBack() const { return Move; }

  private:
    lp::Routine Delay_Move();
    float st = 0;
    float end = 0;
    bool Move = true;
};
