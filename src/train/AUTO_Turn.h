#pragma once
// Automatic turn zone: when the player's train enters, the next turn of the zone's side is
// taken as the turn lever would take it, but no branch key is written. With both sides set
// only the right turn is taken.
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class AUTO_Turn : public lp::ComponentOf<AUTO_Turn, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Left_TURN = false;
    bool Right_TURN = false;

    void OnTriggerEnter(lp::Collider& other) override;
};
