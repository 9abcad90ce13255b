#pragma once
// Blinking lamp on a signal post: signalObject (the lamp) is switched on for 0.5 s out of
// every second, the first time 0.5 s after the script is created. The blinking is the
// routine "waitForsignalBlink", which starts itself again at its end; stopping it by that
// name, or deactivating the object that carries this script, ends it for good. The lamp
// should therefore be another object than the one carrying the script.
#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace lp {
class GameObject;
}

class SignalControlScript : public lp::ComponentOf<SignalControlScript, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::GameObject* signalObject = nullptr; // the lamp that is shown and hidden

    void Awake() override;

    lp::Routine waitForsignalBlink();
};
