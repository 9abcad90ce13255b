#pragma once
// FirstTime_Inventory_Demo: decides when the guided walkthrough of the pre-drive inventory is
// shown and records that it was finished. The first visit shows it at once only when today's
// daily reward has already been taken (so it never covers the daily reward); otherwise it waits
// for Tutorial_Start. Once Complete_Inventory_Demo has run it never shows again.
#include "platform/Behaviour.h"

namespace lp {
class GameObject;
}

class FirstTime_Inventory_Demo : public lp::ComponentOf<FirstTime_Inventory_Demo, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::GameObject* Tutorial_Obj = nullptr; // the walkthrough; may be absent

    void Start() override;

    // Shows the walkthrough if it is not finished.
    void Tutorial_Start();
    // Marks the walkthrough finished.
    void Complete_Inventory_Demo();

    // "FirstTime_Inventory_Demo" once the walkthrough is finished.
    static constexpr int kFinished = 100;
};
