#pragma once
// Missed-signal zone just past a signal. The signal is cleared when its green lamp
// (Green_Light) is switched on, which the computer train working the signal does when it
// passes the "SignalOn" zone. When the player's train enters this zone and the green lamp is
// not on at that moment, the drive fails with "Signal Missed". The zone does not stop the
// train itself; ending the drive is left to the command handler's gameOver.
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class Signal_Missing : public lp::ComponentOf<Signal_Missing, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    static constexpr const char* kSignalMissed = "Signal Missed";

    lp::GameObject* Green_Light = nullptr; // green lamp of the signal this zone guards

    void OnTriggerEnter(lp::Collider& other) override;
};
