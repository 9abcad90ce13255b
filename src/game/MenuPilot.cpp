#include "game/MenuPilot.h"

#include <algorithm>
#include <cctype>

#include "content/FirstRun.h"
#include "game/GameView.h"
#include "platform/Input.h"

namespace lp::game {

namespace {

// Frames between two presses: the panels scale in and out in 0.4 s.
constexpr int kPressPause = 30;
// Frames with nothing to press before the menus count as a dead end.
constexpr int64_t kIdleLimit = 60 * 20;
// Presses of one button in a row that change nothing before the menus count as a dead end.
constexpr int kSamePressLimit = 8;

bool startsWith(const std::string& s, const std::string& head) {
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A level card: a button bound to the level choice, named after it with the level's number
// ("levelSelect_4"), or a card named after the level ("Level_4", "LevelCard_4").
bool isLevelCard(const std::string& name, int level) {
    const std::string n = std::to_string(level);
    if (name.size() <= n.size() || name.compare(name.size() - n.size(), n.size(), n) != 0) return false;
    const char before = name[name.size() - n.size() - 1];
    if (std::isdigit(static_cast<unsigned char>(before))) return false;
    const std::string l = lower(name);
    return startsWith(l, "levelselect") || startsWith(l, "level_") || startsWith(l, "levelcard");
}

// Buttons that close a dialog the plan has no use for.
bool isCloser(const std::string& name) {
    const std::string l = lower(name);
    for (const char* part : {"close", "ok_bt", "okbtn", "bt_ok", "cancel", "cross"})
        if (l.find(part) != std::string::npos) return true;
    return l == "ok";
}

} // namespace

int trainPrice(int trainType) {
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
        return 0;
    }
}

MenuPilot::MenuPilot(Input& input) : input_(&input) {}

void MenuPilot::setTarget(int level) {
    if (level == target_) return;
    target_ = level;
    why_.clear();
    idle_ = 0;
}

const std::string* MenuPilot::find(const View& v, const std::string& button) const {
    for (const std::string& b : v.home.buttons)
        if (b == button || startsWith(b, button + "_") || startsWith(b, button)) return &b;
    return nullptr;
}

std::vector<MenuPilot::Want> MenuPilot::wants(const View& v) const {
    const HomeView& h = v.home;
    std::vector<Want> w;
    const int type = lp::content::trainTypeForLevel(target_);
    const bool knownType = type >= 1 && type <= static_cast<int>(h.trains.size());
    const TrainTypeView train = knownType ? h.trains[static_cast<size_t>(type - 1)] : TrainTypeView{};

    // The route first: the cards pass the choice to the screens after them.
    if (h.selectedLevel != target_) w.push_back({"levelSelect", "select"});

    if (knownType && !train.owned) {
        if (v.coins >= trainPrice(type)) {
            w.push_back({"BT_Train_Buy_Claim", "train"});
            w.push_back({"BT_Train_Buy", "open"});
        } else if (h.loan + (trainPrice(type) - v.coins) <= kBankLimit) {
            // Only a loan buys it now (the campaign asks for this route only when no earlier one
            // earns enough).
            w.push_back({"BT_Borrow_From_Bank", "loan"});
            w.push_back({"BT_Train_Buy", "open"});
        }
        return w;
    }
    if (!h.repaired) w.push_back({"BT_BUY_Repair", "repair"});
    if (!h.washed) w.push_back({"BT_BUY_Wash", "wash"});
    if (h.repaired && h.washed && train.coaches < std::min(coachesWanted_, train.coachMax)) {
        w.push_back({"BT_Coach_BUY", "coach"});
        w.push_back({"BT_Coach_BUY_Conform_Open", "open"});
        w.push_back({"BT_Coach_TrainIndex_Check", "open"});
    }
    if (target_ >= 0 && target_ < static_cast<int>(h.entryPaid.size()) && !h.entryPaid[static_cast<size_t>(target_)]) {
        w.push_back({"BT_LVL_Require_XP_Claim", "entryFee"});
    }
    w.push_back({"BT_Final_Play", "fuel"});
    w.push_back({"BT_PLAY_CHECK", "open"});
    w.push_back({"BT_LVL_Require_XP", "open"});
    w.push_back({"LVL_START_BT", "open"});
    w.push_back({"Next_BT", "open"});
    return w;
}

bool MenuPilot::press(const std::string& name, const std::string& purpose) {
    if (!input_->click(name)) return false;
    if (name == lastButton_)
        ++samePresses_;
    else
        samePresses_ = 1;
    lastButton_ = name;
    lastPurpose_ = purpose;
    pause_ = kPressPause;
    idle_ = 0;
    return true;
}

void MenuPilot::beforeFrame(const View& v) {
    if (!v.home.present || stuck()) return;
    if (v.home.buttons != lastButtons_) {
        lastButtons_ = v.home.buttons;
        samePresses_ = 0;
        idle_ = 0;
    }
    if (pause_ > 0) {
        --pause_;
        return;
    }
    if (samePresses_ >= kSamePressLimit) {
        why_ = "pressing " + lastButton_ + " again and again changes nothing";
        return;
    }
    for (const Want& want : wants(v)) {
        if (want.purpose == "select") {
            for (const std::string& b : v.home.buttons)
                if (isLevelCard(b, target_) && press(b, "select")) return;
            continue;
        }
        if (const std::string* b = find(v, want.button); b && press(*b, want.purpose)) return;
    }
    // Nothing of the plan is in reach: close what covers it.
    for (const std::string& b : v.home.buttons)
        if (isCloser(b) && press(b, "close")) return;
    if (++idle_ >= kIdleLimit)
        why_ = "nothing on the home screens leads on to level " + std::to_string(target_);
}

} // namespace lp::game
