#pragma once
// AccuracyPlus_HornBT: the horn-bonus claim on the horn button "HornBtn". The button's click
// bindings sound the horn through the command handler ("buttonClicked" "hornBtn") and call
// HornPress_Acuuracy here. Inside an open horn window ("CROSSING_HORN" = 1, opened by the zone
// "ACCU_BONUS_START") a press uses the window up, shows the coin pop-up, counts a horn bonus for
// the train in use and, a tenth of a second later, adds 200 coins to the drive's horn earnings.
#include "platform/Behaviour.h"
#include "platform/Media.h"
#include "platform/Routine.h"

class AccuracyPlus_HornBT : public lp::ComponentOf<AccuracyPlus_HornBT, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The coin pop-up: its default clip is played on a bonus, and the Label on the same
    // object shows the bonus text.
    lp::Animation* Accuracy_Inc_Anim = nullptr;

    // Bonus amount and pop-up text of one horn window.
    static constexpr int kBonusCoins = 200;
    static constexpr const char* kBonusText = "COIN  +200";

    // Takes the pop-up away once the drive has ended (the level result also calls hidePopup
    // as it shows its panel).
    void Update() override;
    void hidePopup();

    // Horn button press: claims the bonus when a horn window is open, otherwise does nothing.
    // Nothing is claimed once the drive has ended.
    void HornPress_Acuuracy();
    // After 0.1 s (scaled time) the coins reach GameManager::Lvl_Horn_Earn, unless the drive
    // has ended by then.
    lp::Routine Acuuracy_Plus();
    // The pop-up leaves CoinPopup::kShowSeconds after it showed.
    lp::Routine Popup_Hide();
};
