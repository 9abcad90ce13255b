#pragma once
// Notice zone: when the train enters, a hint object (a sign or a panel) is shown and hidden
// again 6 s later. Each entry runs its own hiding routine "Delay_Msg_False"; an earlier one
// is not stopped, so a second entry within 6 s is hidden first by the earlier routine.
#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/Triggers.h"

class Signal_Notification : public lp::ComponentOf<Signal_Notification, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    static constexpr double kShowSeconds = 6;

    lp::GameObject* Notify_Obj = nullptr; // the hint object to show

    void OnTriggerEnter(lp::Collider& other) override;

    lp::Routine Delay_Msg_False();
};
