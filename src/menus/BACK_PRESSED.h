#pragma once
// BACK_PRESSED: the back key in the home scene. On the bare home screen it opens the exit
// dialog, and every third time the rate dialog instead until the player has rated the game;
// with a dialog open it closes that dialog (once the first inventory walkthrough is done).
#include "platform/Behaviour.h"

namespace lp {
class GameObject;
}

class BACK_PRESSED : public lp::ComponentOf<BACK_PRESSED, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // Dialogs and panels of the home scene, set in the scene; any may be left empty.
    lp::GameObject* Setting_Can = nullptr;
    lp::GameObject* Exit_Can = nullptr;
    lp::GameObject* Upgrade_Can = nullptr;
    lp::GameObject* Info_Can = nullptr;
    lp::GameObject* RequireXP_Can = nullptr;
    lp::GameObject* RequireXP_BUY_Can = nullptr;
    lp::GameObject* Rate_Can = nullptr;
    lp::GameObject* Moregame_Can = nullptr;
    lp::GameObject* Home_Can = nullptr; // the home screen panel
    lp::GameObject* RouteInfo_Can = nullptr;
    lp::GameObject* NotEnough_Can = nullptr;
    lp::GameObject* Comming_Soon_Can = nullptr;
    lp::GameObject* DailyReward_Can = nullptr; // the seven-day board
    lp::GameObject* DailyXP_Can = nullptr;     // the daily popup
    lp::GameObject* Bank_info_Can1 = nullptr;
    lp::GameObject* Bank_info_Can2 = nullptr;
    lp::GameObject* Bank_info_Can3 = nullptr;
    lp::GameObject* Freecoin_Video_Can = nullptr;
    lp::GameObject* QuestClaim_Require_Can = nullptr;
    lp::GameObject* QuestClaim_Require_Can2 = nullptr;
    lp::GameObject* ReturnFuel_Info_Can = nullptr;
    lp::GameObject* Comp_Last_Route_Can = nullptr;
    lp::GameObject* InventoryCheck_Can = nullptr;
    // The fortune wheel's panel: back closes it first, walkthrough or not.
    lp::GameObject* FortuneWheel_Can = nullptr;
    lp::GameObject* BankLimit_Over_Can = nullptr;

    // The rate dialog comes instead of the exit dialog on every third press.
    static constexpr int kRateEvery = 3;

    void Update() override;
    // What one press of the back key does (Update calls it in the frame the key goes down).
    void backPressed();
    void BT_Sound();
};
