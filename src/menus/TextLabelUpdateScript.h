#pragma once
// TextLabelUpdateScript: a label that shows a figure or text of the drive, chosen by the name of
// its own scene object ("SpeedLimitTxt", "Level_No", "Fail_Reason_TXT", ...). It refreshes every
// frame. A label whose name is not in the table is left alone.
#include <optional>
#include <string>

#include "platform/Behaviour.h"

class TextLabelUpdateScript : public lp::ComponentOf<TextLabelUpdateScript, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    void Update() override;

    // The text for a label of that object name now, or nothing when the name is not in the
    // table (or the entry leaves the text as it is, as "TrainName" does above level 11).
    static std::optional<std::string> textFor(const std::string& objectName);
};
