/*
 * Runs the train shop from the saved store and one shared number, TRAIN_INDEX. Update redraws the
 * screen from both each frame, so most button handlers only change the store or the index and
 * leave the labels to the next frame. Start has to run first: it fills in missing limits, sets the
 * price steps and checks the saved selection that later lookups build their keys from. Buying a
 * train or a level's entry takes two presses, one that opens a dialog and a claim that checks the
 * balance again before paying; an upgrade is paid at once.
 */
#include "menus/Engine_UPGRADE.h"

#include <cstdint>

#include "drive/SceneCalls.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"

using lp::PlayerPrefs;

namespace {

using Rating = Engine_UPGRADE::Rating;

// Start passes the saved selection through here, so TRAIN_INDEX begins as a number between
// kFirstTrain and kLastTrain and not as whatever the store held.
int trainIndexOr1(int n) {
    return n >= Keys::kFirstTrain && n <= Keys::kLastTrain ? n : 1;
}

// Store key of the rating's present value. This and the two builders below let one piece of code
// serve speed, brake and control.
std::string ratingKey(Rating r, int n) {
    switch (r) {
    case Rating::Speed:
        return Keys::trainSpeed(n);
    case Rating::Brake:
        return Keys::trainBrake(n);
    case Rating::Control:
        return Keys::trainControl(n);
    }
    // Reached only with a number cast to Rating that is none of the three.
    return {};
}
std::string limitKey(Rating r, int n) {
    switch (r) {
    case Rating::Speed:
        return Keys::trainSpeedMax(n);
    case Rating::Brake:
        return Keys::trainBrakeMax(n);
    case Rating::Control:
        return Keys::trainControlMax(n);
    }
    return {};
}
// Key of the number of upgrades taken, stored as a float. That count sets the fill bar, the next
// price and the share the next upgrade adds.
std::string slotKey(Rating r, int n) {
    switch (r) {
    case Rating::Speed:
        return Keys::trainSpeedSlot(n);
    case Rating::Brake:
        return Keys::trainBrakeSlot(n);
    case Rating::Control:
        return Keys::trainControlSlot(n);
    }
    return {};
}

// A price or a rating as the labels write it: the whole number, plainly.
std::string whole(double v) {
    return std::to_string(SavedNumbers::clampToInt(v));
}

// Scene fields may be unset, so this helper and the three after it pass over a null pointer and
// their callers need no check.
void setText(lp::Label* l, const std::string& text) {
    if (l) l->text = text;
}
void show(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// Switches the whole object that carries the label, not just its text.
void showLabel(lp::Label* l, bool on) {
    if (l) l->gameObject().setActive(on);
}
// Switches a script of that type on the object on or off (the button pulse, the arrow's motion).
void enableScript(lp::GameObject* o, const char* type, bool on) {
    if (!o) return;
    // The script is looked up by its type name. Switching it off stops that script only; the
    // object stays visible.
    if (lp::Component* c = o->getComponentByType(type)) c->setEnabled(on);
}

// Read from the store on each call and never kept, so a second press within one frame already sees
// the coins the first one spent.
int balance() {
    return PlayerPrefs::GetInt(Keys::TOTAL_XP);
}

} // namespace

// ---- Figures ----

int Engine_UPGRADE::ratingLimit(int trainType, Rating rating) {
    const int n = trainIndexOr1(trainType);
    // The cast goes by number: both Rating enums have to number speed, brake and control alike,
    // and the step table follows the same order.
    const auto base = static_cast<SavedNumbers::Rating>(rating);
    constexpr int step[] = {10, 1, 1}; // per upgrade: speed, brake, control
    // With a first-run speed of 100, for example, the limit is 100 + 6 × 10 = 160.
    return SavedNumbers::firstRunRating(n, base) + kUpgradeSlots * step[static_cast<int>(rating)];
}

// Callers take the result only when it is 0 or more and otherwise keep the Train_Buy_Price they
// had, so the -1 never reaches a label or a payment.
int Engine_UPGRADE::shopTrainPrice(int trainType) {
    switch (trainType) {
    case 1:
        return 0;
    case 2:
        return 1500;
    case 3:
        return 2200;
    case 4:
        return 2900;
    default:
        return -1;
    }
}

const char* Engine_UPGRADE::trainName(int trainType) {
    static const char* const names[] = {"Satabdi", "Duronto", "Garib Rath", "Rajdhani"};
    // The 4 has to match the length of the table; a number outside it would read past the array.
    return trainType >= 1 && trainType <= 4 ? names[trainType - 1] : "";
}

int Engine_UPGRADE::upgradePrice(Rating rating, float slots, float priceStep) {
    constexpr double base[] = {250, 230, 220}; // speed, brake, control
    // The third speed upgrade, with 2 taken and a step of 215, costs 250 + 215 × 2 = 680. The sum
    // is made in double and clamped, so a huge stored count can't overflow the int.
    return SavedNumbers::clampToInt(base[static_cast<int>(rating)] + static_cast<double>(priceStep) * slots);
}

// Recomputing the share from what is left makes up for the cut fractions. From 100 to a limit of
// 110 the six upgrades give 101, 102, 104, 106, 108 and 110. The 64-bit arithmetic keeps limit −
// rating from overflowing.
int Engine_UPGRADE::upgradedRating(int rating, int limit, float slots) {
    const int64_t left = kUpgradeSlots - static_cast<int64_t>(SavedNumbers::clampToInt(static_cast<double>(slots)));
    // With no upgrade left the rating stays as it is, which also keeps the division below from
    // dividing by zero.
    if (left <= 0) return rating;
    return SavedNumbers::clampToInt(static_cast<int64_t>(rating) + (static_cast<int64_t>(limit) - rating) / left);
}

// ---- Lifecycle ----

void Engine_UPGRADE::Start() {
    lp::Time::setTimeScale(1);
    TOTAL_UPGRADE_SLOT = kUpgradeSlots;
    // These steps replace the 25 each field starts with. They are not bound for scene files, so
    // this is where to change how fast prices rise.
    Price_Control = 250;
    Price_speed = 215;
    Price_brake = 287;
    SceneCalls::sound("Game_PlaySound_Stop");
    // Progress of an earlier version: the highest open level counts as the highest completed.
    if (PlayerPrefs::GetInt(Keys::LAST_VERSION_LEVEL_CHK) == 0) {
        // The non-zero mark keeps this copy from running a second time. The copy has to come
        // before UnlockedLevel is set to 9 below, or LVL_COMPLETE would become 9 as well.
        PlayerPrefs::SetInt(Keys::LAST_VERSION_LEVEL_CHK, 100);
        PlayerPrefs::SetInt(Keys::LVL_COMPLETE, PlayerPrefs::GetInt(Keys::UnlockedLevel));
    }
    // Every level card is open from now on.
    PlayerPrefs::SetInt(Keys::UnlockedLevel, 9);
    (void)PlayerPrefs::GetInt(Keys::FIRST_TIME_VALUES);
    // Needed before the first upgrade: with a limit of 0, upgradedRating would pull the rating
    // down instead of up.
    supplyLimits();
    // A selection outside the train types (an empty store reads 0) shows type 1.
    TRAIN_INDEX = trainIndexOr1(PlayerPrefs::GetInt(Keys::SELECTED_TRAIN));
    // The gallery's ends are 1 and 3. BT_NEXT and BT_PREV use the same ends, so a change to the
    // range has to be made in all three places.
    if (E_Prev_BT) E_Prev_BT->interactable = TRAIN_INDEX > 1;
    if (E_Next_BT) E_Next_BT->interactable = TRAIN_INDEX < 3;
    BT_Home_SC_Animation();
}

// A stored 0 counts as no limit. Any other stored limit is kept, so a figure changed in
// ratingLimit does not reach a store that already holds one.
void Engine_UPGRADE::supplyLimits() {
    for (int n = Keys::kFirstTrain; n <= Keys::kLastTrain; ++n)
        for (Rating r : {Rating::Speed, Rating::Brake, Rating::Control})
            if (PlayerPrefs::GetInt(limitKey(r, n)) == 0) PlayerPrefs::SetInt(limitKey(r, n), ratingLimit(n, r));
}

// The three prices belong to the shown train and go stale as soon as TRAIN_INDEX or a slot count
// changes, so Update and upgrade() both call this before they read them.
void Engine_UPGRADE::refreshPrices() {
    const int n = TRAIN_INDEX;
    Speed_Val = static_cast<float>(upgradePrice(Rating::Speed, PlayerPrefs::GetFloat(slotKey(Rating::Speed, n)),
                                                Price_speed));
    Brake_Val = static_cast<float>(upgradePrice(Rating::Brake, PlayerPrefs::GetFloat(slotKey(Rating::Brake, n)),
                                                Price_brake));
    Control_Val = static_cast<float>(
        upgradePrice(Rating::Control, PlayerPrefs::GetFloat(slotKey(Rating::Control, n)), Price_Control));
}

void Engine_UPGRADE::Update() {
    const int n = TRAIN_INDEX;
    show(Signal_Info_Obj, GameManager::levelNo > 1);

    // Accuracy has a bar but no upgrade in this shop; Rating covers the other three.
    const std::string fills[] = {Keys::trainSpeedSlot(n), Keys::trainBrakeSlot(n), Keys::trainControlSlot(n),
                                 Keys::trainAccuracySlot(n)};
    // Three upgrades taken fill the bar to 3 ÷ 6 = 0.5. The loop stops at the shorter of the
    // scene's list and the four keys.
    for (size_t k = 0; k < Fill_Bar.size() && k < 4; ++k)
        if (Fill_Bar[k]) Fill_Bar[k]->setFillAmount(PlayerPrefs::GetFloat(fills[k]) / kUpgradeSlots);

    const std::string coins = std::to_string(balance());
    setText(XP_TXT, coins);
    setText(XP_TXT2, coins);

    refreshPrices();
    const float prices[] = {Speed_Val, Brake_Val, Control_Val};
    for (size_t k = 0; k < BUY_TXT_Value.size() && k < 3; ++k)
        setText(BUY_TXT_Value[k], whole(prices[k]));

    auto rating = [n](Rating r) { return std::to_string(PlayerPrefs::GetInt(ratingKey(r, n))); };
    auto limit = [n](Rating r) { return std::to_string(PlayerPrefs::GetInt(limitKey(r, n))); };
    setText(TXT_TOTAL_SPEED, rating(Rating::Speed) + "/" + limit(Rating::Speed));
    setText(TXT_TOTAL_BRAKE, rating(Rating::Brake) + "/" + limit(Rating::Brake));
    setText(TXT_TOTAL_CONTROL, rating(Rating::Control) + "/" + limit(Rating::Control) + " Per Sec.");

    // A scene list that is too short gives null here, which showUpgradeState accepts.
    auto at = [](auto& list, size_t i) { return i < list.size() ? list[i] : nullptr; };
    showUpgradeState(Rating::Speed, at(Upgrade_BT, 0), at(BUY_TXT_Value, 0), TXT_SPEED_INCREASE);
    showUpgradeState(Rating::Brake, at(Upgrade_BT, 1), at(BUY_TXT_Value, 1), TXT_BRAKE_INCREASE);
    showUpgradeState(Rating::Control, at(Upgrade_BT, 2), at(BUY_TXT_Value, 2), TXT_CONTROL_INCREASE);

    if (int price = shopTrainPrice(n); price >= 0) Train_Buy_Price = price;
    setText(Train_Buy_TXT, std::to_string(Train_Buy_Price));
    setText(Train_Buy_Require_TXT, std::to_string(Train_Buy_Price));

    setText(Train_Name_TXT, trainName(n));
    // Testing n >= 1 first keeps n − 1 from wrapping round as an unsigned index. A type without a
    // picture leaves the previous one in place.
    if (Train_Engine && n >= 1 && static_cast<size_t>(n) <= Train_Engine_IMG.size())
        Train_Engine->sprite = Train_Engine_IMG[static_cast<size_t>(n - 1)];

    Check_BUY_OR_NOT();

    // Without FreeXP_BT the second button and both icons are left alone too.
    if (FreeXP_BT) {
        // The same stored wait that Enable_Time_Lbl shows under "Spin_TIMER_TXT"; the buttons,
        // their animations and the icons' pulse all follow it.
        const bool ready = PlayerPrefs::GetFloat(Keys::FREECOIN_ENABLE_TIME) <= 0;
        for (lp::Button* b : {FreeXP_BT, FreeXP_BT2}) {
            if (!b) continue;
            b->interactable = ready;
            if (auto* a = b->gameObject().getComponent<lp::Animation>()) a->setEnabled(ready);
        }
        for (lp::GameObject* icon : {Video_IMG, Video_IMG2}) {
            enableScript(icon, "Scalling", ready);
            // A pulse switched off leaves the icon at its own size.
            if (icon && !ready) icon->transform().setLocalScale(lp::Vec3::one());
        }
    }
}

void Engine_UPGRADE::showUpgradeState(Rating r, lp::Button* button, lp::Label* price, lp::Label* increase) {
    const int n = TRAIN_INDEX;
    const float slots = PlayerPrefs::GetFloat(slotKey(r, n));
    // Returning here hides the price and the increase of a full rating and keeps the division
    // below from meeting 0 upgrades left.
    if (slots >= kUpgradeSlots) {
        if (button) button->interactable = false;
        setText(price, "");
        showLabel(price, false);
        showLabel(increase, false);
        return;
    }
    if (button) button->interactable = true;
    // Switched on again each time, because the same labels serve every train and may have been
    // hidden for a fully upgraded one shown before.
    showLabel(price, true);
    showLabel(increase, true);
    const double rating = PlayerPrefs::GetInt(ratingKey(r, n));
    const double limit = PlayerPrefs::GetInt(limitKey(r, n));
    const double left = kUpgradeSlots - SavedNumbers::clampToInt(static_cast<double>(slots));
    // Announces the share the next upgrade adds: a speed of 110 with a limit of 160 and one
    // upgrade taken gives 50 ÷ 5, so "+10".
    setText(increase, "+" + whole((limit - rating) / left));
}

// Applies the ownership of the shown train to the lock picture and the buttons; only a stored 1
// counts as owned. Update calls it each frame, so the gallery buttons need not touch the lock
// themselves.
bool Engine_UPGRADE::Check_BUY_OR_NOT() {
    const bool owned = PlayerPrefs::GetInt(Keys::trainBuy(TRAIN_INDEX)) == 1;
    show(Train_Lock_Obj, !owned);
    if (Next_BT) Next_BT->interactable = owned;
    for (lp::Button* b : Upgrade_BT)
        if (b) b->interactable = owned;
    enableScript(Next_BT_Arrow, "MoveObject", owned);
    return owned;
}

// ---- Gallery ----

void Engine_UPGRADE::BT_NEXT() {
    BT_Sound();
    // Both arrows are enabled first and the one at the end is then disabled, so stepping away from
    // an end brings its arrow back.
    if (E_Next_BT) E_Next_BT->interactable = true;
    if (E_Prev_BT) E_Prev_BT->interactable = true;
    if (TRAIN_INDEX <= 2) ++TRAIN_INDEX;
    if (TRAIN_INDEX == 3 && E_Next_BT) E_Next_BT->interactable = false;
    // Saved at once, whether the train is owned or not, so the next Start shows the same one.
    PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, TRAIN_INDEX);
}

void Engine_UPGRADE::BT_PREV() {
    BT_Sound();
    if (E_Next_BT) E_Next_BT->interactable = true;
    if (E_Prev_BT) E_Prev_BT->interactable = true;
    // At 1 the index stays put, so a press there only plays the sound and saves the same selection
    // again.
    if (TRAIN_INDEX > 1) --TRAIN_INDEX;
    if (TRAIN_INDEX == 1 && E_Prev_BT) E_Prev_BT->interactable = false;
    PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, TRAIN_INDEX);
}

// ---- Buying the shown train ----

void Engine_UPGRADE::BT_Train_Buy() {
    BT_Sound();
    // Worked out again from TRAIN_INDEX, because Train_Buy_Price dates from the last Update and
    // may belong to the train shown before this frame's gallery press.
    if (int price = shopTrainPrice(TRAIN_INDEX); price >= 0) Train_Buy_Price = price;
    const bool owned = PlayerPrefs::GetInt(Keys::trainBuy(TRAIN_INDEX)) == 1;
    // Only opens the confirmation; the coins are taken in BT_Train_Buy_Claim.
    if (!owned && balance() >= Train_Buy_Price)
        show(Buy_Canvas, true);
    else
        XP_NOT_Enough();
}

void Engine_UPGRADE::BT_Train_Buy_Claim() {
    if (int price = shopTrainPrice(TRAIN_INDEX); price >= 0) Train_Buy_Price = price;
    const bool owned = PlayerPrefs::GetInt(Keys::trainBuy(TRAIN_INDEX)) == 1;
    // Checked again because the balance may have changed while the dialog was open. A repeated
    // press finds the train owned and pays nothing.
    if (owned || balance() < Train_Buy_Price) return;
    // Type 2 bought with 1800 coins leaves 1800 − 1500 = 300.
    PlayerPrefs::SetInt(Keys::TOTAL_XP, SavedNumbers::sub(balance(), Train_Buy_Price));
    PlayerPrefs::SetInt(Keys::trainBuy(TRAIN_INDEX), 1);
    // The next Update would set this and the lock as well; doing it here shows the purchase at
    // once.
    if (Next_BT) Next_BT->interactable = true;
    show(Train_Lock_Obj, false);
    BT_BuySound();
    show(Buy_Canvas, false);
}

// The common refusal for a purchase, an upgrade and an entry fee. It changes no saved value.
void Engine_UPGRADE::XP_NOT_Enough() {
    if (XP_Animation) XP_Animation->play();
    if (XP_Animation2) XP_Animation2->play();
    show(NotEnough_XP_can, true);
    SceneCalls::sound("BT_XP_NOT_Sound");
}

// ---- Upgrades ----

void Engine_UPGRADE::upgrade(Rating r) {
    BT_Sound();
    const int n = TRAIN_INDEX;
    // The price is worked out now, from the upgrades taken so far: two presses within one frame
    // pay the price of each upgrade, not the first one's twice.
    refreshPrices();
    const float price = r == Rating::Speed ? Speed_Val : r == Rating::Brake ? Brake_Val : Control_Val;
    const float slots = PlayerPrefs::GetFloat(slotKey(r, n));
    // Tested before the balance, so a press on a full rating takes no coins and does not bring up
    // the notice about missing coins.
    if (slots >= kUpgradeSlots) return;
    // Compared with a float, the int balance would be rounded to float, which is inexact above
    // 16,777,216; double holds both numbers exactly.
    if (static_cast<double>(price) > static_cast<double>(balance())) {
        XP_NOT_Enough();
        return;
    }
    PlayerPrefs::SetInt(Keys::TOTAL_XP, SavedNumbers::sub(balance(), SavedNumbers::clampToInt(price)));
    // Uses the count from before this upgrade. With 5 taken, one share is left and the rating
    // gains the whole rest; with the raised count of 6, upgradedRating would return it unchanged.
    const int rating = upgradedRating(PlayerPrefs::GetInt(ratingKey(r, n)), PlayerPrefs::GetInt(limitKey(r, n)), slots);
    PlayerPrefs::SetInt(ratingKey(r, n), rating);
    // Stored last, and the next refreshPrices reads it: after a first speed upgrade the price goes
    // from 250 to 465.
    PlayerPrefs::SetFloat(slotKey(r, n), slots + 1.0f);
    const char* what = r == Rating::Speed ? "Speed...TRAIN.." : r == Rating::Brake ? "Break...TRAIN.." : "Control....TRAIN..";
    lp::log::info(what + std::to_string(n) + "..." + std::to_string(rating));
    BT_BuySound();
}

void Engine_UPGRADE::BT_Upgrade_Speed() {
    upgrade(Rating::Speed);
}
void Engine_UPGRADE::BT_Upgrade_Brake() {
    upgrade(Rating::Brake);
}
void Engine_UPGRADE::BT_Upgrade_Control() {
    upgrade(Rating::Control);
}

// ---- Free coins and the entry fee ----

void Engine_UPGRADE::BT_FreeXP() {
    BT_Sound();
    // Update closes the buttons afterwards, once it reads a wait above 0 from
    // FREECOIN_ENABLE_TIME.
    SavedNumbers::addInt(Keys::TOTAL_XP, kFreeCoins);
    // The free-coin timer on "SOUND" starts the 30-minute wait.
    SceneCalls::callOnObject(SceneCalls::kSoundObject, "FreeCoin_Disable");
}

void Engine_UPGRADE::BT_LVL_Require_XP() {
    const int level = GameManager::levelNo;
    // A fee already paid for this level leads straight on, without a look at the balance.
    if (PlayerPrefs::GetInt(Keys::levelFreeEntry(level)) != 0) {
        // On to the inventory, where PLAY pays the fuel and starts the drive. Loading the drive
        // from here would start it unpaid, and its end would pay back the fuel price an earlier
        // drive left in "LAST_FUEL_VALUE": coins from nothing.
        show(RouteInfo_Can, false);
        if (Inventory_Screen) {
            Inventory_Screen->setActive(true);
            SceneCalls::callOnObject(Inventory_Screen->name(), "Tutorial_Start");
        }
        return;
    }
    // Nothing is taken yet: the canvas asks first, and BT_LVL_Require_XP_Claim charges the fee.
    if (balance() >= kEntryFee) {
        show(LVL_Require_XP_Canvas, true);
        return;
    }
    XP_NOT_Enough();
    SceneCalls::callOnObject(SceneCalls::kSoundObject, "NOT_XP_DIALOG_OPEN");
}

void Engine_UPGRADE::BT_LVL_Require_XP_Claim() {
    // The balance is read again at the moment of paying, so the fee can't take it below zero.
    if (balance() < kEntryFee) return;
    PlayerPrefs::SetInt(Keys::TOTAL_XP, SavedNumbers::sub(balance(), kEntryFee));
    // From now on BT_LVL_Require_XP takes its first branch for this level. The claim itself opens
    // no screen, so the player goes on with another press there.
    PlayerPrefs::SetInt(Keys::levelFreeEntry(GameManager::levelNo), 1);
}

void Engine_UPGRADE::LVL_START_BT() {
    show(RouteInfo_Can, true);
}

// ---- Panels ----

void Engine_UPGRADE::BT_Home_SC_Animation() {
    if (HomeScreen_Animation) HomeScreen_Animation->play();
}

void Engine_UPGRADE::BT_Setting_IN_Animation() {
    // Plays the clip only. Setting_Canvas has to be active already, as this method does not switch
    // it on.
    if (Setting_Ani) Setting_Ani->play("ScaleIn_Ani");
}

void Engine_UPGRADE::BT_Setting_OUT_Animation() {
    if (Setting_Ani) Setting_Ani->play("ScaleOut_Ani");
    // The canvas has to stay active while its clip runs, so hiding it is left to the routine.
    StartCoroutine(hideAfterScaleOut(Setting_Canvas), "hideAfterScaleOut");
}

void Engine_UPGRADE::BT_Info_IN_Animation() {
    if (Info_Ani) Info_Ani->play("ScaleIn_Ani");
}

void Engine_UPGRADE::BT_Info_OUT_Animation() {
    if (Info_Ani) Info_Ani->play("ScaleOut_Ani");
    // The same routine serves both panels; the argument tells it which canvas to hide.
    StartCoroutine(hideAfterScaleOut(Info_Canvas), "hideAfterScaleOut");
}

lp::Routine Engine_UPGRADE::hideAfterScaleOut(lp::GameObject* panel) {
    // Has to last at least as long as "ScaleOut_Ani", or the panel would vanish in the middle of
    // the clip.
    co_await lp::WaitForSeconds(0.4);
    show(panel, false);
}

void Engine_UPGRADE::BT_Sound() {
    SceneCalls::sound("BT_CLICK_Sound");
}

void Engine_UPGRADE::BT_BuySound() {
    SceneCalls::sound("BT_BUY_CLICK_Sound");
}

// ---- Scene binding ----

void Engine_UPGRADE::bind() {
    // Scene files refer to these strings, so renaming one breaks the scenes that use it. The price
    // steps, computed prices and TRAIN_INDEX are not bound and are set in code alone.
    // Check_BUY_OR_NOT goes through a lambda that drops its bool result.
    lp::Registry::add<Engine_UPGRADE>("Engine_UPGRADE")
        .field("Fill_Bar", &Engine_UPGRADE::Fill_Bar)
        .field("BUY_TXT_Value", &Engine_UPGRADE::BUY_TXT_Value)
        .field("XP_TXT", &Engine_UPGRADE::XP_TXT)
        .field("XP_TXT2", &Engine_UPGRADE::XP_TXT2)
        .field("Train_Buy_TXT", &Engine_UPGRADE::Train_Buy_TXT)
        .field("TXT_SPEED_INCREASE", &Engine_UPGRADE::TXT_SPEED_INCREASE)
        .field("TXT_BRAKE_INCREASE", &Engine_UPGRADE::TXT_BRAKE_INCREASE)
        .field("TXT_CONTROL_INCREASE", &Engine_UPGRADE::TXT_CONTROL_INCREASE)
        .field("TXT_TOTAL_SPEED", &Engine_UPGRADE::TXT_TOTAL_SPEED)
        .field("TXT_TOTAL_BRAKE", &Engine_UPGRADE::TXT_TOTAL_BRAKE)
        .field("TXT_TOTAL_CONTROL", &Engine_UPGRADE::TXT_TOTAL_CONTROL)
        .field("Video_IMG", &Engine_UPGRADE::Video_IMG)
        .field("Video_IMG2", &Engine_UPGRADE::Video_IMG2)
        .field("FreeXP_BT", &Engine_UPGRADE::FreeXP_BT)
        .field("FreeXP_BT2", &Engine_UPGRADE::FreeXP_BT2)
        .field("E_Next_BT", &Engine_UPGRADE::E_Next_BT)
        .field("E_Prev_BT", &Engine_UPGRADE::E_Prev_BT)
        .field("Upgrade_BT", &Engine_UPGRADE::Upgrade_BT)
        .field("Next_BT", &Engine_UPGRADE::Next_BT)
        .field("Next_BT_Arrow", &Engine_UPGRADE::Next_BT_Arrow)
        .field("Train_Lock_Obj", &Engine_UPGRADE::Train_Lock_Obj)
        .field("Train_Engine", &Engine_UPGRADE::Train_Engine)
        .field("Train_Engine_IMG", &Engine_UPGRADE::Train_Engine_IMG)
        .field("XP_Animation", &Engine_UPGRADE::XP_Animation)
        .field("XP_Animation2", &Engine_UPGRADE::XP_Animation2)
        .field("HomeScreen_Animation", &Engine_UPGRADE::HomeScreen_Animation)
        .field("Setting_Ani", &Engine_UPGRADE::Setting_Ani)
        .field("Info_Ani", &Engine_UPGRADE::Info_Ani)
        .field("Setting_Canvas", &Engine_UPGRADE::Setting_Canvas)
        .field("Info_Canvas", &Engine_UPGRADE::Info_Canvas)
        .field("Buy_Canvas", &Engine_UPGRADE::Buy_Canvas)
        .field("LVL_Require_XP_Canvas", &Engine_UPGRADE::LVL_Require_XP_Canvas)
        .field("NotEnough_XP_can", &Engine_UPGRADE::NotEnough_XP_can)
        .field("RouteInfo_Can", &Engine_UPGRADE::RouteInfo_Can)
        .field("Train_Buy_Require_TXT", &Engine_UPGRADE::Train_Buy_Require_TXT)
        .field("Signal_Info_Obj", &Engine_UPGRADE::Signal_Info_Obj)
        .field("Train_Name_TXT", &Engine_UPGRADE::Train_Name_TXT)
        .field("Inventory_Screen", &Engine_UPGRADE::Inventory_Screen)
        .method("BT_NEXT", &Engine_UPGRADE::BT_NEXT)
        .method("BT_PREV", &Engine_UPGRADE::BT_PREV)
        .method("BT_Train_Buy", &Engine_UPGRADE::BT_Train_Buy)
        .method("BT_Train_Buy_Claim", &Engine_UPGRADE::BT_Train_Buy_Claim)
        .method("BT_Upgrade_Speed", &Engine_UPGRADE::BT_Upgrade_Speed)
        .method("BT_Upgrade_Brake", &Engine_UPGRADE::BT_Upgrade_Brake)
        .method("BT_Upgrade_Control", &Engine_UPGRADE::BT_Upgrade_Control)
        .method("BT_FreeXP", &Engine_UPGRADE::BT_FreeXP)
        .method("BT_LVL_Require_XP", &Engine_UPGRADE::BT_LVL_Require_XP)
        .method("BT_LVL_Require_XP_Claim", &Engine_UPGRADE::BT_LVL_Require_XP_Claim)
        .method("LVL_START_BT", &Engine_UPGRADE::LVL_START_BT)
        .method("BT_Home_SC_Animation", &Engine_UPGRADE::BT_Home_SC_Animation)
        .method("BT_Setting_IN_Animation", &Engine_UPGRADE::BT_Setting_IN_Animation)
        .method("BT_Setting_OUT_Animation", &Engine_UPGRADE::BT_Setting_OUT_Animation)
        .method("BT_Info_IN_Animation", &Engine_UPGRADE::BT_Info_IN_Animation)
        .method("BT_Info_OUT_Animation", &Engine_UPGRADE::BT_Info_OUT_Animation)
        .method("Reset_Upgrade", &Engine_UPGRADE::Reset_Upgrade)
        .method("BT_Alert_Sound", &Engine_UPGRADE::BT_Alert_Sound)
        .method("Check_BUY_OR_NOT", [](Engine_UPGRADE& s, const lp::Arg&) { s.Check_BUY_OR_NOT(); })
        .method("XP_NOT_Enough", &Engine_UPGRADE::XP_NOT_Enough)
        .method("BT_Sound", &Engine_UPGRADE::BT_Sound)
        .method("BT_BuySound", &Engine_UPGRADE::BT_BuySound);
}
