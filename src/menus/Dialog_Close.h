#pragma once
// Dialog_Close: closes a dialog of the menus the way it opened, its card scaling out before the
// dialog is hidden. On the dialog's root (the dim layer); its close buttons call Close.
//
//   {"type": "Dialog_Close", "Card_Ani": "Inventory/Fuel_Dialog_Can/Fuel_Dialog_Can_Card"}
#include "platform/Behaviour.h"

namespace lp {
class Animation;
}

class Dialog_Close : public lp::ComponentOf<Dialog_Close, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::Animation* Card_Ani = nullptr; // the card's animation with the clip "ScaleOut_Ani"
    float Hide_After = 0.2f;           // seconds of real time from the press to the dialog hidden

    // Plays the card's scale-out and hides the dialog when it has run; at once without a card.
    void Close();

  private:
    lp::Routine hideLater();
};
