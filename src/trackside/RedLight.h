#pragma once
// Blinking glow: the Light of this script's own object (the lamp's halo) is on for 0.5 s out
// of every second, the first time 0.5 s after the script is created. Same routine name and
// rhythm as SignalControlScript ("waitForsignalBlink"). An object without a Light blinks
// nothing.
#include "platform/Behaviour.h"
#include "platform/Routine.h"

class RedLight : public lp::ComponentOf<RedLight, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void Awake() override;

    lp::Routine waitForsignalBlink();
};
