#include "app/Controls.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace lp::app {

using A = KeyBinding::Action;

namespace {

// The one table. Enter and the controller's A answer the panel that waits for the player with
// its default button (the pause panel's resume first: it lies over the others); Escape and the
// controller's B or Start are the back key (pause and resume a drive, close a panel).
const std::vector<KeyBinding> kBindings = {
    {{"Up", "W"}, {"dpup"}, A::LeverUp, {}, "Up / W", "D-pad, left stick, RT / LT", "lever up"},
    {{"Down", "S"}, {"dpdown"}, A::LeverDown, {}, "Down / S", "", "lever down"},
    // In the home scene, where there is no brake, the controller's X opens the quests.
    {{"Space"}, {"x"}, A::Hold, {"BreakBtn", "BT_Open_Quests"}, "Space", "X", "brake (hold)"},
    {{"H"}, {"y"}, A::Click, {"HornBtn"}, "H", "Y", "horn"},
    {{"R"}, {"rightstick"}, A::Click, {"WiperBtn"}, "R", "right stick", "wiper"},
    {{"L"}, {"leftstick"}, A::Click, {"LightBtn"}, "L", "left stick", "light"},
    {{"C"}, {"back"}, A::Click, {"CameraBtn"}, "C", "Back", "camera"},
    // The turn lever when the screen has one (left, then back to straight), else the turn buttons;
    // in the train shop, the gallery.
    {{"Left", "A"},
     {"leftshoulder", "dpleft"},
     A::Click,
     {"BT_Left_Turn", "LBtn", "BT_PREV"},
     "Left / A",
     "LB",
     "left turn"},
    {{"Right", "D"},
     {"rightshoulder", "dpright"},
     A::Click,
     {"BT_Right_Turn", "RBtn", "BT_NEXT"},
     "Right / D",
     "RB",
     "right turn"},
    {{"Return", "Keypad Enter"},
     {"a"},
     A::Click,
     {"BT_XP_Require_Claim", "BT_FreeXP_Not_Enough_Can", "RateUsBtn", "ResumeBtn", "Game_Start_Continue_Braking",
      "Game_Start_Continue_Junction", "Game_Start_Continue_Signal", "Game_Start_Continue_Crossing",
      "Game_Start_Continue_Rain", "StartTutorialOkBtn", "NextBtn", "FailHomeBtn", "ContinueBtn", "Close_DragScreen",
      // the daily rewards: the popup lies over the board; a taken day's board closes
      "BT_RewardAccept", "CLIMB_BT", "CLOSE_BT",
      // the quest screen: the rank reward over it, the next quest waiting, else done
      "Rank_Claim_BT", "BT_Claim_Next", "BT_Close_Quests",
      // the train shop's dialogs (the one on top is the one not covered), then its routes button
      "BT_Close_NotEnough", "BT_Train_Buy_Claim", "BT_LVL_Require_XP_Claim", "BT_LVL_Require_XP",
      "BT_Setting_OUT_Animation", "BT_Info_OUT_Animation", "BT_Close_Exit", "BT_Close_Rate", "Next_BT",
      // the first inventory walkthrough, the inventory's dialogs, then its play button and the
      // route map's way to the inventory
      "Inventory_Demo_Next_1", "Inventory_Demo_Next_2", "Complete_Inventory_Demo", "BT_OK_Inventory_Missing",
      "BT_OK_BankLimit", "BT_OK_QuestClim", "BT_OK_ReturnFuel", "BT_OK_Comp_Prev_Route", "BT_OK_Bank_Loan",
      "BT_OK_Quest_Claim", "BT_Close_NotEnough_XP_can_Inventory", "BT_Close_Bank_Or_Video_Can",
      "BT_Close_Coach_Conform_Can", "BT_Train_Buy_Claim_Inventory", "BT_Final_Play", "BT_PLAY_CHECK",
      "Next_BT_RouteMap",
      // the lucky wheel (it covers the shop: nothing else is reachable while it is up)
      "TurnButton"},
     "Enter",
     "A",
     "OK, continue"},
    // In the train shop, the seven-day board of daily rewards.
    {{"G"}, {"back"}, A::Click, {"BT_Open_Daily"}, "G", "Back", "daily reward"},
    // On the route map, the selected route's information (its PLAY then takes the entry fee).
    {{"I"}, {"y"}, A::Click, {"LVL_START_BT"}, "I", "Y", "route information"},
    {{"Escape"}, {"b", "start"}, A::BackKey, {}, "Esc", "B / Start", "back, pause"},
    {{"M"}, {}, A::Click, {"MusicBtn"}, "M", "Y (paused)", "music on/off", {"y"}},
    {{"N"}, {}, A::Click, {"SoundBtn"}, "N", "X (paused)", "sound effects on/off", {"x"}},
    // (The daily rewards' popup and board are closed by the home scene's back key itself, first
    // of all: pressing their close buttons here would leave that key the bare home screen in
    // the same frame, and it would offer to leave.)
    // The inventory's confirmations, which the home scene's back key leaves open, then back from
    // the inventory to the route map. (Not on to the shop: in that frame the shop's back key
    // would find the bare home screen and offer to leave.)
    {{"Escape"},
     {"b"},
     A::Click,
     {"BT_Close_RankClaim_Can", "BT_Close_Quests", "BT_Close_Fuel_Dialog_Can", "BT_Close_Coach_Conform_Can",
      "BT_Close_Buy_Canvas_Inventory", "BT_Back_Inventory"},
     "Esc",
     "B",
     "close a dialog, back to the routes"},
    // The home scene's quest screen: Q opens it; the list scrolls a row with the arrow keys, the
    // D-pad and the mouse wheel, a page with Page Up / Page Down (the read-me lists them).
    {{"Q"}, {}, A::Click, {"BT_Open_Quests"}, "", "", "quests"},
    {{"Up", "Wheel Up"}, {}, A::Click, {"BT_Scroll_Up"}, "", "", "scroll up"},
    {{"Down", "Wheel Down"}, {}, A::Click, {"BT_Scroll_Down"}, "", "", "scroll down"},
    {{"PageUp"}, {}, A::Click, {"BT_Scroll_PageUp"}, "", "", "page up"},
    {{"PageDown"}, {}, A::Click, {"BT_Scroll_PageDown"}, "", "", "page down"},
    // Looking around (the controller's right stick does it too, in the window).
    {{"Q"}, {}, A::LookLeft, {kLookPad}, "Q", "", "look left"},
    {{"E"}, {}, A::LookRight, {kLookPad}, "E", "", "look right"},
    // The train shop's lucky wheel (the back key closes it again); not on the pause panel.
    {{"F"}, {"leftstick"}, A::Click, {"BT_Open_Wheel"}, "", "", "lucky wheel"},
};

bool inList(const std::vector<std::string>& l, const std::string& s) {
    return std::find(l.begin(), l.end(), s) != l.end();
}

// The object is up and a touch at its centre reaches it (nothing covers it).
bool reachable(const Input& input, const std::string& name) {
    Engine* e = Engine::current();
    GameObject* o = e ? e->find(name) : nullptr;
    auto* rt = o ? o->getComponent<RectTransform>() : nullptr;
    return rt && input.handlerAt(rt->canvasRect().center()) == o;
}

struct KeyState {
    std::vector<std::string> held; // objects held down by a key
    int64_t leverFrame = -1;       // the frame of the last lever key, and the value it set
    float leverValue = 0;
};

void act(KeyState& st, Input& input, const KeyBinding& b, bool down, bool repeat) {
    switch (b.action) {
    case A::LeverUp:
    case A::LeverDown: {
        if (!down) return;
        game::View v = game::readView();
        const game::LeverView& l = v.drive.lever;
        if (!l.present || !l.interactable) return;
        // Several presses delivered in one step add up.
        float from = st.leverFrame == v.frame ? st.leverValue : l.value;
        float to = std::clamp(from + (b.action == A::LeverUp ? 1.0f : -1.0f) * leverStep(l), l.min, l.max);
        st.leverFrame = v.frame;
        st.leverValue = to;
        input.slider(l.object, to);
        return;
    }
    case A::Click:
        if (!down || repeat) return;
        for (const std::string& o : b.objects)
            if (reachable(input, o)) {
                input.click(o);
                return;
            }
        return;
    case A::Hold:
        if (repeat) return;
        if (down) {
            for (const std::string& o : b.objects)
                if (!inList(st.held, o) && reachable(input, o) && input.press(o)) {
                    st.held.push_back(o);
                    return;
                }
            return;
        }
        for (const std::string& o : b.objects)
            if (inList(st.held, o)) {
                input.release(o);
                st.held.erase(std::find(st.held.begin(), st.held.end(), o));
            }
        return;
    case A::BackKey:
        return;
    case A::LookLeft:
    case A::LookRight:
        if (!down) return;
        for (const std::string& o : b.objects)
            if (reachable(input, o)) {
                input.drag(o, b.action == A::LookLeft ? -kLookKeyDrag : kLookKeyDrag, 0);
                return;
            }
        return;
    }
}

} // namespace

const std::vector<KeyBinding>& keyBindings() {
    return kBindings;
}

std::string keyForButton(const std::string& button) {
    for (const KeyBinding& b : kBindings)
        if (inList(b.buttons, button)) return b.keys.front();
    return {};
}

std::string keyForButtonEvent(const std::string& button, bool down) {
    static std::map<std::string, std::string> pressed; // button -> the key its press stood for
    if (!down) {
        auto it = pressed.find(button);
        if (it == pressed.end()) return keyForButton(button);
        std::string key = it->second;
        pressed.erase(it);
        return key;
    }
    std::string key;
    if (game::readView().drive.paused)
        for (const KeyBinding& b : kBindings)
            if (key.empty() && inList(b.pausedButtons, button)) key = b.keys.front();
    if (key.empty()) key = keyForButton(button);
    if (!key.empty()) pressed[button] = key;
    return key;
}

std::vector<std::string> keyHelp() {
    std::vector<std::string> out;
    for (const KeyBinding& b : kBindings)
        if (!b.keysHelp.empty()) out.push_back(b.keysHelp + "\t" + b.what);
    out.push_back("F11\tfull screen");
    // The controller, in lines of about 72 characters.
    std::string line = "Controller:";
    for (const KeyBinding& b : kBindings) {
        if (b.buttonsHelp.empty()) continue;
        std::string what = b.action == A::LeverUp ? "lever" : b.what;
        std::string item = b.buttonsHelp + " " + what;
        if (line.size() + item.size() + 3 > 72) {
            out.push_back(line);
            line.clear();
        } else if (line != "Controller:") {
            line += " \xc2\xb7";
        }
        line += (line.empty() ? "" : " ") + item;
    }
    out.push_back(line);
    return out;
}

void bindKeys(Input& input) {
    auto st = std::make_shared<KeyState>();
    input.setKeyHandler([st](Input& in, const std::string& key, bool down, bool repeat) {
        for (const KeyBinding& b : kBindings)
            if (inList(b.keys, key)) act(*st, in, b, down, repeat);
    });
}

float leverStep(const game::LeverView& l) {
    float step = (l.max - l.min) / 20.0f;
    if (l.wholeNumbers) step = std::max(1.0f, std::round(step));
    return step;
}

} // namespace lp::app
