/*
 * Maps scene object names to small functions that build a label's text from the current game
 * state. Update passes the component's own object and the shared table to LabelTexts every frame,
 * and textFor asks the same table by name, so both draw on one set of rules. The entries only read
 * global state and saved values. To add a label, add a table entry whose key equals the object's
 * name.
 */
#include "menus/TextLabelUpdateScript.h"

#include <cmath>

#include "drive/GamePlayManager.h"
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

// Levels 0 to 2 each have their own name, and 3 to 11 share one per group of three, so level 7
// gives "Garib Rath". Negative levels and those above 11 give no text, which differs from an empty
// string: the label is left as it is, not cleared.
std::optional<std::string> trainName() {
    const int level = GM::levelNo;
    if (level == 0) return "CENTRAL LINE";
    if (level == 1) return "WESTERN LINE 1";
    if (level == 2) return "WESTERN LINE 2";
    if (level >= 3 && level <= 5) return "Duronto";
    if (level >= 6 && level <= 8) return "Garib Rath";
    if (level >= 9 && level <= 11) return "Rajdhani";
    return std::nullopt; // other levels keep the text they have
}

// Built once, on first use, and shared by all labels. The entries are functions, not finished
// strings, so each call reads the values of that moment.
const LabelTexts::Table& table() {
    static const LabelTexts::Table t = {
        {"SpeedLimitTxt", [] { return to_string(GM::speedLimit_Min) + "-" + to_string(GM::speedLimit); }},
        {"NEXT_SpeedLimitTxt",
         [] { return to_string(GM::NXT_speedLimit_Min) + "-" + to_string(GM::NXT_speedLimit); }},
        {"fromStationName", [] { return GM::fromStationName; }},
        {"TotalCoin_TXT", [] { return to_string(lp::PlayerPrefs::GetInt(Keys::TOTAL_XP)); }},
        {"toStationName", [] { return GM::toStationName; }},
        {"ObservationLbl", [] { return GM::msgDisplay; }},
        {"totalTimeDisplay", [] { return GM::totalTimeDisplay; }},
        {"totalStationDisplay", [] { return "Stop - " + to_string(GM::totalStartion); }},
        // The selected route's length, as the route screen passes it to the inventory.
        {"Route_KM_TXT", [] { return "Length - " + to_string(Route_Select_Inventory::Total_Route_KM) + " km"; }},
        {"totalSignalDisplay", [] { return "Signal - " + to_string(GM::totalSignal); }},
        {"Level_From_To_Station", [] { return GM::fromStationName + " To " + GM::toStationName; }},
        {"Level_No_Show",
         [] {
             // Both numbers are stored from zero and shown from one: level 2 with next station 4
             // reads "Level 3.5".
             return "Level " + to_string(GM::levelNo + 1) + "." +
                    to_string(Station_Distance_Count::NextStation + 1);
         }},
        {"Level_No", [] { return "Level - " + to_string(GM::levelNo + 1); }},
        {"Fail_Reason_TXT", [] { return GM::failReason; }},
        {"Exc_Percent_TXT", [] { return to_string(std::lround(GamePlayManager::Train_Slider_Val)) + "%"; }},
        {"NEED_Upgrade",
         [] {
             // The reason must match "Time Over" exactly. Any other reason returns an empty
             // string, so advice from an earlier failure does not stay on the label.
             return std::string(GM::failReason == "Time Over" ? "Upgrade your train & complete this level"
                                                              : "");
         }},
        {"TrainName", trainName},
    };
    return t;
}

} // namespace

// Needs no component or scene object, so a text can be looked up by name alone.
std::optional<std::string> TextLabelUpdateScript::textFor(const std::string& objectName) {
    return LabelTexts::textFor(table(), objectName);
}

void TextLabelUpdateScript::Update() {
    LabelTexts::show(gameObject(), table());
}

// ---- Scene binding ----

void TextLabelUpdateScript::bind() {
    lp::Registry::add<TextLabelUpdateScript>("TextLabelUpdateScript");
}
