// The menu player's claims on a small model of the home screens: the order it claims in, the
// screens it goes through, and that a claim's coins are in before the next press.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/GameView.h"
#include "game/MenuPilot.h"
#include "platform/Engine.h"
#include "platform/Input.h"

namespace {

using lp::game::MenuPilot;
using lp::game::View;

// The route map, the train shop with its row of reward screens, and the three screens.
struct Menus {
    std::string screen = "routes";
    bool firstRunDone = true;
    bool daily = true;
    std::set<int> quests{3, 7};
    int spins = 2;
    int spinFrames = 0; // frames until the turning wheel's prize is paid
    int coins = 1000;
    int64_t frame = 0;
    std::vector<std::pair<int64_t, std::string>> presses;

    View view() const {
        View v;
        v.coins = coins;
        lp::game::HomeView& h = v.home;
        h.present = true;
        h.firstRunDone = firstRunDone;
        h.daily.available = daily;
        h.daily.cycleDay = 2;
        h.quests.claimable = static_cast<int>(quests.size());
        h.wheel.spins = spins;
        // A press sets spinFrames to 480, so the wheel reads as turning down to 121. For the last
        // 120 frames it reads as stopped although its prize is not yet in.
        h.wheel.spinning = spinFrames > 120;
        if (screen == "routes") h.buttons = {"BT_Back_RouteMap", "levelSelect_0"};
        if (screen == "shop") h.buttons = {"BT_Open_Quests", "BT_Open_Daily", "BT_Open_Wheel", "Next_BT"};
        // The board has one button at a time, so it can't be closed until the daily reward is
        // taken.
        if (screen == "board") h.buttons = {daily ? "CLIMB_BT" : "CLOSE_BT"};
        if (screen == "quests") {
            h.buttons = {"BT_QUEST", "BT_RANK"};
            // A std::set iterates in ascending order, so quest 3 is listed before quest 7; the
            // expected order of presses relies on it.
            for (int q : quests)
                h.buttons.push_back("BT_Claim_Accept_" + std::to_string(q));
            h.buttons.push_back("BT_Close_Quests");
        }
        if (screen == "wheel") {
            // The button is back as soon as the wheel stops, 120 frames before the coins arrive,
            // so the model itself does not stop a pilot that presses too early.
            if (spins > 0 && !h.wheel.spinning) h.buttons.push_back("TurnButton");
            h.buttons.push_back("BT_Close_Wheel");
        }
        return v;
    }
    bool tap(const std::string& name) {
        // The buttons are worked out anew at the moment of the press. A name that the current
        // screen lacks is refused and leaves no entry in presses.
        const std::vector<std::string> reach = view().home.buttons;
        if (std::find(reach.begin(), reach.end(), name) == reach.end()) return false;
        presses.push_back({frame, name});
        // rfind with position 0 is a starts-with test, which takes in BT_Close_Quests and
        // BT_Close_Wheel. CLOSE_BT lacks that prefix and needs its own comparison.
        if (name == "BT_Back_RouteMap" || name.rfind("BT_Close", 0) == 0 || name == "CLOSE_BT")
            screen = "shop";
        if (name == "Next_BT") screen = "routes";
        if (name == "BT_Open_Daily") screen = "board";
        if (name == "BT_Open_Quests") screen = "quests";
        if (name == "BT_Open_Wheel") screen = "wheel";
        if (name == "CLIMB_BT") {
            daily = false;
            coins += 1000;
        }
        if (name.rfind("BT_Claim_Accept_", 0) == 0) {
            // The prefix is 16 characters long, so "BT_Claim_Accept_7" leaves "7". Once erased,
            // the quest loses its button, and a second claim of it is refused.
            quests.erase(std::stoi(name.substr(16)));
            coins += 300;
        }
        if (name == "TurnButton") {
            --spins;
            spinFrames = 480; // 6 s turning, paid 2 s after it stops
        }
        return true;
    }
    void step() {
        ++frame;
        // The prize is paid on the step that brings the count from 1 to 0. For a press at frame f
        // that is the 480th step, which ends with frame at f + 480.
        if (spinFrames > 0 && --spinFrames == 0) coins += 1200;
    }
};

TEST(MenuPilotClaimsTest, EachRewardIsClaimedOnceThroughItsScreenBeforeTheDrivePlan) {
    lp::Engine engine;
    lp::Input input(engine);
    Menus m;
    MenuPilot pilot(input, [&](const std::string& name) { return m.tap(name); });
    pilot.setTarget(0);
    std::vector<std::string> paidBy;
    // The limit of 3600 frames ends the loop if the pilot gets stuck; the two spins need 960 of
    // them. The empty() test must come first, as back() needs an element.
    for (int i = 0; i < 60 * 60 && (m.presses.empty() || m.presses.back().second != "Next_BT"); ++i) {
        const int before = m.coins;
        pilot.beforeFrame(m.view());
        m.step();
        // The claim's name is read in the frame its coins arrive, which for a spin is 480 frames
        // after the press, so it must still be the current one then.
        if (m.coins != before) paidBy.push_back(pilot.lastClaim());
    }
    std::vector<std::string> names;
    for (const auto& p : m.presses)
        names.push_back(p.second);
    EXPECT_EQ(names, (std::vector<std::string>{"BT_Back_RouteMap", "BT_Open_Daily", "CLIMB_BT", "CLOSE_BT",
                                               "BT_Open_Quests", "BT_Claim_Accept_3", "BT_Claim_Accept_7",
                                               "BT_Close_Quests", "BT_Open_Wheel", "TurnButton", "TurnButton",
                                               "BT_Close_Wheel", "Next_BT"}));
    EXPECT_EQ(paidBy, (std::vector<std::string>{"daily reward (board, day 2)", "quest 3", "quest 7",
                                                "wheel spin", "wheel spin"}));
    // The start, the daily reward, two quests at 300 and two spins at 1200 make 4600.
    EXPECT_EQ(m.coins, 1000 + 1000 + 600 + 2400);
    // Nothing is pressed while a spin's prize is still to come.
    for (size_t i = 0; i + 1 < m.presses.size(); ++i)
        if (m.presses[i].second == "TurnButton") {
            EXPECT_GE(m.presses[i + 1].first, m.presses[i].first + 480);
        }
}

TEST(MenuPilotClaimsTest, NothingIsClaimedBeforeTheFirstRunOrWhenNothingIsDue) {
    // There are two separate reasons to press nothing: with false the rewards are all due but the
    // first run is not done, with true it is done and nothing is due.
    for (const bool firstRunDone : {false, true}) {
        lp::Engine engine;
        lp::Input input(engine);
        Menus m;
        m.firstRunDone = firstRunDone;
        if (firstRunDone) {
            m.daily = false;
            m.quests.clear();
            m.spins = 0;
        }
        MenuPilot pilot(input, [&](const std::string& name) { return m.tap(name); });
        pilot.setTarget(0);
        pilot.setClaimsOnly(true);
        for (int i = 0; i < 120; ++i) {
            pilot.beforeFrame(m.view());
            m.step();
        }
        EXPECT_TRUE(pilot.claimsDone()) << firstRunDone;
        // The streamed message is evaluated only when the check fails, and then presses has a
        // first element, so front() is not called on an empty vector.
        EXPECT_TRUE(m.presses.empty()) << firstRunDone << " " << m.presses.front().second;
    }
}

} // namespace
