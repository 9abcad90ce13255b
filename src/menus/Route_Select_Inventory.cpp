/*
 * Runs the inventory panel as a loop over saved state: PlayerPrefs holds the coin balance,
 * purchases and flags, and each Update reads them again and redraws labels, marks and buttons. The
 * button handlers therefore mostly change a saved value or open a dialog, and the next frame shows
 * the result. Update also recomputes the drive's fuel, passengers and profit into members, which
 * the loan dialogs and BT_Final_Play then use. Start has to run first, since it writes the
 * first-run values and settles an unfinished paid drive before any figure is drawn. Playing takes
 * two steps: BT_PLAY_CHECK picks the dialog, BT_Final_Play pays and loads the scene.
 */
#include "menus/Route_Select_Inventory.h"

#include <array>
#include <cmath>

#include "drive/SceneCalls.h"
#include "menus/Route_Select_Info.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/FirstRun.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

using lp::PlayerPrefs;

namespace {

// Scene references default to null and some may be absent, so this helper and the two below skip a
// null target instead of making every caller check.
void show(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void setText(lp::Label* l, const std::string& text) {
    if (l) l->text = text;
}

// Looks the component up by its type name and switches only that component; the object itself
// stays active, and one without such a component is left alone.
void enableScript(lp::GameObject* o, const char* type, bool on) {
    if (!o) return;
    if (lp::Component* c = o->getComponentByType(type)) c->setEnabled(on);
}

// Read afresh from PlayerPrefs on every call, so a check made after a purchase or a loan already
// sees the new amount.
int balance() {
    return PlayerPrefs::GetInt(Keys::TOTAL_XP);
}

// Only a stored 1 counts as owned; that is the value BT_Train_Buy_Claim writes.
bool owned(int trainType) {
    return PlayerPrefs::GetInt(Keys::trainBuy(trainType)) == 1;
}

} // namespace

// The -1 for an unknown type is a marker, not a price: Update tests for it and must not let it
// reach Train_Buy_Price, where any balance would cover it.
int Route_Select_Inventory::trainPrice(int trainType) {
    switch (trainType) {
    case 1:
        return 0;
    case 2:
        return 40000;
    case 3:
        return 55000;
    case 4:
        return 75000;
    default:
        return -1;
    }
}

// The names are indexed by weekday with 0 as Sunday, so 3 gives "Wednesday". A number outside 0 to
// 6 falls back to "Sunday" rather than reading past the array.
std::string Route_Select_Inventory::today() {
    static constexpr std::array<const char*, 7> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};
    const int d = lp::Device::now().weekday;
    return d >= 0 && d < 7 ? names[static_cast<size_t>(d)] : names[0];
}

// A locked route hides all other gaps, since buying things would not open it. Otherwise the
// missing items are joined in a fixed order: fuel and wash missing gives "please buy Fuel/Wash
// before proceed". With nothing missing the list in the sentence is empty, so call it only when
// the drive is not ready.
std::string Route_Select_Inventory::missingText(const Readiness& r) {
    if (r.locked) return "please complete the previous route.";
    std::string parts;
    auto add = [&parts](bool missing, const char* what) {
        if (!missing) return;
        // The separator goes in before every item but the first, so no slash leads or trails.
        if (!parts.empty()) parts += "/";
        parts += what;
    };
    add(r.fuel, "Fuel");
    add(r.engine, "Engine");
    add(r.repair, "Repair");
    add(r.wash, "Wash");
    return "please buy " + parts + " before proceed";
}

// The single whole-number fuel price. The readiness check, the loan amount and the started drive
// all take it from here, so they cannot disagree by a coin over the fraction in Fuel_Value.
int Route_Select_Inventory::fuelPrice() const {
    return SavedNumbers::clampToInt(static_cast<double>(Fuel_Value));
}

// Computes everything from saved values and changes nothing, so Update can call it each frame and
// a button at any moment. Apart from locked, each flag is true when the item is missing.
Route_Select_Inventory::Readiness Route_Select_Inventory::readiness() const {
    Readiness r;
    // The highest unlocked level is itself playable: with 3 unlocked, level 3 is open and level 4
    // is locked.
    r.locked = PlayerPrefs::GetInt(Keys::UnlockedLevel) < GameManager::levelNo;
    // A balance equal to the price is enough.
    r.fuel = balance() < fuelPrice();
    r.engine = !owned(TRAIN_INDEX);
    r.repair = PlayerPrefs::GetInt(Keys::TRAIN_REPAIR) != 1;
    r.wash = PlayerPrefs::GetInt(Keys::TRAIN_WASH) != 1;
    return r;
}

// The order matters: first-run values are written before anything below reads a saved one, and the
// refund test comes after them.
void Route_Select_Inventory::Start() {
    // The time scale is global and outlives a scene, so it is set back to normal speed here.
    lp::Time::setTimeScale(1);
    SceneCalls::sound("Game_PlaySound_Stop");
    SceneCalls::sound("Rain_Sound_Stop");
    SceneCalls::sound("Station_Sound_Stop");
    lp::economy::applyFirstRunValues();
    TRAIN_INDEX = PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
    // A paid drive that neither completed nor failed gets its fuel back.
    if (PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK) == 1) {
        // Only the notice is opened here; the coins come back through the refund call that
        // follows.
        show(ReturnFuel_Info_Can, true);
        lp::economy::refundPendingDrive();
    }
    Current_Day = today();
    Accept_Day = PlayerPrefs::GetString(Keys::ACCEPT_DAY);
    lp::log::info("Current Day :" + Current_Day);
    // The comparison is between weekday names, so the stored day must be spelled exactly as
    // today() spells it.
    show(Daily_Reward_Canvas, Current_Day != Accept_Day);
}

// Keeps each pair exclusive: the buy object shows while the item is missing, the tick once it is
// there, never both.
void Route_Select_Inventory::showMark(lp::GameObject* buy, lp::GameObject* tick, bool missing) {
    show(buy, missing);
    show(tick, !missing);
}

// Copies the computed figures into members for the labels, the loan dialogs and BT_Final_Play. The
// coach count is that of TRAIN_INDEX, the route's train, not of Train_Coach_Index, which only says
// which train the coach panel is showing.
void Route_Select_Inventory::driveFigures() {
    const int coaches = PlayerPrefs::GetInt(Keys::trainCoach(TRAIN_INDEX));
    const lp::economy::DriveFigures f =
        lp::economy::driveFigures(coaches, Total_Route_KM, GameManager::totalHorn_Wiper);
    Fuel_Value = f.fuelValue;
    Coach_Value = f.coaches;
    passengerValue = f.passengers;
    TicketRateValue = f.ticketRate;
    EarnProfit_Value = f.earnProfit;
}

// Redraws the whole panel from saved values every frame, which is why the purchase handlers need
// not refresh labels themselves. The drive figures are recomputed near the end, so the first frame
// draws their initial zeros.
void Route_Select_Inventory::Update() {
    // An unknown train type leaves the last valid price in place.
    if (const int price = trainPrice(TRAIN_INDEX); price >= 0) Train_Buy_Price = price;

    // Labels, from the figures of the previous frame.
    const std::string fuel = std::to_string(std::lround(Fuel_Value));
    for (lp::Label* l : {Fuel_Buy_TXT, Fuel_Buy_TXT_Dialog, Fuel_Buy_TXT_YES, Fuel_Buy_TXT_Borrow_Dialog})
        setText(l, fuel);
    setText(NumberofCoach_TXT, std::to_string(Coach_Value));
    setText(Passanger_TXT, std::to_string(passengerValue));
    setText(TicketRate_TXT, std::to_string(TicketRateValue));
    setText(EarnUpto_Profit_TXT, "You may earn up to <color=#AAFF08>" + std::to_string(EarnProfit_Value) +
                                     "</color> coin with this drive");
    const std::string borrow = std::to_string(SavedNumbers::clampToInt(static_cast<double>(Borrow_Val)));
    setText(Borrow_Money_TXT, borrow);
    setText(Borrow_Money_TXT2, borrow);
    setText(Engine_Buy_TXT, std::to_string(Train_Buy_Price));
    setText(Train_Buy_Require_TXT, std::to_string(Train_Buy_Price));
    setText(Repair_Buy_TXT, std::to_string(Repair_Value));
    setText(Wash_Buy_TXT, std::to_string(Wash_Value));

    // Coach counts of every train type.
    const std::array<std::vector<lp::Label*>*, 4> coachLabels = {&Satabdi_Coach_TXT, &Duranto_Coach_TXT,
                                                                 &Garibrath_Coach_TXT, &Rajdhani_Coach_TXT};
    // The row count comes from the Satabdi list, and the bounds check inside lets the other lists
    // be shorter. Position n - 1 in the array must stay matched to train type n, because the same
    // n builds the saved key: type 2 reads Duranto's count into Duranto's labels.
    for (size_t i = 0; i < Satabdi_Coach_TXT.size(); ++i)
        for (int n = 1; n <= 4; ++n) {
            const auto& list = *coachLabels[static_cast<size_t>(n - 1)];
            if (i < list.size())
                setText(list[i], std::to_string(PlayerPrefs::GetInt(Keys::trainCoach(n))) + " coach");
        }

    // The coach panel.
    const int count = PlayerPrefs::GetInt(Keys::trainCoach(Train_Coach_Index));
    // The limit is a saved value per train type, not a constant, so it can differ between types.
    const int limit = PlayerPrefs::GetInt(Keys::trainCoachMax(Train_Coach_Index));
    setText(Coach_Increase_TXT, std::to_string(count) + "/" + std::to_string(limit));
    // The zero test avoids a division by zero when no limit is stored; the bar is then empty. With
    // 3 coaches of 12 the fill is 0.25.
    if (Coach_Fill_Bar)
        Coach_Fill_Bar->setFillAmount(limit != 0 ? static_cast<float>(count) / static_cast<float>(limit) : 0);
    setText(Coach_Next_Inc_TXT, count < limit ? "+1" : "");
    // At the limit the buy object disappears; coachCanBeBought applies the same comparison again
    // when a purchase is tried.
    show(Coach_Buy_Obj, count < limit);

    // The readiness check.
    const Readiness r = readiness();
    // One snapshot r drives the marks, the lock and the Next button, so within a frame they always
    // agree.
    showMark(Engine_Buy_Obj, Engine_Tick_Obj, r.engine);
    showMark(Fuel_Buy_Obj, Fuel_Tick_Obj, r.fuel);
    showMark(Repair_Buy_Obj, Repair_Tick_Obj, r.repair);
    showMark(Wash_Buy_Obj, Wash_Tick_Obj, r.wash);
    const std::array<std::vector<lp::Button*>*, 4> coachButtons = {
        &Satabdi_Coach_INC_BT, &Duranto_Coach_INC_BT, &Garibrath_Coach_INC_BT, &Rajdhani_Coach_INC_BT};
    // Coaches can be added only to a train that is owned. This button state is where that rule is
    // kept; coachCanBeBought does not test ownership. The lists line up with train types as in the
    // label loop above.
    for (size_t i = 0; i < Satabdi_Coach_INC_BT.size(); ++i)
        for (int n = 1; n <= 4; ++n) {
            const auto& list = *coachButtons[static_cast<size_t>(n - 1)];
            if (i < list.size() && list[i]) list[i]->interactable = owned(n);
        }
    show(Inventory_Lock_Obj, r.locked);
    const bool ready = r.ready();
    // Set again every frame, so a value written by another handler, such as BT_Train_Buy_Claim,
    // lasts only until the next Update.
    if (Next_BT) Next_BT->interactable = ready;
    enableScript(Next_BT_Arrow, "MoveObject", ready);
    show(Inventory_Check_BT_Obj, !ready);

    // Runs after the labels and the readiness check, so a changed train, route length or coach
    // count reaches them one frame later.
    driveFigures();

    // Free-coin timers.
    if (Free_Spin_BT) {
        // Time left above zero blocks the button and shows its timer; zero or less frees it. The
        // timer is touched only when the button exists.
        const float t = PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME);
        Free_Spin_BT->interactable = t <= 0;
        show(SpinTimer_Obj, t > 0);
    }
    if (Free_Coin_BT) {
        const float t = PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME_2);
        Free_Coin_BT->interactable = t <= 0;
        show(freecoinTime_obj, t > 0);
    }
    // The bank icon responds only while a loan is outstanding.
    if (Bank_icon) Bank_icon->interactable = PlayerPrefs::GetInt(Keys::Total_Borrow_Money) > 0;
}

// ---- Train ----

void Route_Select_Inventory::BT_Train_Buy() {
    BT_Sound();
    const int bal = balance();
    if (!owned(TRAIN_INDEX) && bal >= Train_Buy_Price) {
        show(Buy_Canvas, true);
        return;
    }
    // Both wordings are needed for the swap, so a list with fewer than two entries is left as it
    // is.
    if (Borrow_For_Fuel_Engine_Obj.size() > 1) {
        show(Borrow_For_Fuel_Engine_Obj[0], false);
        show(Borrow_For_Fuel_Engine_Obj[1], true);
    }
    // Exactly the shortfall is offered: a price of 40000 with 25000 in hand gives 15000.
    // Borrow_Val is shared with the fuel dialog, so the dialog opened last decides the amount.
    Borrow_Val = bal < Train_Buy_Price ? static_cast<float>(Train_Buy_Price - bal) : 0;
    show(Bank_Or_Video_Can, true);
}

// Completes the purchase that BT_Train_Buy offered. Ownership and balance are tested again because
// time passes between the two taps; a second tap finds the train owned and is not charged.
void Route_Select_Inventory::BT_Train_Buy_Claim() {
    if (owned(TRAIN_INDEX) || balance() < Train_Buy_Price) return;
    PlayerPrefs::SetInt(Keys::TOTAL_XP, balance() - Train_Buy_Price);
    PlayerPrefs::SetInt(Keys::trainBuy(TRAIN_INDEX), 1);
    // Enables the button at once for this frame; the next Update decides again from the full
    // readiness, so missing fuel or washing still blocks the drive.
    if (Next_BT) Next_BT->interactable = true;
    show(Engine_Buy_Obj, false);
    BT_BuySound();
    show(Buy_Canvas, false);
}

// ---- Coaches ----

void Route_Select_Inventory::BT_Coach_TrainIndex_Check(int trainType) {
    // Selects the train whose coaches the panel shows and sells; it does not change the train of
    // the drive.
    Train_Coach_Index = trainType;
    lp::Ads::showInterstitial();
}

// Shared by the confirmation and the purchase so that both apply one rule: below the saved limit
// and able to pay. With 4 of 4 coaches it is false whatever the balance.
bool Route_Select_Inventory::coachCanBeBought() const {
    return PlayerPrefs::GetInt(Keys::trainCoach(Train_Coach_Index)) <
               PlayerPrefs::GetInt(Keys::trainCoachMax(Train_Coach_Index)) &&
           balance() >= Couch_Buy_Value;
}

void Route_Select_Inventory::BT_Coach_BUY_Conform_Open() {
    if (coachCanBeBought())
        show(Coach_Conform_Can, true);
    else
        XP_NOT_Enough();
}

// Checks again rather than relying on the confirmation dialog, since a repeated tap may have used
// up the coins or reached the limit.
void Route_Select_Inventory::BT_Coach_BUY() {
    if (!coachCanBeBought()) {
        XP_NOT_Enough();
        return;
    }
    PlayerPrefs::SetInt(Keys::TOTAL_XP, balance() - Couch_Buy_Value);
    SavedNumbers::addInt(Keys::trainCoach(Train_Coach_Index), 1);
    BT_BuySound();
    // Comes after the balance and coach count are stored, so the called method finds the new
    // values if it reads them.
    SceneCalls::callOnType("Quest_Calculation", "Check_EveryTime");
}

// ---- Repair, washing, fuel ----

void Route_Select_Inventory::BT_BUY_Repair() {
    // The buy sound plays on every tap, before it is known whether the purchase goes through.
    BT_BuySound();
    if (PlayerPrefs::GetInt(Keys::TRAIN_REPAIR) == 0 && balance() >= Repair_Value) {
        PlayerPrefs::SetInt(Keys::TOTAL_XP, balance() - Repair_Value);
        // The stored 1 is what readiness() looks for, so the tick replaces the buy object on the
        // next Update.
        PlayerPrefs::SetInt(Keys::TRAIN_REPAIR, 1);
    } else {
        XP_NOT_Enough();
    }
}

// Follows the same steps as the repair, with its own price and flag.
void Route_Select_Inventory::BT_BUY_Wash() {
    BT_BuySound();
    if (PlayerPrefs::GetInt(Keys::TRAIN_WASH) == 0 && balance() >= Wash_Value) {
        PlayerPrefs::SetInt(Keys::TOTAL_XP, balance() - Wash_Value);
        PlayerPrefs::SetInt(Keys::TRAIN_WASH, 1);
    } else {
        XP_NOT_Enough();
    }
}

void Route_Select_Inventory::BT_BUY_Fuel() {
    BT_Sound();
    // Fuel is paid when the drive starts; with coins short the player learns it here, and the
    // borrow dialog offers the rest.
    if (balance() < fuelPrice()) XP_NOT_Enough();
}

// ---- Loans and videos ----

void Route_Select_Inventory::BT_Fuel_Borrow_Video_Money() {
    if (Borrow_For_Fuel_Engine_Obj.size() > 1) {
        show(Borrow_For_Fuel_Engine_Obj[0], true);
        show(Borrow_For_Fuel_Engine_Obj[1], false);
    }
    const int bal = balance();
    const int fuel = fuelPrice();
    Borrow_Val = bal < fuel ? static_cast<float>(fuel - bal) : 0;
    show(Bank_Or_Video_Can, true);
}

// Grants the amount set by whichever dialog opened last, adding it both to the debt and to the
// balance.
void Route_Select_Inventory::BT_Borrow_From_Bank() {
    BT_Sound();
    const int loan = PlayerPrefs::GetInt(Keys::Total_Borrow_Money);
    const int amount = SavedNumbers::clampToInt(static_cast<double>(Borrow_Val));
    // The sum is made in long long so that two large ints cannot overflow before the comparison.
    // Reaching the limit exactly is allowed: a debt of 90000 takes 10000 more, but not 10001. A
    // refused loan changes nothing, and no smaller amount is offered.
    if (static_cast<long long>(loan) + amount > kBankLimit) {
        show(BankLimit_Over_Can, true);
        return;
    }
    if (Coin_Particle) Coin_Particle->play();
    BT_BuySound();
    PlayerPrefs::SetInt(Keys::Total_Borrow_Money, loan + amount);
    SavedNumbers::addInt(Keys::TOTAL_XP, amount);
}

// The request number is saved before the ad opens, so it is already in place for whatever runs
// during or after the video. The three callers below differ only in that number.
void Route_Select_Inventory::requestVideo(float which) {
    BT_Sound();
    PlayerPrefs::SetFloat(Keys::WATCH_VIDEO_CALL, which);
    lp::Ads::showRewardedVideo();
}

void Route_Select_Inventory::Video_To_FreeCoin() {
    requestVideo(1);
}

void Route_Select_Inventory::Video_To_FreeSpin() {
    requestVideo(2);
}

void Route_Select_Inventory::Video_To_FreeCoin_AnyTime() {
    requestVideo(3);
}

// ---- What is missing, and the drive ----

void Route_Select_Inventory::Check_Inventory_Buy_Rwquired() {
    setText(Inventory_Buy_required_TXT, missingText(readiness()));
}

// Chooses one of three dialogs. A drive saved on another route comes first, even before a waiting
// quest; then a waiting quest blocks the start; otherwise the fuel dialog opens, with continue_st
// shown only when a stop is saved.
void Route_Select_Inventory::BT_PLAY_CHECK() {
    const bool questWaits = PlayerPrefs::GetInt(Keys::QUEST_NOTIFY) == 1;
    if (PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP) != 0) {
        const int savedLevel = PlayerPrefs::GetInt(Keys::SAVE_LAST_LVL_EXIT);
        if (GameManager::levelNo != savedLevel) {
            // A drive saved at a stop of another route: that route first.
            show(Comp_Prev_Route_Info_Can, true);
            // The selection moves to the saved route both in memory and in PlayerPrefs. With level
            // 4 saved and level 2 chosen, this tap switches to 4 and stops; the next tap finds the
            // levels equal and goes on.
            GameManager::levelNo = savedLevel;
            PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, savedLevel);
            if (Route_Select_Info::instance) Route_Select_Info::instance->Unlock_Animation();
            return;
        }
        if (!questWaits) {
            show(Fuel_Dialog_Can, true);
            show(continue_st, true);
            return;
        }
    } else if (!questWaits) {
        show(Fuel_Dialog_Can, true);
        show(continue_st, false);
        return;
    }
    show(QuestClim_Require_Can, true);
}

// Hands over the figures last computed by Update instead of working them out anew.
void Route_Select_Inventory::BT_Final_Play() {
    lp::economy::DriveFigures f;
    f.coaches = Coach_Value;
    f.fuelValue = Fuel_Value;
    f.fuelPrice = fuelPrice();
    f.passengers = passengerValue;
    f.ticketRate = TicketRateValue;
    f.earnProfit = EarnProfit_Value;
    // A balance that no longer covers the fuel starts no drive: the drive would be paid back
    // in full at its end without having been paid for.
    if (!lp::economy::startPaidDrive(f, TRAIN_INDEX).started) {
        XP_NOT_Enough();
        return;
    }
    // Reached only once the drive has been started and paid, so a refused start never leaves this
    // screen.
    if (lp::Engine* e = lp::Engine::current()) e->loadScene("Loading");
}

void Route_Select_Inventory::XP_NOT_Enough() {
    show(NotEnough_XP_can, true);
    SceneCalls::sound("BT_XP_NOT_Sound");
}

// These thin wrappers exist as members so that scene buttons can be bound to them by name too.
void Route_Select_Inventory::BT_Sound() {
    SceneCalls::sound("BT_CLICK_Sound");
}

void Route_Select_Inventory::BT_BuySound() {
    SceneCalls::sound("BT_BUY_CLICK_Sound");
}

// ---- Scene binding ----

void Route_Select_Inventory::bind() {
    using R = Route_Select_Inventory;
    // The strings are the names scene files use, so renaming a member must leave its string
    // unchanged. Values worked out at run time, such as Fuel_Value, Borrow_Val and
    // Train_Buy_Price, are not registered, while the repair, wash and coach prices are, so a scene
    // can replace their defaults.
    lp::Registry::add<R>("Route_Select_Inventory")
        .field("continue_st", &R::continue_st)
        .field("Buy_Canvas", &R::Buy_Canvas)
        .field("NotEnough_XP_can", &R::NotEnough_XP_can)
        .field("Daily_Reward_Canvas", &R::Daily_Reward_Canvas)
        .field("Fuel_Dialog_Can", &R::Fuel_Dialog_Can)
        .field("Coach_Conform_Can", &R::Coach_Conform_Can)
        .field("QuestClim_Require_Can", &R::QuestClim_Require_Can)
        .field("ReturnFuel_Info_Can", &R::ReturnFuel_Info_Can)
        .field("Comp_Prev_Route_Info_Can", &R::Comp_Prev_Route_Info_Can)
        .field("BankLimit_Over_Can", &R::BankLimit_Over_Can)
        .field("Bank_Or_Video_Can", &R::Bank_Or_Video_Can)
        .field("Free_Spin_BT", &R::Free_Spin_BT)
        .field("Free_Coin_BT", &R::Free_Coin_BT)
        .field("Next_BT", &R::Next_BT)
        .field("Bank_icon", &R::Bank_icon)
        .field("SpinTimer_Obj", &R::SpinTimer_Obj)
        .field("freecoinTime_obj", &R::freecoinTime_obj)
        .field("Next_BT_Arrow", &R::Next_BT_Arrow)
        .field("Inventory_Lock_Obj", &R::Inventory_Lock_Obj)
        .field("Fuel_Buy_TXT", &R::Fuel_Buy_TXT)
        .field("Fuel_Buy_TXT_Dialog", &R::Fuel_Buy_TXT_Dialog)
        .field("Fuel_Buy_TXT_YES", &R::Fuel_Buy_TXT_YES)
        .field("Fuel_Buy_TXT_Borrow_Dialog", &R::Fuel_Buy_TXT_Borrow_Dialog)
        .field("Borrow_Money_TXT", &R::Borrow_Money_TXT)
        .field("Borrow_Money_TXT2", &R::Borrow_Money_TXT2)
        .field("Fuel_Buy_Obj", &R::Fuel_Buy_Obj)
        .field("Fuel_Tick_Obj", &R::Fuel_Tick_Obj)
        .field("Engine_Buy_TXT", &R::Engine_Buy_TXT)
        .field("Train_Buy_Require_TXT", &R::Train_Buy_Require_TXT)
        .field("Engine_Buy_Obj", &R::Engine_Buy_Obj)
        .field("Engine_Tick_Obj", &R::Engine_Tick_Obj)
        .field("Repair_Buy_TXT", &R::Repair_Buy_TXT)
        .field("Repair_Buy_Obj", &R::Repair_Buy_Obj)
        .field("Repair_Tick_Obj", &R::Repair_Tick_Obj)
        .field("Repair_Value", &R::Repair_Value)
        .field("Wash_Buy_TXT", &R::Wash_Buy_TXT)
        .field("Wash_Buy_Obj", &R::Wash_Buy_Obj)
        .field("Wash_Tick_Obj", &R::Wash_Tick_Obj)
        .field("Wash_Value", &R::Wash_Value)
        .field("Satabdi_Coach_TXT", &R::Satabdi_Coach_TXT)
        .field("Duranto_Coach_TXT", &R::Duranto_Coach_TXT)
        .field("Garibrath_Coach_TXT", &R::Garibrath_Coach_TXT)
        .field("Rajdhani_Coach_TXT", &R::Rajdhani_Coach_TXT)
        .field("Satabdi_Coach_INC_BT", &R::Satabdi_Coach_INC_BT)
        .field("Duranto_Coach_INC_BT", &R::Duranto_Coach_INC_BT)
        .field("Garibrath_Coach_INC_BT", &R::Garibrath_Coach_INC_BT)
        .field("Rajdhani_Coach_INC_BT", &R::Rajdhani_Coach_INC_BT)
        .field("Coach_Increase_TXT", &R::Coach_Increase_TXT)
        .field("Coach_Next_Inc_TXT", &R::Coach_Next_Inc_TXT)
        .field("Coach_Buy_Obj", &R::Coach_Buy_Obj)
        .field("Coach_Fill_Bar", &R::Coach_Fill_Bar)
        .field("Couch_Buy_Value", &R::Couch_Buy_Value)
        .field("Train_Coach_Index", &R::Train_Coach_Index)
        .field("Coin_Particle", &R::Coin_Particle)
        .field("Inventory_Buy_required_TXT", &R::Inventory_Buy_required_TXT)
        .field("Inventory_Check_BT_Obj", &R::Inventory_Check_BT_Obj)
        .field("NumberofCoach_TXT", &R::NumberofCoach_TXT)
        .field("Passanger_TXT", &R::Passanger_TXT)
        .field("TicketRate_TXT", &R::TicketRate_TXT)
        .field("EarnUpto_Profit_TXT", &R::EarnUpto_Profit_TXT)
        .field("Borrow_For_Fuel_Engine_Obj", &R::Borrow_For_Fuel_Engine_Obj)
        .method("BT_Train_Buy", &R::BT_Train_Buy)
        .method("BT_Train_Buy_Claim", &R::BT_Train_Buy_Claim)
        .method("BT_Coach_TrainIndex_Check", &R::BT_Coach_TrainIndex_Check)
        .method("BT_Coach_BUY_Conform_Open", &R::BT_Coach_BUY_Conform_Open)
        .method("BT_Coach_BUY", &R::BT_Coach_BUY)
        .method("BT_BUY_Fuel", &R::BT_BUY_Fuel)
        .method("BT_BUY_Repair", &R::BT_BUY_Repair)
        .method("BT_BUY_Wash", &R::BT_BUY_Wash)
        .method("BT_Fuel_Borrow_Video_Money", &R::BT_Fuel_Borrow_Video_Money)
        .method("BT_Borrow_From_Bank", &R::BT_Borrow_From_Bank)
        .method("Video_To_FreeCoin", &R::Video_To_FreeCoin)
        .method("Video_To_FreeSpin", &R::Video_To_FreeSpin)
        .method("Video_To_FreeCoin_AnyTime", &R::Video_To_FreeCoin_AnyTime)
        .method("Check_Inventory_Buy_Rwquired", &R::Check_Inventory_Buy_Rwquired)
        .method("BT_PLAY_CHECK", &R::BT_PLAY_CHECK)
        .method("BT_Final_Play", &R::BT_Final_Play)
        .method("XP_NOT_Enough", &R::XP_NOT_Enough)
        .method("BT_Sound", &R::BT_Sound)
        .method("BT_BuySound", &R::BT_BuySound);
}
