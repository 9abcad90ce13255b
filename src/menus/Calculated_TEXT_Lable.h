#pragma once
// Calculated_TEXT_Lable: a label of the result panels and menus that shows a drive figure or a
// saved balance, chosen by the name of its own scene object ("Accuracy_TXT", "Lvl_Total_Earning",
// "TOTAL_SPIN_TXT", ...). It refreshes every frame; a name not in the table is left alone.
#include <functional>
#include <optional>
#include <string>

#include "platform/Behaviour.h"

class Calculated_TEXT_Lable : public lp::ComponentOf<Calculated_TEXT_Lable, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void Update() override;

    // The text for a label of that object name now, or nothing to leave the label as it is.
    static std::optional<std::string> textFor(const std::string& objectName);

    // The train type chosen on the pre-drive inventory screen, for "Engine_Cost_TXT_Borrow":
    // Route_Select_Inventory::TRAIN_INDEX unless a test installs another source here.
    static inline std::function<int()> inventoryTrainIndex;
};
