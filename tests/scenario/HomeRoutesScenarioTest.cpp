// The route map and the pre-drive inventory on the real home scene (content/scenes/HomeScene.json)
// through the headless runner, `locopilot run HomeScene`, with the player's taps from
// tests/fixtures/inputs/home_*.jsonl: the shop's routes button, a route, the inventory and its
// buttons. Each run starts from a profile written here and the checks read the runner's trace.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "menus/Route_Select_Inventory.h"
#include "platform/PrefStore.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = LP_TEST_FIXTURES;

using Value = std::variant<int, std::string>;
using Prefs = std::map<std::string, Value>;

// A player past the first run: train type 1 owned with 2 coaches, repaired and washed, coins
// enough for every purchase of level 0 (its fuel is 2 × 15 × 121 = 3630 coins) and the first
// walkthrough done.
Prefs readyPlayer() {
    Prefs p = {{Keys::FIRST_TIME_INVENTORY, 100},
               {Keys::TOTAL_XP, 25000},
               {Keys::SELECTED_TRAIN, 1},
               {Keys::TRAIN_REPAIR, 1},
               {Keys::TRAIN_WASH, 1},
               {Keys::FirstTime_Inventory_Demo, 100},
               {Keys::LAST_VERSION_LEVEL_CHK, 100},
               {Keys::CURRENT_SELECTED_LEVEL, 0}};
    const int coaches[] = {2, 4, 5, 6};
    for (int n = 1; n <= 4; ++n) {
        p[Keys::trainBuy(n)] = n == 1 ? 1 : 0;
        p[Keys::trainCoach(n)] = coaches[n - 1];
        p[Keys::trainCoachMax(n)] = 8;
        p[Keys::trainSpeed(n)] = 100;
        p[Keys::trainBrake(n)] = 5;
        p[Keys::trainControl(n)] = 6;
    }
    return p;
}

constexpr int kLevel0Fuel = 3630;

struct Trace {
    std::vector<json> frames;
    std::string log;
    const json& last() const { return frames.back(); }
    // The first frame at or after time t (seconds).
    const json& at(double t) const {
        for (const json& f : frames)
            if (f.at("t").get<double>() >= t - 1e-6) return f;
        return frames.back();
    }
    // The first frame that satisfies pred, or nullptr.
    const json* first(const std::function<bool(const json&)>& pred) const {
        for (const json& f : frames)
            if (pred(f)) return &f;
        return nullptr;
    }
};

class HomeRoutesScenario : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("lp_home_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the home scene for `seconds` with the taps of inputs/INPUT.jsonl on a profile holding
    // `prefs`, tracing `watches` every frame.
    Trace run(const Prefs& prefs, const std::string& input, double seconds,
              const std::vector<std::string>& watches) {
        {
            lp::PrefStore store(dir / "profile");
            for (const auto& [key, value] : prefs) {
                if (const int* i = std::get_if<int>(&value))
                    store.setInt(key, *i);
                else
                    store.setString(key, std::get<std::string>(value));
            }
            EXPECT_TRUE(store.flush());
        }
        std::string list = "GameManager.levelNo";
        for (const auto& w : watches)
            list += "," + w;
        const fs::path trace = dir / "trace.jsonl";
        const fs::path log = dir / "runner.log";
        std::ostringstream cmd;
        cmd << "env -u LOCOPILOT_LOG \"" << LP_LOCOPILOT_EXE << "\" run HomeScene --seconds " << seconds
            << " --profile \"" << (dir / "profile").string() << "\" --input \""
            << (kFixtures / "inputs" / (input + ".jsonl")).string() << "\" --trace \"" << trace.string()
            << "\" --watch '" << list << "' 2>\"" << log.string() << '"';
        const int status = std::system(cmd.str().c_str());
        Trace t;
        std::ifstream logIn(log);
        t.log.assign(std::istreambuf_iterator<char>(logIn), {});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd.str() << "\n" << t.log;
        EXPECT_EQ(t.log.find("no active object"), std::string::npos) << "a tap found nothing:\n" << t.log;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) t.frames.push_back(json::parse(line));
        EXPECT_FALSE(t.frames.empty()) << t.log;
        if (t.frames.empty()) t.frames.push_back(json::object({{"t", 0}}));
        return t;
    }
};

// ---- The route screen ----

TEST_F(HomeRoutesScenario, RouteNamesAndLengthsComeFromTheRouteFiles) {
    Trace t =
        run(readyPlayer(), "home_inventory_open", 1.5,
            {"text:Satabdi_RouteName_TXT_0", "text:Satabdi_RouteKM_TXT_0", "text:Satabdi_RouteName_TXT_1",
             "text:Satabdi_RouteKM_TXT_1", "text:Duranto_RouteName_TXT_0", "text:Duranto_RouteKM_TXT_0",
             "text:Garibrath_RouteKM_TXT_2", "text:Rajdhani_RouteName_TXT_0", "text:Rajdhani_RouteKM_TXT_0",
             "text:Fuel_Buy_TXT", "text:Total_Star_TXT"});
    const json& f = t.last();
    // Levels 0 and 1 have route files: their first and last stations and their length.
    EXPECT_EQ(f["text:Satabdi_RouteName_TXT_0"], "CST - KASARA");
    EXPECT_EQ(f["text:Satabdi_RouteKM_TXT_0"], "121 km");
    EXPECT_EQ(f["text:Satabdi_RouteName_TXT_1"], "CHURCHGATE - ANDHERI");
    EXPECT_EQ(f["text:Satabdi_RouteKM_TXT_1"], "22 km");
    // The long-distance routes too (levels 3 and 8).
    EXPECT_EQ(f["text:Duranto_RouteName_TXT_0"], "Pune - Bhusaval");
    EXPECT_EQ(f["text:Duranto_RouteKM_TXT_0"], "497 km");
    EXPECT_EQ(f["text:Garibrath_RouteKM_TXT_2"], "1386 km");
    // Level 9 has no route file: the route screen's own entry.
    EXPECT_EQ(f["text:Rajdhani_RouteName_TXT_0"], "Chennai - Nagpur");
    EXPECT_EQ(f["text:Rajdhani_RouteKM_TXT_0"], "176 km");
    // The inventory prices the fuel by the route file's length: 2 coaches × 15 × 121 km.
    EXPECT_EQ(f["text:Fuel_Buy_TXT"], std::to_string(kLevel0Fuel));
    EXPECT_EQ(f["text:Total_Star_TXT"], "0/30");
}

// ---- The readiness check and what is missing ----

TEST_F(HomeRoutesScenario, WhatIsMissingNamesEveryMissingItemInOrder) {
    // Level 3 wants train type 2 (not owned); no coins, no repair, no wash.
    Prefs p = readyPlayer();
    p[Keys::TOTAL_XP] = 0;
    p[Keys::TRAIN_REPAIR] = 0;
    p[Keys::TRAIN_WASH] = 0;
    Trace t = run(p, "home_missing_everything", 2,
                  {"text:Inventory_Buy_required_TXT", "active:Inventory_Missing_Can",
                   "interactable:BT_PLAY_CHECK", "active:Engine_Buy_Obj", "active:Engine_Tick_Obj",
                   "active:Fuel_Buy_Obj", "active:Repair_Buy_Obj", "active:Wash_Buy_Obj"});
    const json& f = t.last();
    EXPECT_EQ(f["GameManager.levelNo"], 3);
    EXPECT_EQ(f["text:Inventory_Buy_required_TXT"], "please buy Fuel/Engine/Repair/Wash before proceed");
    EXPECT_EQ(f["active:Inventory_Missing_Can"], true);
    EXPECT_EQ(f["interactable:BT_PLAY_CHECK"], false);
    for (const char* mark :
         {"active:Engine_Buy_Obj", "active:Fuel_Buy_Obj", "active:Repair_Buy_Obj", "active:Wash_Buy_Obj"})
        EXPECT_EQ(f[mark], true) << mark;
    EXPECT_EQ(f["active:Engine_Tick_Obj"], false);
}

TEST_F(HomeRoutesScenario, OnlyTheWashMissingAndThenBought) {
    Prefs p = readyPlayer();
    p[Keys::TRAIN_WASH] = 0;
    Trace t = run(p, "home_missing_wash", 2.2,
                  {"text:Inventory_Buy_required_TXT", "interactable:BT_PLAY_CHECK", "active:Wash_Tick_Obj",
                   "active:Inventory_Check_BT_Obj", "pref:TOTAL_XP", "pref:TRAIN_WASH"});
    const json& before = t.at(1.7);
    EXPECT_EQ(before["text:Inventory_Buy_required_TXT"], "please buy Wash before proceed");
    EXPECT_EQ(before["interactable:BT_PLAY_CHECK"], false);
    EXPECT_EQ(before["active:Inventory_Check_BT_Obj"], true);
    // Washing costs 1000 and makes the train ready.
    const json& after = t.last();
    EXPECT_EQ(after["pref:TRAIN_WASH"], 1);
    EXPECT_EQ(after["pref:TOTAL_XP"], 25000 - 1000);
    EXPECT_EQ(after["active:Wash_Tick_Obj"], true);
    EXPECT_EQ(after["interactable:BT_PLAY_CHECK"], true);
    EXPECT_EQ(after["active:Inventory_Check_BT_Obj"], false);
}

TEST_F(HomeRoutesScenario, ARouteBeyondTheOpenCardsAsksForThePreviousRoute) {
    // The shop opens cards 0 to 9 at every start; level 10 stays closed.
    Trace t = run(readyPlayer(), "home_missing_locked", 2,
                  {"text:Inventory_Buy_required_TXT", "active:Inventory_Lock_Obj",
                   "interactable:BT_PLAY_CHECK", "pref:UnlockedLevel"});
    const json& f = t.last();
    EXPECT_EQ(f["pref:UnlockedLevel"], 9);
    EXPECT_EQ(f["GameManager.levelNo"], 10);
    EXPECT_EQ(f["text:Inventory_Buy_required_TXT"], "please complete the previous route.");
    EXPECT_EQ(f["active:Inventory_Lock_Obj"], true);
    EXPECT_EQ(f["interactable:BT_PLAY_CHECK"], false);
}

// ---- Loans ----

TEST_F(HomeRoutesScenario, ALoanUpToTheBankLimitIsGrantedAndOneCoinAboveIsRefused) {
    struct Case {
        int loanBefore;
        bool granted;
    };
    // 630 coins against a fuel price of 3630: the bank offers 3000.
    for (const Case c : {Case{100000 - 3000, true}, Case{100000 - 3000 + 1, false}}) {
        SCOPED_TRACE("loan before " + std::to_string(c.loanBefore));
        Prefs p = readyPlayer();
        p[Keys::TOTAL_XP] = kLevel0Fuel - 3000;
        p[Keys::Total_Borrow_Money] = c.loanBefore;
        Trace t = run(p, "home_fuel_loan", 2.2,
                      {"pref:TOTAL_XP", "pref:Total_Borrow_Money", "active:BankLimit_Over_Can",
                       "active:Bank_Or_Video_Can", "text:Borrow_Money_TXT", "active:Fuel_Tick_Obj"});
        const json& f = t.last();
        EXPECT_EQ(f["text:Borrow_Money_TXT"], "3000");
        EXPECT_EQ(f["active:Bank_Or_Video_Can"], true);
        if (c.granted) {
            EXPECT_EQ(f["pref:Total_Borrow_Money"], 100000);
            EXPECT_EQ(f["pref:TOTAL_XP"], kLevel0Fuel);
            EXPECT_EQ(f["active:BankLimit_Over_Can"], false);
            EXPECT_EQ(f["active:Fuel_Tick_Obj"], true);
        } else {
            EXPECT_EQ(f["pref:Total_Borrow_Money"], c.loanBefore);
            EXPECT_EQ(f["pref:TOTAL_XP"], kLevel0Fuel - 3000);
            EXPECT_EQ(f["active:BankLimit_Over_Can"], true);
        }
    }
}

// ---- Coaches ----

TEST_F(HomeRoutesScenario, ACoachAtTheLimitIsNotOffered) {
    Prefs p = readyPlayer();
    p[Keys::trainCoach(1)] = 8;
    Trace t = run(p, "home_coach", 1.9,
                  {"pref:TRAIN_1_COACH", "pref:TOTAL_XP", "text:Coach_Increase_TXT", "active:Coach_Buy_Obj",
                   "text:Coach_Next_Inc_TXT", "fill:Coach_Fill_Bar"});
    const json& f = t.last();
    // At 8 of 8 the panel offers no coach; nothing is paid.
    EXPECT_EQ(f["text:Coach_Increase_TXT"], "8/8");
    EXPECT_EQ(f["active:Coach_Buy_Obj"], false);
    EXPECT_EQ(f["text:Coach_Next_Inc_TXT"], "");
    EXPECT_EQ(f["fill:Coach_Fill_Bar"], 1.0);
    EXPECT_EQ(f["pref:TRAIN_1_COACH"], 8);
    EXPECT_EQ(f["pref:TOTAL_XP"], 25000);
}

TEST_F(HomeRoutesScenario, TheLastCoachBelowTheLimitIsSoldAndRaisesTheFuel) {
    Prefs p = readyPlayer();
    p[Keys::trainCoach(1)] = 7;
    Trace t = run(p, "home_coach_buy", 2.2,
                  {"pref:TRAIN_1_COACH", "pref:TOTAL_XP", "active:Coach_Conform_Can",
                   "text:Coach_Increase_TXT", "text:Fuel_Buy_TXT", "text:Passanger_TXT"});
    const json& f = t.last();
    EXPECT_EQ(f["pref:TRAIN_1_COACH"], 8);
    EXPECT_EQ(f["pref:TOTAL_XP"], 25000 - 7000);
    EXPECT_EQ(f["active:Coach_Conform_Can"], true); // the confirmation stays open
    EXPECT_EQ(f["text:Coach_Increase_TXT"], "8/8");
    EXPECT_EQ(f["text:Fuel_Buy_TXT"], std::to_string(8 * 15 * 121));
    EXPECT_EQ(f["text:Passanger_TXT"], "480");
}

// ---- Going to the drive ----

TEST_F(HomeRoutesScenario, PlayPaysTheFuelRecordsTheDriveAndLoads) {
    Trace t = run(readyPlayer(), "home_play", 2.2,
                  {"pref:TOTAL_XP", "pref:ROUTE_COMP_OR_NOT_CHK", "pref:LAST_FUEL_VALUE", "pref:TRAIN_WASH",
                   "pref:M_Pasengers", "active:Fuel_Dialog_Can", "active:continue_st"});
    const json* dialog = t.first([](const json& f) { return f.value("active:Fuel_Dialog_Can", false); });
    ASSERT_NE(dialog, nullptr) << t.log;
    EXPECT_EQ((*dialog)["active:continue_st"], false);
    const json* loading = t.first([](const json& f) { return f["scene"] == "Loading"; });
    ASSERT_NE(loading, nullptr) << t.log;
    EXPECT_EQ((*loading)["pref:TOTAL_XP"], 25000 - kLevel0Fuel);
    EXPECT_EQ((*loading)["pref:ROUTE_COMP_OR_NOT_CHK"], 1);
    EXPECT_EQ((*loading)["pref:LAST_FUEL_VALUE"], kLevel0Fuel);
    EXPECT_EQ((*loading)["pref:TRAIN_WASH"], 0);
    EXPECT_EQ((*loading)["pref:M_Pasengers"], 120);
}

TEST_F(HomeRoutesScenario, TheRouteInformationTakesTheEntryFeeOnceAndGoesOnToTheFuel) {
    // From the route map's ROUTE INFO: PLAY charges the entry fee when it is due and then opens
    // the inventory, whose PLAY pays the fuel. A drive reached this way never starts unpaid:
    // its end pays back "LAST_FUEL_VALUE", which must be this drive's fuel, not the price an
    // earlier drive left there.
    struct Case {
        const char* input;
        int entryPaid;
        int fee;
    };
    for (const Case c : {Case{"home_route_info_fee", 0, 100}, Case{"home_route_info_paid", 1, 0}}) {
        SCOPED_TRACE(c.input);
        fs::remove_all(dir / "profile"); // a new player each time: the first case's drive is pending
        fs::create_directories(dir / "profile");
        Prefs p = readyPlayer();
        p[Keys::LAST_FUEL_VALUE] = 1200;
        p[Keys::levelFreeEntry(0)] = c.entryPaid;
        Trace t = run(p, c.input, 2.5,
                      {"pref:TOTAL_XP", "pref:LAST_FUEL_VALUE", "pref:ROUTE_COMP_OR_NOT_CHK",
                       "pref:LEVEL_0_FREE_ENTRY", "active:RouteInfo_Can", "text:Route_KM_TXT",
                       "text:Level_From_To_Station", "text:totalStationDisplay", "active:InventoryScreen"});
        const json& info = t.at(1.0);
        EXPECT_EQ(info["active:RouteInfo_Can"], true);
        EXPECT_EQ(info["text:Route_KM_TXT"], "Length - 121 km");
        const json& inventory = t.at(1.7);
        EXPECT_EQ(inventory["scene"], "HomeScene");
        EXPECT_EQ(inventory["active:RouteInfo_Can"], false);
        EXPECT_EQ(inventory["active:InventoryScreen"], true);
        EXPECT_EQ(inventory["pref:TOTAL_XP"], 25000 - c.fee);
        EXPECT_EQ(inventory["pref:LEVEL_0_FREE_ENTRY"], 1);
        const json* loading = t.first([](const json& f) { return f["scene"] == "Loading"; });
        ASSERT_NE(loading, nullptr) << t.log;
        EXPECT_EQ((*loading)["pref:LAST_FUEL_VALUE"], kLevel0Fuel);
        EXPECT_EQ((*loading)["pref:ROUTE_COMP_OR_NOT_CHK"], 1);
        EXPECT_EQ((*loading)["pref:TOTAL_XP"], 25000 - c.fee - kLevel0Fuel);
    }
}

TEST_F(HomeRoutesScenario, ASavedStopOnAnotherRouteRedirectsThePlayButton) {
    Prefs p = readyPlayer();
    p[Keys::SAVE_LAST_STOP] = 3;
    p[Keys::SAVE_LAST_LVL_EXIT] = 1;
    Trace t = run(p, "home_saved_stop_elsewhere", 2.5,
                  {"active:Comp_Prev_Route_Info_Can", "active:Fuel_Dialog_Can", "active:continue_st",
                   "pref:CURRENT_SELECTED_LEVEL", "pref:TOTAL_XP", "active:SelectedLvl_Obj_Route_1"});
    // The first press switches to the saved route and starts nothing.
    const json& redirected = t.at(1.4);
    EXPECT_EQ(redirected["active:Comp_Prev_Route_Info_Can"], true);
    EXPECT_EQ(redirected["active:Fuel_Dialog_Can"], false);
    EXPECT_EQ(redirected["GameManager.levelNo"], 1);
    EXPECT_EQ(redirected["pref:CURRENT_SELECTED_LEVEL"], 1);
    EXPECT_EQ(redirected["active:SelectedLvl_Obj_Route_1"], true);
    // The second, on the saved route, offers the drive with the continue choice.
    const json& f = t.last();
    EXPECT_EQ(f["active:Fuel_Dialog_Can"], true);
    EXPECT_EQ(f["active:continue_st"], true);
    EXPECT_EQ(f["scene"], "HomeScene");
    EXPECT_EQ(f["pref:TOTAL_XP"], 25000);
}

TEST_F(HomeRoutesScenario, AnAbandonedDriveIsRefundedAsTheHomeSceneOpens) {
    Prefs p = readyPlayer();
    p[Keys::ROUTE_COMP_OR_NOT_CHK] = 1;
    p[Keys::LAST_FUEL_VALUE] = 1200;
    Trace t = run(p, "home_refund", 1.5,
                  {"pref:TOTAL_XP", "pref:ROUTE_COMP_OR_NOT_CHK", "active:ReturnFuel_Info_Can",
                   "active:InventoryScreen"});
    // Over the first screen, before any tap: the notice and the coins back.
    const json& f = t.at(0.1);
    EXPECT_EQ(f["pref:TOTAL_XP"], 25000 + 1200);
    EXPECT_EQ(f["pref:ROUTE_COMP_OR_NOT_CHK"], 0);
    EXPECT_EQ(f["active:ReturnFuel_Info_Can"], true);
    // Closed, and the inventory opened: nothing is refunded twice.
    const json& later = t.last();
    EXPECT_EQ(later["active:ReturnFuel_Info_Can"], false);
    EXPECT_EQ(later["active:InventoryScreen"], true);
    EXPECT_EQ(later["pref:TOTAL_XP"], 25000 + 1200);
}

TEST_F(HomeRoutesScenario, ADemoRunRefundsAPendingDriveAndPaysForNoFuel) {
    // A fuel price left by an earlier, finished drive is not paid again by the demo's end; a
    // pending drive's fuel comes back (as the home scene opens) and is not lost.
    struct Case {
        int pending;
        int balanceAfter;
    };
    for (const Case c : {Case{0, 25000}, Case{1, 25000 + 1200}}) {
        SCOPED_TRACE("pending " + std::to_string(c.pending));
        Prefs p = readyPlayer();
        p[Keys::ROUTE_COMP_OR_NOT_CHK] = c.pending;
        p[Keys::LAST_FUEL_VALUE] = 1200;
        Trace t = run(p, c.pending ? "home_demo_after_refund" : "home_demo", 1.5,
                      {"pref:TOTAL_XP", "pref:LAST_FUEL_VALUE", "pref:ROUTE_COMP_OR_NOT_CHK"});
        const json* loading = t.first([](const json& f) { return f["scene"] == "Loading"; });
        ASSERT_NE(loading, nullptr) << t.log;
        EXPECT_EQ((*loading)["GameManager.levelNo"], 0);
        EXPECT_EQ((*loading)["pref:LAST_FUEL_VALUE"], 0);
        EXPECT_EQ((*loading)["pref:ROUTE_COMP_OR_NOT_CHK"], 0);
        EXPECT_EQ((*loading)["pref:TOTAL_XP"], c.balanceAfter);
    }
}

// ---- The first inventory walkthrough ----

TEST_F(HomeRoutesScenario, TheFirstWalkthroughIsShownOnceAndRecorded) {
    Prefs p = readyPlayer();
    p[Keys::FirstTime_Inventory_Demo] = 0;
    p[Keys::ACCEPT_DAY] = Route_Select_Inventory::today(); // today's daily reward taken
    Trace t = run(p, "home_walkthrough", 2.5,
                  {"active:Inventory_Demo", "active:Inventory_Demo_Page_1", "active:Inventory_Demo_Page_3",
                   "pref:FirstTime_Inventory_Demo", "active:InventoryScreen"});
    const json& shown = t.at(0.8);
    EXPECT_EQ(shown["active:Inventory_Demo"], true);
    EXPECT_EQ(shown["active:Inventory_Demo_Page_1"], true);
    EXPECT_EQ(t.at(1.4)["active:Inventory_Demo_Page_3"], true);
    const json& done = t.at(1.7);
    EXPECT_EQ(done["active:Inventory_Demo"], false);
    EXPECT_EQ(done["pref:FirstTime_Inventory_Demo"], 100);
    // Opened again, the inventory shows no walkthrough.
    const json& again = t.last();
    EXPECT_EQ(again["active:InventoryScreen"], true);
    EXPECT_EQ(again["active:Inventory_Demo"], false);
}

// ---- Keys ----

TEST_F(HomeRoutesScenario, EnterGoesOnToTheDriveAndEscClosesTheFuelDialog) {
    // Enter: the shop's routes, the route map's inventory, PLAY; Esc closes the fuel dialog;
    // Enter opens it again and pays.
    Trace t = run(readyPlayer(), "home_keys", 2.5,
                  {"active:RouteMap", "active:InventoryScreen", "active:Fuel_Dialog_Can", "pref:TOTAL_XP"});
    EXPECT_EQ(t.at(0.5)["active:RouteMap"], true);
    EXPECT_EQ(t.at(0.8)["active:InventoryScreen"], true);
    EXPECT_EQ(t.at(1.1)["active:Fuel_Dialog_Can"], true);
    EXPECT_EQ(t.at(1.45)["active:Fuel_Dialog_Can"], false);
    EXPECT_EQ(t.at(1.7)["active:Fuel_Dialog_Can"], true);
    const json* loading = t.first([](const json& f) { return f["scene"] == "Loading"; });
    ASSERT_NE(loading, nullptr) << t.log;
    EXPECT_EQ((*loading)["pref:TOTAL_XP"], 25000 - kLevel0Fuel);
}

TEST_F(HomeRoutesScenario, KeysOpenTheRouteInformationPayTheEntryFeeAndGoOnToTheDrive) {
    Trace t = run(readyPlayer(), "home_keys_route_info", 2.7,
                  {"active:RouteInfo_Can", "active:LVL_Require_XP_Canvas", "active:InventoryScreen",
                   "active:Fuel_Dialog_Can", "pref:TOTAL_XP"});
    EXPECT_EQ(t.at(0.8)["active:RouteInfo_Can"], true);
    EXPECT_EQ(t.at(1.1)["active:RouteInfo_Can"], false); // Esc closes it
    EXPECT_EQ(t.at(1.4)["active:RouteInfo_Can"], true);
    EXPECT_EQ(t.at(1.7)["active:LVL_Require_XP_Canvas"], true);
    EXPECT_EQ(t.at(2.0)["active:InventoryScreen"], true);
    EXPECT_EQ(t.at(2.0)["pref:TOTAL_XP"], 25000 - 100);
    EXPECT_EQ(t.at(2.3)["active:Fuel_Dialog_Can"], true);
    const json* loading = t.first([](const json& f) { return f["scene"] == "Loading"; });
    ASSERT_NE(loading, nullptr) << t.log;
    EXPECT_EQ((*loading)["pref:TOTAL_XP"], 25000 - 100 - kLevel0Fuel);
}

TEST_F(HomeRoutesScenario, EscGoesBackFromTheInventoryToTheRoutes) {
    Trace t = run(readyPlayer(), "home_keys_back", 1.5,
                  {"active:RouteMap", "active:InventoryScreen", "active:ShopPanel", "active:Exit_Can"});
    EXPECT_EQ(t.at(0.8)["active:InventoryScreen"], true);
    const json& routes = t.at(1.1);
    EXPECT_EQ(routes["active:InventoryScreen"], false);
    EXPECT_EQ(routes["active:RouteMap"], true);
    // On the route map the back key has no screen of its own to close; it does not quit.
    const json& f = t.last();
    EXPECT_EQ(f["active:RouteMap"], true);
    EXPECT_EQ(f["active:Exit_Can"], false);
}

} // namespace
