#pragma once
// Route_Select_Inventory: the pre-drive inventory, the last home-scene panel before a drive. For
// the route chosen on the route screen it shows what the drive needs (the route's train type
// owned, fuel the balance covers, the train repaired and washed, the route's card open) and
// what it may earn, sells the missing pieces, lends coins or offers a reward video when coins are
// short, and starts the drive. Its first opening writes the economy's first-run values; an
// opening after a paid drive that neither completed nor failed refunds that drive's fuel.
//
// The route's train type and length arrive in TRAIN_INDEX and Total_Route_KM, set every frame
// by the route screen (Route_Select_Info).
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace lp {
class Button;
class GameObject;
class Image;
class Label;
class ParticleSystem;
} // namespace lp

class Route_Select_Inventory : public lp::ComponentOf<Route_Select_Inventory, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // ---- Set in the scene ----
    // Dialogs.
    lp::GameObject* continue_st = nullptr;
    lp::GameObject* Buy_Canvas = nullptr;
    lp::GameObject* NotEnough_XP_can = nullptr;
    lp::GameObject* Daily_Reward_Canvas = nullptr;
    lp::GameObject* Fuel_Dialog_Can = nullptr;
    lp::GameObject* Coach_Conform_Can = nullptr;
    lp::GameObject* QuestClim_Require_Can = nullptr;
    lp::GameObject* ReturnFuel_Info_Can = nullptr;
    lp::GameObject* Comp_Prev_Route_Info_Can = nullptr;
    lp::GameObject* BankLimit_Over_Can = nullptr;
    lp::GameObject* Bank_Or_Video_Can = nullptr;
    // Buttons and timers.
    lp::Button* Free_Spin_BT = nullptr; // may be absent
    lp::Button* Free_Coin_BT = nullptr; // may be absent
    lp::Button* Next_BT = nullptr;
    lp::Button* Bank_icon = nullptr;
    lp::GameObject* SpinTimer_Obj = nullptr;
    lp::GameObject* freecoinTime_obj = nullptr;
    lp::GameObject* Next_BT_Arrow = nullptr;
    lp::GameObject* Inventory_Lock_Obj = nullptr;
    // Fuel.
    lp::Label* Fuel_Buy_TXT = nullptr;
    lp::Label* Fuel_Buy_TXT_Dialog = nullptr;
    lp::Label* Fuel_Buy_TXT_YES = nullptr;
    lp::Label* Fuel_Buy_TXT_Borrow_Dialog = nullptr;
    lp::Label* Borrow_Money_TXT = nullptr;
    lp::Label* Borrow_Money_TXT2 = nullptr;
    lp::GameObject* Fuel_Buy_Obj = nullptr;
    lp::GameObject* Fuel_Tick_Obj = nullptr;
    float Fuel_Value = 0;
    float Borrow_Val = 0;
    // Train.
    lp::Label* Engine_Buy_TXT = nullptr;
    lp::Label* Train_Buy_Require_TXT = nullptr;
    lp::GameObject* Engine_Buy_Obj = nullptr;
    lp::GameObject* Engine_Tick_Obj = nullptr;
    // Repair and washing.
    lp::Label* Repair_Buy_TXT = nullptr;
    lp::GameObject* Repair_Buy_Obj = nullptr;
    lp::GameObject* Repair_Tick_Obj = nullptr;
    int Repair_Value = 1500;
    lp::Label* Wash_Buy_TXT = nullptr;
    lp::GameObject* Wash_Buy_Obj = nullptr;
    lp::GameObject* Wash_Tick_Obj = nullptr;
    int Wash_Value = 1000;
    // Coaches.
    std::vector<lp::Label*> Satabdi_Coach_TXT, Duranto_Coach_TXT, Garibrath_Coach_TXT, Rajdhani_Coach_TXT;
    std::vector<lp::Button*> Satabdi_Coach_INC_BT, Duranto_Coach_INC_BT, Garibrath_Coach_INC_BT,
        Rajdhani_Coach_INC_BT;
    lp::Label* Coach_Increase_TXT = nullptr;
    lp::Label* Coach_Next_Inc_TXT = nullptr;
    lp::GameObject* Coach_Buy_Obj = nullptr;
    lp::Image* Coach_Fill_Bar = nullptr;
    int Couch_Buy_Value = 7000;
    int Train_Coach_Index = 1;
    // The drive being prepared.
    int Train_Buy_Price = 0;
    std::string Current_Day, Accept_Day;
    lp::ParticleSystem* Coin_Particle = nullptr;
    lp::Label* Inventory_Buy_required_TXT = nullptr;
    lp::GameObject* Inventory_Check_BT_Obj = nullptr;
    lp::Label* NumberofCoach_TXT = nullptr;
    lp::Label* Passanger_TXT = nullptr;
    lp::Label* TicketRate_TXT = nullptr;
    lp::Label* EarnUpto_Profit_TXT = nullptr;
    int Coach_Value = 0, passengerValue = 0, TicketRateValue = 0, EarnProfit_Value = 0;
    std::vector<lp::GameObject*> Borrow_For_Fuel_Engine_Obj; // 0 fuel wording, 1 train wording

    // Train type of the drive being prepared; 1 at start-up.
    static inline int TRAIN_INDEX = 1;
    // The route's length in kilometres.
    static inline int Total_Route_KM = 0;

    void Start() override;
    void Update() override;

    // ---- Bound to buttons ----
    void BT_Train_Buy();
    void BT_Train_Buy_Claim();
    void BT_Coach_TrainIndex_Check(int trainType);
    void BT_Coach_BUY_Conform_Open();
    void BT_Coach_BUY();
    void BT_BUY_Fuel();
    void BT_BUY_Repair();
    void BT_BUY_Wash();
    void BT_Fuel_Borrow_Video_Money();
    void BT_Borrow_From_Bank();
    void Video_To_FreeCoin();
    void Video_To_FreeSpin();
    void Video_To_FreeCoin_AnyTime();
    void Check_Inventory_Buy_Rwquired();
    void BT_PLAY_CHECK();
    void BT_Final_Play();
    void XP_NOT_Enough();
    void BT_Sound();
    void BT_BuySound();

    // ---- The inventory's figures ----
    // The inventory's price of a train type: 1 → 0, 2 → 40000, 3 → 55000, 4 → 75000; -1 otherwise.
    static int trainPrice(int trainType);
    // Most a player may owe the bank.
    static constexpr int kBankLimit = 100000;
    // What is missing before a drive may start, as the what-is-missing button says it.
    struct Readiness {
        bool locked = false;                                             // the route's card is not open
        bool fuel = false, engine = false, repair = false, wash = false; // true: missing
        bool ready() const { return !locked && !fuel && !engine && !repair && !wash; }
    };
    static std::string missingText(const Readiness& r);
    // The weekday name of the local date ("Monday" ... "Sunday").
    static std::string today();

    // The readiness of the drive now being prepared.
    Readiness readiness() const;
    int fuelPrice() const; // Fuel_Value cut towards zero

  private:
    void driveFigures();
    void showMark(lp::GameObject* buy, lp::GameObject* tick, bool missing);
    bool coachCanBeBought() const;
    void requestVideo(float which);
};
