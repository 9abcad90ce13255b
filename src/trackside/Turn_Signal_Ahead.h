#pragma once
// Announcement zone: when the train enters, the drive controller on "AllScripts" shows a
// warning for what lies ahead: a signal ("Signal Ahead", with the red signal icon), a left
// turn or a right turn. With several flags set the warnings follow in that order in the same
// frame, and the last one is the one that stays.
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class Turn_Signal_Ahead : public lp::ComponentOf<Turn_Signal_Ahead, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Signal = false;     // a signal ahead
    bool Turn_Left = false;  // a left turn ahead
    bool Turn_Right = false; // a right turn ahead

    void OnTriggerEnter(lp::Collider& other) override;
};
