#pragma once
// destroy_delay: a short-lived effect that removes its own object 3 s after it appears.
#include "platform/Behaviour.h"

class destroy_delay : public lp::ComponentOf<destroy_delay, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void Start() override;
};
