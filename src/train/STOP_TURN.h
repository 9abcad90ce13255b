#pragma once
// Turn-lock zone: named after a junction window ("FirstRight" ... "ThirdLeft"). When the
// player's train enters while that window is closed, both turn buttons of the driving screen
// ("LBtn", "RBtn") stop reacting for the rest of the drive. Any other zone name does nothing.
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class STOP_TURN : public lp::ComponentOf<STOP_TURN, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void OnTriggerEnter(lp::Collider& other) override;
    // Makes "LBtn" and "RBtn" non-interactive and lets touches pass their pictures.
    void TURN_BTN_Disable();
};
