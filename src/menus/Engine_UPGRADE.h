#pragma once
// Engine_UPGRADE: the train shop, the first panel of the home scene. It shows one train type at
// a time in a gallery (types 1 to 3), sells the shown type, and sells six upgrades of each of
// its top speed, brakes and control. Every upgrade costs more than the one before and moves the
// rating an equal share of the way to its limit, so the sixth reaches the limit exactly. The
// screen also shows the coin balance, a free-coins button on a timer, the settings and
// information panels, and charges the entry fee of a level.
//
// The upgrade limits (TRAIN_n_SPEED_MAX, TRAIN_n_BRAKE_MAX, TRAIN_n_CONTROL_MAX) are the shop's
// own: ratingLimit() holds them, and the shop writes them into the store when it opens, for
// every train type whose limit is not stored yet.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class GameObject;
class Button;
class Label;
class Image;
class Animation;
} // namespace lp

class Engine_UPGRADE : public lp::ComponentOf<Engine_UPGRADE, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // ---- Set in the scene ----
    std::vector<lp::Image*> Fill_Bar;      // upgrades taken: speed, brake, control, accuracy
    std::vector<lp::Label*> BUY_TXT_Value; // price of the next speed, brake, control upgrade
    lp::Label* XP_TXT = nullptr;           // the coin balance
    lp::Label* XP_TXT2 = nullptr;
    lp::Label* Train_Buy_TXT = nullptr; // price of the shown train type
    lp::Label* TXT_SPEED_INCREASE = nullptr;
    lp::Label* TXT_BRAKE_INCREASE = nullptr;
    lp::Label* TXT_CONTROL_INCREASE = nullptr;
    lp::Label* TXT_TOTAL_SPEED = nullptr;
    lp::Label* TXT_TOTAL_BRAKE = nullptr;
    lp::Label* TXT_TOTAL_CONTROL = nullptr;
    lp::GameObject* Video_IMG = nullptr; // free-coins icons, each pulsing with a Scalling
    lp::GameObject* Video_IMG2 = nullptr;
    lp::Button* FreeXP_BT = nullptr; // may be absent
    lp::Button* FreeXP_BT2 = nullptr;
    lp::Button* E_Next_BT = nullptr;
    lp::Button* E_Prev_BT = nullptr;
    std::vector<lp::Button*> Upgrade_BT; // speed, brake, control
    lp::Button* Next_BT = nullptr;       // on to the routes
    lp::GameObject* Next_BT_Arrow = nullptr;
    lp::GameObject* Train_Lock_Obj = nullptr;
    lp::Image* Train_Engine = nullptr;
    std::vector<std::string> Train_Engine_IMG; // picture of each train type, index = type − 1
    lp::Animation* XP_Animation = nullptr;
    lp::Animation* XP_Animation2 = nullptr;
    lp::Animation* HomeScreen_Animation = nullptr;
    lp::Animation* Setting_Ani = nullptr;
    lp::Animation* Info_Ani = nullptr;
    lp::GameObject* Setting_Canvas = nullptr;
    lp::GameObject* Info_Canvas = nullptr;
    lp::GameObject* Buy_Canvas = nullptr;
    lp::GameObject* LVL_Require_XP_Canvas = nullptr;
    lp::GameObject* NotEnough_XP_can = nullptr;
    lp::GameObject* RouteInfo_Can = nullptr;
    lp::Label* Train_Buy_Require_TXT = nullptr;
    float Price_Control = 25, Price_speed = 25, Price_brake = 25; // price step per upgrade taken
    float Control_Val = 0, Speed_Val = 0, Brake_Val = 0;          // price of the next upgrade
    int Train_Buy_Price = 0;
    float TOTAL_UPGRADE_SLOT = 6;
    lp::GameObject* Signal_Info_Obj = nullptr;
    lp::Label* Train_Name_TXT = nullptr; // name of the shown train type (may be absent)
    // The pre-drive inventory's screen: a route whose entry fee is paid goes on there from the
    // route information, to buy its fuel (may be absent).
    lp::GameObject* Inventory_Screen = nullptr;

    // The shown train type; 1 at start-up.
    static inline int TRAIN_INDEX = 1;

    void Start() override;
    void Update() override;

    // ---- Bound to buttons ----
    void BT_NEXT();
    void BT_PREV();
    void BT_Train_Buy();
    void BT_Train_Buy_Claim();
    void BT_Upgrade_Speed();
    void BT_Upgrade_Brake();
    void BT_Upgrade_Control();
    void BT_FreeXP();
    void BT_LVL_Require_XP();
    void BT_LVL_Require_XP_Claim();
    void LVL_START_BT();
    void BT_Home_SC_Animation();
    void BT_Setting_IN_Animation();
    void BT_Setting_OUT_Animation();
    void BT_Info_IN_Animation();
    void BT_Info_OUT_Animation();
    void Reset_Upgrade() {}
    void BT_Alert_Sound() {}

    // ---- Internal operations ----
    bool Check_BUY_OR_NOT();
    void XP_NOT_Enough();
    void BT_Sound();
    void BT_BuySound();

    // ---- The shop's figures ----
    enum class Rating { Speed, Brake, Control };
    // Upgrades of one rating.
    static constexpr int kUpgradeSlots = 6;
    // The upgrade limit of a rating for train types 1 to 4 (type 1's for any other type): the
    // first-run rating plus six equal steps, 60 km/h of top speed, 6 of brake and 6 speed steps
    // a second of control, so that every upgrade adds a whole 10 km/h, 1 and 1.
    static int ratingLimit(int trainType, Rating rating);
    // The shop's price of a train type: 1 → 0, 2 → 1500, 3 → 2200, 4 → 2900; -1 for other values.
    static int shopTrainPrice(int trainType);
    // The price of the next upgrade of a rating after `slots` upgrades with these price steps.
    static int upgradePrice(Rating rating, float slots, float priceStep);
    // The rating after one more upgrade: rating + (limit − rating) ÷ (6 − slots), whole-number
    // division cut towards zero.
    static int upgradedRating(int rating, int limit, float slots);
    // The name of a train type on the shop's card ("Satabdi", "Duronto", ...); empty for others.
    static const char* trainName(int trainType);
    // The coin fee of a level's first drive.
    static constexpr int kEntryFee = 100;
    // Coins the free-coins button gives.
    static constexpr int kFreeCoins = 500;

  private:
    void refreshPrices();
    void upgrade(Rating rating);
    void showUpgradeState(Rating rating, lp::Button* button, lp::Label* price, lp::Label* increase);
    void supplyLimits();
    lp::Routine hideAfterScaleOut(lp::GameObject* panel);
};
