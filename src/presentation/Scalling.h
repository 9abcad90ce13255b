#pragma once
// Scalling: a button that pulses in size, swelling towards 1.3 and easing back towards 1 in
// turn. The step is a fraction of the remaining gap each frame, not each second, so the pulse
// goes on while the game is frozen. Whoever switches the pulse off puts the scale back to 1.
#include "platform/Behaviour.h"

class Scalling : public lp::ComponentOf<Scalling, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    float Speed = 0.025f; // fraction of the remaining gap closed each frame

    void Update() override;

    bool growing() const { return Scaling; }

  private:
    bool Scaling = false;
};
