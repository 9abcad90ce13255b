#pragma once
// Move_Pole: a pole that bobs up and down, resting near each end for 1 s. It moves a fixed
// tenth of the gap every frame.
#include "platform/Behaviour.h"

class Move_Pole : public lp::ComponentOf<Move_Pole, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    float value = 0; // travel
    bool down = true;
    bool up = false;

    void Start() override;
    void Update() override;

  private:
    lp::Routine Delay_Move();
    float st = 0;
    float end = 0;
    bool Move = true;
};
