#pragma once
// Speed notice: the scene carries a notice object Speed_Obj. Nothing in the game shows it:
// Call_Notify does nothing. The routine Delay_False shows Speed_Obj for 3 s when started.
#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace lp {
class GameObject;
}

class Speed_Notify : public lp::ComponentOf<Speed_Notify, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The last created notice.
    static inline Speed_Notify* instance = nullptr;

    lp::GameObject* Speed_Obj = nullptr;

    // The engine can tear a scene down without OnDestroy: the instance is cleared here as well.
    ~Speed_Notify() override;

    void Awake() override;
    void OnDestroy() override;

    void Call_Notify() {} // no effect
    lp::Routine Delay_False();
};
