/*
 * Gives a label its text by looking up its scene object's name in one table of small functions.
 * Update hands the object and the table to LabelTexts on each frame, and textFor uses the same
 * table for a bare name. The functions read GameManager, the saved numbers or the train choice at
 * the moment they are called, so the texts follow those values without being told of a change.
 */
#include "menus/Calculated_TEXT_Lable.h"

#include <charconv>

#include "drive/Station_Distance_Count.h"
#include "menus/LabelTexts.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

using GM = GameManager;
using std::to_string;

std::string stored(const char* key) {
    return to_string(lp::PlayerPrefs::GetInt(key));
}

// A real number written plainly, in its shortest form: 12 → "12", 12.5 → "12.5".
std::string plainReal(float v) {
    // The float overload matters: 0.1f comes out as "0.1", while the same value widened to double
    // would give 0.10000000149011612. The shortest form of a float takes at most 15 characters, so
    // 32 are enough. to_chars writes no terminating zero, so the string is built from the two
    // pointers.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::optional<std::string> engineCost() {
    // The hook is tested before the call because an empty std::function throws when it is called.
    const auto& hook = Calculated_TEXT_Lable::inventoryTrainIndex;
    switch (hook ? hook() : Route_Select_Inventory::TRAIN_INDEX) {
    case 1:
        return "0";
    case 2:
        return "40000";
    case 3:
        return "55000";
    case 4:
        return "75000";
    default:
        return std::nullopt; // other values leave the text as it is
    }
}

const LabelTexts::Table& table() {
    // Built once, on the first call, and shared by all labels. It keeps the functions and not
    // their results.
    static const LabelTexts::Table t = {
        {"Accuracy_TXT", [] { return to_string(GM::accuracy) + " %"; }},
        {"Lvl_Acc_Earn_Coin", [] { return to_string(GM::Lvl_Acc_Earn); }},
        {"Lvl_Horn_Earn_Coin", [] { return to_string(GM::Lvl_Horn_Earn); }},
        {"Lvl_Wiper_Earn_Coin", [] { return to_string(GM::Lvl_Wiper_Earn); }},
        {"Lvl_Total_Earning", [] { return to_string(GM::Lvl_Total_Earning); }},
        {"FUEL_PRICE_TXT", [] { return stored(Keys::LAST_FUEL_VALUE); }},
        {"TOTAL_SPIN_TXT", [] { return "Free Spin - " + stored(Keys::TOTAL_SPIN); }},
        {"Total_Dist_TXT",
         [] { return "Distance - " + plainReal(Station_Distance_Count::TOTAL_Dist) + " km"; }},
        {"Total_Borrow_Coin_TXT", [] { return stored(Keys::Total_Borrow_Money); }},
        {"Q_CLAIM_TXT", [] { return stored(Keys::REMAIN_QUEST_CLAIM); }},
        {"Total_Spin_CLAIM_TXT", [] { return stored(Keys::TOTAL_SPIN); }},
        {"M_Coach_Number_TXT", [] { return stored(Keys::M_Coachs); }},
        {"M_Passenger_TXT", [] { return stored(Keys::M_Pasengers); }},
        {"M_Ticketrate_TXT", [] { return stored(Keys::M_TicketRate); }},
        {"M_EarnProfit_TXT",
         [] {
             return "You may earn up to <color=#AAFF08>" + stored(Keys::M_EarnProfit) +
                    "</color> coin with this drive";
         }},
        {"Engine_Cost_TXT_Borrow", engineCost},
    };
    return t;
}

} // namespace

std::optional<std::string> Calculated_TEXT_Lable::textFor(const std::string& objectName) {
    return LabelTexts::textFor(table(), objectName);
}

void Calculated_TEXT_Lable::Update() {
    LabelTexts::show(gameObject(), table());
}

// ---- Scene binding ----

void Calculated_TEXT_Lable::bind() {
    lp::Registry::add<Calculated_TEXT_Lable>("Calculated_TEXT_Lable");
}
