#pragma once
// Wiper_On_Off: the wiper button "WiperBtn". A press switches both wiper blades on or off; the
// button's Image shows the state. While the wiper runs, every frame tries to claim the wiper
// bonus: inside an open wiper window ("WIPER_ON_BONUS" = 1, opened by the zone
// "WIPER_BONUS_START") the window is used up, the coin pop-up shows and, a tenth of a second
// later, 200 coins are added to the drive's wiper earnings. So switching the wiper on inside a
// window and entering a window with the wiper already running both pay, once per window.
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Media.h"
#include "platform/Routine.h"

class Wiper_On_Off : public lp::ComponentOf<Wiper_On_Off, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The two wiper blades (default clip played while the wiper runs).
    lp::Animation* Wiper1 = nullptr;
    lp::Animation* Wiper2 = nullptr;
    // 0 = wiper off, 1 = on. Shared by every wiper button; back to 0 whenever one is created.
    static inline int wiper_start = 0;
    // Pictures (asset names) of the button: 0 while the wiper is off, 1 while it runs.
    std::vector<std::string> wiper_Img;
    // Optional coin pop-up: its default clip is played on a bonus, and the Label on the same
    // object shows the bonus text.
    lp::Animation* Bonus_Inc_Anim = nullptr;

    static constexpr int kBonusCoins = 200;
    static constexpr const char* kBonusText = "COIN  +200";

    void Awake() override;
    void Update() override;

    // Wiper button press: on becomes off (blades stopped), off becomes on (blades played).
    void BT_wiper();
    // Claims the wiper bonus when a wiper window is open, otherwise does nothing.
    void RainBonus();
    // Takes the coin pop-up away (every frame once the drive has ended, and from the level
    // result as it shows its panel).
    void hidePopup();
    // After 0.1 s (scaled time) the coins reach GameManager::Lvl_Wiper_Earn, unless the drive
    // has ended by then.
    lp::Routine Bonus_Plus();
    // The pop-up leaves CoinPopup::kShowSeconds after it showed.
    lp::Routine Popup_Hide();

  private:
    void showPicture(size_t index);
};
