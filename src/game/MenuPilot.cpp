#include "game/MenuPilot.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "content/FirstRun.h"
#include "game/GameView.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/Input.h"
#include "platform/Log.h"

namespace lp::game {

namespace {

// Frames between two presses: the panels scale in and out in 0.4 s.
constexpr int kPressPause = 30;
// Frames a visit home looks before the first press: the screens come in and refresh what they
// offer (the quests re-read the drive's counters).
constexpr int kVisitLook = 30;
// Frames with nothing to press before the menus count as a dead end.
constexpr int64_t kIdleLimit = 60 * 20;
// Presses of one button in a row that change nothing before the menus count as a dead end.
constexpr int kSamePressLimit = 8;
// Times the player goes back from the route map to the shop for a locked card.
constexpr int kBackLimit = 3;
// Times in one visit a reward screen is opened, and screens gone back for them, before its
// claims are left for the next visit.
constexpr int kOpenLimit = 3;
constexpr int kClaimBackLimit = 3;
// Pages the quest list is scrolled on for a claim that is out of view (51 rows, 5 a page).
constexpr int kQuestPageLimit = 11;
// Frames a claim waits for its coins: the popup pays 1 s after the press, a quest at once (and
// its rank dialog comes up 1 s later), the rank dialog closes itself 2 s after its claim, the
// wheel turns 6 s and pays 2 s after it stops.
constexpr int64_t kPopupWait = 150;
constexpr int64_t kBoardWait = 60;
constexpr int64_t kQuestWait = 80;
constexpr int64_t kRankWaitMin = 140, kRankWaitMax = 180;
constexpr int64_t kSpinWait = 660;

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

// Buttons that close a dialog the plan has no use for, or lead on through a walkthrough.
bool isCloser(const std::string& name) {
    const std::string l = lower(name);
    for (const char* part :
         {"close", "ok_bt", "okbtn", "bt_ok", "cancel", "cross", "demo_next", "complete_inventory_demo"})
        if (l.find(part) != std::string::npos) return true;
    return l == "ok";
}

} // namespace

bool isClaim(const std::string& purpose) {
    return purpose == "daily reward" || purpose == "quest" || purpose == "rank" || purpose == "wheel";
}

int trainPrice(int trainType) {
    return std::max(0, Route_Select_Inventory::trainPrice(trainType));
}
static_assert(kBankLimit == Route_Select_Inventory::kBankLimit, "the campaign borrows within the bank's own limit");

MenuPilot::MenuPilot(Input& input, Tap tap) : input_(&input), tap_(std::move(tap)) {}

void MenuPilot::newVisit() {
    picked_ = false;
    coachPanel_ = 0;
    why_.clear();
    idle_ = 0;
    samePresses_ = 0;
    claimsDone_ = false;
    pause_ = std::max(pause_, kVisitLook);
    claimBacks_ = dailyOpens_ = questOpens_ = wheelOpens_ = questPages_ = 0;
    questsPressed_.clear();
}

void MenuPilot::setTarget(int level) {
    if (level == target_) return;
    target_ = level;
    picked_ = false;
    backs_ = 0;
    allRoutes_ = false;
    why_.clear();
    idle_ = 0;
}

const std::string* MenuPilot::find(const View& v, const std::string& button) const {
    for (const std::string& b : v.home.buttons)
        if (b == button || startsWith(b, button + "_") || startsWith(b, button)) return &b;
    return nullptr;
}

std::vector<MenuPilot::Want> MenuPilot::wants(const View& v) {
    const HomeView& h = v.home;
    std::vector<Want> w;
    // The first inventory walkthrough covers the inventory until it is read through.
    w.push_back({"Inventory_Demo_Next", "walkthrough"});
    w.push_back({"Complete_Inventory_Demo", "walkthrough"});
    const int type = lp::content::trainTypeForLevel(target_);
    const bool knownType = type >= 1 && type <= static_cast<int>(h.trains.size());
    const TrainTypeView train = knownType ? h.trains[static_cast<size_t>(type - 1)] : TrainTypeView{};
    const int coins = v.coins;
    const int fuel = std::max(0, h.fuelPrice);
    const int loanRoom = kBankLimit - h.loan;
    auto coinsWord = [](int n) { return std::to_string(n) + (n == 1 ? " coin" : " coins"); };
    // A purchase the balance does not cover: the bank's loan for the fuel tops the balance up
    // to the fuel price, which is the one way the menus lend for the drive.
    // A press of the item's own buy button with too few coins brings up the not-enough dialog,
    // which offers that loan.
    auto shortOf = [&](const std::string& item, int price, const std::string& buyButton) {
        if (coins < fuel && fuel - coins <= loanRoom) {
            w.push_back({"BT_Borrow_From_Bank", "loan"});
            w.push_back({"BT_Fuel_Borrow_Video_Money", "open"});
            w.push_back({buyButton, "open"});
            return;
        }
        // The inventory has not worked out the drive's fuel yet: on to it first.
        if (fuel <= 0) return;
        noWay_ = "the balance of " + coinsWord(coins) + " does not pay for the " + item + " (" +
                 coinsWord(price) + ") and the bank lends no more (the loan is " + coinsWord(h.loan) +
                 " of at most " + coinsWord(kBankLimit) + ")";
    };

    // Until the inventory has opened once, a new player has neither coins nor a train: the way
    // there comes first.
    if (!h.firstRunDone) {
        if (knownType && !train.owned && coins >= trainPrice(type)) {
            w.push_back({"BT_Train_Buy_Claim", "train"});
            w.push_back({"BT_Train_Buy", "open"});
        }
    } else if (h.selectedLevel != target_) {
        // The route first: its card passes the choice to the screens after it. A card that is
        // not open (or not on this screen) sends the player back to the train shop, whose
        // opening opens the level cards, and on again.
        w.push_back({"levelSelect", "select"});
        if (!std::any_of(h.buttons.begin(), h.buttons.end(),
                         [&](const std::string& b) { return isLevelCard(b, target_); })) {
            // The route list shows the routes of every train type once asked to.
            if (!allRoutes_) w.push_back({"All_Route_Diaplay", "allRoutes"});
            if (backs_ >= kBackLimit) {
                noWay_ = "the card of level " + std::to_string(target_) + " stays locked";
                return w;
            }
            w.push_back({"BT_Back", "back"});
        }
    } else if (h.unlockedLevel < target_) {
        // The inventory does not start a level above the open ones; the train shop opens them all
        // when it comes up, so back to it and on again.
        if (backs_ >= kBackLimit) {
            noWay_ = "level " + std::to_string(target_) + " stays locked (open up to level " +
                     std::to_string(h.unlockedLevel) + ")";
            return w;
        }
        w.push_back({"BT_Back", "back"});
    } else if (!picked_ && std::any_of(h.buttons.begin(), h.buttons.end(),
                                       [&](const std::string& b) { return isLevelCard(b, target_); })) {
        // Selected from an earlier visit: its card is pressed again on the way, as a player does.
        w.push_back({"levelSelect", "select"});
    } else if (target_ >= 0 && target_ < static_cast<int>(h.entryPaid.size()) &&
               !h.entryPaid[static_cast<size_t>(target_)] && coins >= kEntryFee &&
               std::any_of(h.buttons.begin(), h.buttons.end(), [](const std::string& b) {
                   return b == "LVL_START_BT" || startsWith(b, "BT_LVL_Require_XP");
               })) {
        // The level's entry fee, once, through the route information: its PLAY asks for the fee
        // and paying goes on to the inventory.
        w.push_back({"BT_LVL_Require_XP_Claim", "entry fee"});
        w.push_back({"BT_LVL_Require_XP", "open"});
        w.push_back({"LVL_START_BT", "open"});
    } else if (knownType && !train.owned) {
        const int price = trainPrice(type);
        if (coins >= price) {
            w.push_back({"BT_Train_Buy_Claim", "train"});
            w.push_back({"BT_Train_Buy", "open"});
        } else if (price - coins <= loanRoom) {
            // The train's own loan: the buy button offers the difference when the balance is short.
            w.push_back({"BT_Borrow_From_Bank", "loan"});
            w.push_back({"BT_Train_Buy", "open"});
        } else {
            noWay_ = "train type " + std::to_string(type) + " costs " + coinsWord(price) +
                     "; the balance is " + coinsWord(coins) + " and the bank lends at most " +
                     coinsWord(loanRoom) + " more";
            return w;
        }
    } else if (!h.repaired) {
        if (coins >= h.repairPrice)
            w.push_back({"BT_BUY_Repair", "repair"});
        else
            shortOf("repair", h.repairPrice, "BT_BUY_Repair");
    } else if (!h.washed) {
        if (coins >= h.washPrice)
            w.push_back({"BT_BUY_Wash", "wash"});
        else
            shortOf("wash", h.washPrice, "BT_BUY_Wash");
    } else if (train.coaches < std::min(coachesWanted_, train.coachMax) && h.coachPrice >= 0 &&
               coins - h.coachPrice >= fuel) {
        // The coach panel sells coaches of the type its tile chose (train type 1 when the
        // inventory opens): the route's type is chosen on it first.
        if (coachPanel_ != type) {
            w.push_back({"BT_Coach_TrainIndex_Check_" + std::to_string(type), "coach panel"});
        } else {
            w.push_back({"BT_Coach_BUY", "coach"});
            w.push_back({"BT_Coach_BUY_Conform_Open", "open"});
        }
    } else if (coins < fuel) {
        shortOf("fuel", fuel, "BT_BUY_Fuel");
    } else {
        w.push_back({"BT_Final_Play", "fuel"});
        w.push_back({"BT_PLAY_CHECK", "open"});
    }
    // The way to the screen that sells it.
    w.push_back({"Next_BT", "open"});
    return w;
}

bool MenuPilot::press(const std::string& name, const std::string& purpose) {
    if (!(tap_ ? tap_(name) : input_->click(name))) return false;
    if (purpose == "back" && name.find("RouteMap") != std::string::npos) ++backs_;
    if (purpose == "allRoutes") allRoutes_ = true;
    if (purpose == "coach panel") coachPanel_ = lp::content::trainTypeForLevel(target_);
    lp::log::info("MENUS: " + name + " (" + purpose + ")");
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

bool MenuPilot::claimPress(const View& v, const std::string& name, const std::string& purpose,
                           const std::string& claim, int64_t minFrames, int64_t maxFrames) {
    if (!v.home.canPress(name) || !press(name, purpose)) return false;
    lastClaim_ = claim;
    awaitOn_ = true;
    await_ = Await{claim, v.coins, 0, minFrames, maxFrames};
    return true;
}

bool MenuPilot::awaiting(const View& v) {
    if (!awaitOn_) return false;
    ++await_.frames;
    const bool paid = v.coins != await_.coins;
    if (await_.frames < await_.minFrames || (!paid && await_.frames < await_.maxFrames)) return true;
    awaitOn_ = false;
    if (!paid)
        lp::log::warn("MENUS: the " + await_.claim + " paid nothing in " + std::to_string(await_.frames) +
                      " frames");
    return false;
}

bool MenuPilot::claimStep(const View& v) {
    const HomeView& h = v.home;
    // The first run's values replace the balance and the spins: nothing is claimed before them.
    if (!h.firstRunDone) return false;
    auto tap = [&](const std::string& name, const std::string& purpose) {
        return h.canPress(name) && press(name, purpose);
    };
    // The reward screens other than `keep` that are open are closed before another one opens.
    auto closeOthers = [&](const std::string& keep) {
        for (const char* c : {"BT_Close_DailyXP_Canvas", "CLOSE_BT", "BT_Close_Quests", "BT_Close_Wheel"})
            if (keep != c && tap(c, "close")) return true;
        return false;
    };
    // Opens a reward screen from the train shop's bottom row, going back towards the shop from
    // the screens after it.
    auto open = [&](const std::string& opener, const std::string& closer, int& opens) {
        if (opens >= kOpenLimit) return false;
        if (closeOthers(closer)) return true;
        if (h.canPress(opener)) {
            ++opens;
            return press(opener, "claims");
        }
        if (claimBacks_ >= kClaimBackLimit) return false;
        for (const std::string& b : h.buttons)
            if (startsWith(b, "BT_Back") && press(b, "claims")) {
                ++claimBacks_;
                return true;
            }
        // A dialog covers the way back (the route map's "claim your quest first").
        for (const std::string& b : h.buttons)
            if (isCloser(b) && press(b, "close")) {
                ++claimBacks_;
                return true;
            }
        return false;
    };

    if (h.daily.available) {
        const std::string day = h.daily.cycleDay > 0 ? ", day " + std::to_string(h.daily.cycleDay) : "";
        if (claimPress(v, "BT_RewardAccept", "daily reward", "daily reward (popup" + day + ")", 0,
                       kPopupWait))
            return true;
        if (claimPress(v, "CLIMB_BT", "daily reward", "daily reward (board" + day + ")", 0, kBoardWait))
            return true;
        if (open("BT_Open_Daily", "CLOSE_BT", dailyOpens_)) return true;
    }
    // A rank reached by the claims: its dialog comes up over the quest list.
    if (claimPress(v, "Rank_Claim_BT", "rank", "rank " + std::to_string(h.quests.rank + 1), kRankWaitMin,
                   kRankWaitMax))
        return true;
    if (h.quests.claimable > 0) {
        for (const std::string& b : h.buttons) {
            static const std::string head = "BT_Claim_Accept_";
            if (!startsWith(b, head) ||
                std::find(questsPressed_.begin(), questsPressed_.end(), b) != questsPressed_.end())
                continue;
            questsPressed_.push_back(b);
            if (claimPress(v, b, "quest", "quest " + b.substr(head.size()), kQuestWait, kQuestWait))
                return true;
        }
        // The list is up but shows none of them: on down the list a page at a time.
        if (h.canPress("BT_Close_Quests") && questPages_ < kQuestPageLimit &&
            h.canPress("BT_Scroll_PageDown")) {
            ++questPages_;
            return press("BT_Scroll_PageDown", "claims");
        }
        if (!h.canPress("BT_Close_Quests") && open("BT_Open_Quests", "BT_Close_Quests", questOpens_))
            return true;
    }
    if (h.wheel.spins > 0 && !h.wheel.spinning) {
        if (claimPress(v, "TurnButton", "wheel", "wheel spin", 0, kSpinWait)) return true;
        if (!h.canPress("BT_Close_Wheel") && open("BT_Open_Wheel", "BT_Close_Wheel", wheelOpens_))
            return true;
    }
    // Everything claimed (or left for the next visit): the reward screens are closed.
    for (const char* c : {"BT_Close_RankClaim_Can", "BT_Close_DailyXP_Canvas", "CLOSE_BT", "BT_Close_Quests",
                          "BT_Close_Wheel"})
        if (tap(c, "close")) return true;
    return false;
}

void MenuPilot::beforeFrame(const View& v) {
    if (!v.home.present || stuck()) return;
    if (v.home.buttons != lastButtons_) {
        lastButtons_ = v.home.buttons;
        samePresses_ = 0;
        idle_ = 0;
    }
    if (awaiting(v)) return;
    if (pause_ > 0) {
        --pause_;
        return;
    }
    if (claimStep(v)) {
        claimsDone_ = false;
        return;
    }
    claimsDone_ = true;
    if (claimsOnly_) return;
    if (samePresses_ >= kSamePressLimit) {
        why_ = "pressing " + lastButton_ + " again and again changes nothing";
        return;
    }
    noWay_.clear();
    const std::vector<Want> list = wants(v);
    if (!noWay_.empty()) {
        why_ = noWay_;
        return;
    }
    for (const Want& want : list) {
        if (want.purpose == "select") {
            for (const std::string& b : v.home.buttons)
                if (isLevelCard(b, target_) && press(b, "select")) {
                    picked_ = true;
                    return;
                }
            continue;
        }
        if (const std::string* b = find(v, want.button); b && press(*b, want.purpose)) return;
    }
    // Nothing of the plan is in reach: close what covers it.
    for (const std::string& b : v.home.buttons)
        if (isCloser(b) && press(b, "close")) return;
    if (idle_ == 0) {
        std::string all;
        for (const std::string& b : v.home.buttons)
            all += " " + b;
        lp::log::info("MENUS: nothing to press for level " + std::to_string(target_) + "; in reach:" + all);
    }
    if (++idle_ >= kIdleLimit)
        why_ = "nothing on the home screens leads on to level " + std::to_string(target_);
}

} // namespace lp::game
