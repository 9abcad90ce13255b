// The train shop of the home scene (content/scenes/HomeScene.json) through the headless runner,
// `locopilot run HomeScene`, with the player's taps from tests/fixtures/inputs/shop_*.jsonl and
// home_back_key.jsonl. Each run gets a fresh profile folder holding a player's first-run values
// (train type 1 owned, 25000 coins unless the case says otherwise); the checks read the trace.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/PrefStore.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = LP_TEST_FIXTURES;

struct Trace {
    std::vector<json> frames;
    std::string log;
    // The last frame at or before time t (seconds): what the player saw then.
    const json& at(double t) const {
        const json* best = &frames.front();
        for (const json& f : frames)
            if (f.at("t").get<double>() <= t + 1e-6) best = &f;
        return *best;
    }
    const json& last() const { return frames.back(); }
};

class ShopScenario : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("lp_shop_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A player after the first visit of the inventory, with `coins` coins; `more` adds to it.
    void seed(int coins, const std::function<void(lp::PrefStore&)>& more = {}) {
        lp::PrefStore prefs(dir / "profile");
        const int speed[] = {100, 140, 180, 220}, brake[] = {5, 8, 10, 15}, control[] = {6, 8, 10, 12},
                  coach[] = {2, 4, 5, 6};
        for (int n = 1; n <= 4; ++n) {
            prefs.setInt(Keys::trainSpeed(n), speed[n - 1]);
            prefs.setInt(Keys::trainBrake(n), brake[n - 1]);
            prefs.setInt(Keys::trainControl(n), control[n - 1]);
            prefs.setInt(Keys::trainCoach(n), coach[n - 1]);
            prefs.setInt(Keys::trainCoachMax(n), 8);
            prefs.setInt(Keys::trainBuy(n), n == 1 ? 1 : 0);
        }
        prefs.setInt(Keys::SELECTED_TRAIN, 1);
        prefs.setInt(Keys::TOTAL_XP, coins);
        prefs.setInt(Keys::FIRST_TIME_INVENTORY, 100);
        if (more) more(prefs);
        ASSERT_TRUE(prefs.flush());
    }

    // The runs are on a Thursday, and the player has taken the day's reward already: no daily
    // popup lies over the shop.
    static constexpr const char* kNow = "2026-12-24T09:30:00";
    void takenTodaysReward() {
        lp::PrefStore prefs(dir / "profile");
        if (!prefs.getString(Keys::ACCEPT_DAY).empty()) return;
        prefs.setString(Keys::ACCEPT_DAY, "Thursday");
        ASSERT_TRUE(prefs.flush());
    }

    Trace run(const std::string& input, const std::vector<std::string>& watches, double seconds = 1.2) {
        std::string w;
        for (const auto& x : watches)
            w += (w.empty() ? "" : ",") + x;
        takenTodaysReward();
        const fs::path trace = dir / "trace.jsonl", log = dir / "runner.log";
        std::ostringstream cmd;
        cmd << '"' << LP_LOCOPILOT_EXE << "\" run HomeScene --now " << kNow << " --seconds " << seconds
            << " --profile \""
            << (dir / "profile").string() << "\" --input \"" << (kFixtures / "inputs" / (input + ".jsonl")).string()
            << "\" --trace \"" << trace.string() << "\" --watch '" << w << "' 2>\"" << log.string() << '"';
        const int status = std::system(cmd.str().c_str());
        Trace t;
        std::ifstream logIn(log);
        t.log.assign(std::istreambuf_iterator<char>(logIn), {});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd.str() << "\n" << t.log;
        // Every tap reached a button that was up and not covered.
        EXPECT_EQ(t.log.find("WARNING"), std::string::npos) << t.log;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) t.frames.push_back(json::parse(line));
        if (t.frames.empty()) {
            ADD_FAILURE() << "no trace\n" << t.log;
            t.frames.push_back(json::object({{"t", 0}}));
        }
        return t;
    }
};

// The lucky wheel by keys: F opens it, Enter spins, Esc closes it after the wheel stopped
// and before the prize fell due, without offering to leave; the prize is paid at the close.
TEST_F(ShopScenario, TheWheelOpensSpinsAndClosesByKeysAndAPrizeShownIsPaid) {
    seed(25000, [](lp::PrefStore& p) { p.setInt(Keys::TOTAL_SPIN, 3); });
    Trace t = run("wheel_keys", {"pref:TOTAL_XP", "pref:TOTAL_SPIN", "active:FortuneWheel", "active:Exit_Can",
                                 "text:CurrentCoinsText"},
                  7.3);
    EXPECT_EQ(t.at(0.3)["active:FortuneWheel"], true);
    EXPECT_EQ(t.at(0.5)["pref:TOTAL_SPIN"], 2);
    const json& stopped = t.at(6.9);
    const int prize = std::stoi(stopped["text:CurrentCoinsText"].get<std::string>());
    EXPECT_GE(prize, 300);
    EXPECT_EQ(stopped["pref:TOTAL_XP"], 25000) << "not yet due";
    const json& closed = t.last();
    EXPECT_EQ(closed["active:FortuneWheel"], false);
    EXPECT_EQ(closed["active:Exit_Can"], false);
    EXPECT_EQ(closed["pref:TOTAL_XP"], 25000 + prize);
}

TEST_F(ShopScenario, BuyingATrainTakesItsPriceAndOwnsIt) {
    seed(25000);
    Trace t = run("shop_buy_train", {"pref:TOTAL_XP", "pref:TRAIN_2_BUY", "pref:SELECTED_TRAIN", "active:Buy_Canvas",
                                     "active:Train_Lock_Obj", "text:Train_Buy_TXT", "text:Train_Name_TXT",
                                     "interactable:Next_BT", "interactable:BT_NEXT"});
    const json& browsing = t.at(0.35); // type 2 shown, not owned
    EXPECT_EQ(browsing["pref:SELECTED_TRAIN"], 2);
    EXPECT_EQ(browsing["text:Train_Buy_TXT"], "1500");
    EXPECT_EQ(browsing["text:Train_Name_TXT"], "Duronto");
    EXPECT_EQ(browsing["active:Train_Lock_Obj"], true);
    EXPECT_EQ(browsing["interactable:Next_BT"], false);
    const json& asked = t.at(0.55); // the confirmation is up; nothing paid yet
    EXPECT_EQ(asked["active:Buy_Canvas"], true);
    EXPECT_EQ(asked["pref:TOTAL_XP"], 25000);
    const json& done = t.last();
    EXPECT_EQ(done["pref:TOTAL_XP"], 23500);
    EXPECT_EQ(done["pref:TRAIN_2_BUY"], 1);
    EXPECT_EQ(done["active:Buy_Canvas"], false);
    EXPECT_EQ(done["active:Train_Lock_Obj"], false);
    EXPECT_EQ(done["interactable:Next_BT"], true);
}

// Seven presses of one rating's upgrade button, 0.1 s apart: six upgrades at the prices of the
// table, the sixth reaching the limit exactly; the seventh changes nothing.
struct UpgradeCase {
    const char* rating; // "Speed", "Brake", "Control"
    const char* key;    // "SPEED", ...
    int limit;          // stored limit (0: the shop's own)
    std::vector<int> ratings, prices;
    const char* limitText; // the total label at the end
};

void PrintTo(const UpgradeCase& c, std::ostream* os) {
    *os << c.rating;
}

class ShopUpgrades : public ShopScenario, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(ShopUpgrades, SixUpgradesReachTheLimitAtTheTablesPrices) {
    const UpgradeCase& c = GetParam();
    const std::string k = c.key;
    seed(25000, [&](lp::PrefStore& p) {
        if (c.limit) p.setInt("TRAIN_1_" + k + "_MAX", c.limit);
    });
    const std::string r = c.rating;
    std::string lower = r;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Trace t = run("shop_upgrade_" + lower,
                  {"pref:TOTAL_XP", "pref:TRAIN_1_" + k, "pref:TRAIN_1_" + k + "_SLOT", "text:Price_" + r,
                   "active:Price_" + r, "active:TXT_" + k + "_INCREASE", "text:TXT_" + k + "_INCREASE",
                   "text:TXT_TOTAL_" + k, "fill:Fill_" + r, "active:NotEnough_XP_can"});
    int coins = 25000;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("upgrade " + std::to_string(i + 1));
        const json& before = t.at(0.15 + 0.1 * i);
        EXPECT_EQ(before["text:Price_" + r], std::to_string(c.prices[static_cast<size_t>(i)]));
        const int prev = i == 0 ? before["pref:TRAIN_1_" + k].get<int>() : c.ratings[static_cast<size_t>(i - 1)];
        EXPECT_EQ(before["text:TXT_" + k + "_INCREASE"], "+" + std::to_string(c.ratings[static_cast<size_t>(i)] - prev));
        const json& after = t.at(0.25 + 0.1 * i);
        coins -= c.prices[static_cast<size_t>(i)];
        EXPECT_EQ(after["pref:TOTAL_XP"], coins);
        EXPECT_EQ(after["pref:TRAIN_1_" + k], c.ratings[static_cast<size_t>(i)]);
        EXPECT_DOUBLE_EQ(after["pref:TRAIN_1_" + k + "_SLOT"].get<double>(), i + 1.0);
        EXPECT_NEAR(after["fill:Fill_" + r].get<double>(), (i + 1) / 6.0, 1e-6);
    }
    const json& end = t.last();
    EXPECT_EQ(end["pref:TOTAL_XP"], coins); // the seventh press paid nothing
    EXPECT_EQ(end["pref:TRAIN_1_" + k], c.ratings.back());
    EXPECT_EQ(end["text:Price_" + r], "");
    EXPECT_EQ(end["active:Price_" + r], false);
    EXPECT_EQ(end["active:TXT_" + k + "_INCREASE"], false);
    EXPECT_EQ(end["text:TXT_TOTAL_" + k], c.limitText);
    EXPECT_EQ(end["active:NotEnough_XP_can"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Ratings, ShopUpgrades,
    ::testing::Values(
        // A limit that does not divide evenly: 65 ÷ 6 = 10, then 55 ÷ 5 = 11, ...
        UpgradeCase{"Speed", "SPEED", 165, {110, 121, 132, 143, 154, 165}, {250, 465, 680, 895, 1110, 1325}, "165/165"},
        // The shop's own limits: brake 5 → 11 and control 6 → 12 a second.
        UpgradeCase{"Brake", "BRAKE", 0, {6, 7, 8, 9, 10, 11}, {230, 517, 804, 1091, 1378, 1665}, "11/11"},
        UpgradeCase{"Control", "CONTROL", 0, {7, 8, 9, 10, 11, 12}, {220, 470, 720, 970, 1220, 1470},
                    "12/12 Per Sec."}),
    [](const ::testing::TestParamInfo<UpgradeCase>& i) { return std::string(i.param.rating); });

TEST_F(ShopScenario, WithTooFewCoinsNothingChangesAndTheNotEnoughDialogShows) {
    seed(200);
    Trace t = run("shop_not_enough", {"pref:TOTAL_XP", "pref:TRAIN_1_SPEED", "pref:TRAIN_1_SPEED_SLOT",
                                      "pref:TRAIN_2_BUY", "active:NotEnough_XP_can", "active:Buy_Canvas",
                                      "text:XP_TXT2"});
    const json& upgrade = t.at(0.35); // the speed upgrade costs 250
    EXPECT_EQ(upgrade["active:NotEnough_XP_can"], true);
    EXPECT_EQ(upgrade["text:XP_TXT2"], "200");
    EXPECT_EQ(t.at(0.55)["active:NotEnough_XP_can"], false);
    const json& end = t.last(); // train type 2 costs 1500
    EXPECT_EQ(end["active:NotEnough_XP_can"], true);
    EXPECT_EQ(end["active:Buy_Canvas"], false);
    EXPECT_EQ(end["pref:TOTAL_XP"], 200);
    EXPECT_EQ(end["pref:TRAIN_1_SPEED"], 100);
    EXPECT_EQ(end["pref:TRAIN_1_SPEED_SLOT"], nullptr); // never written
    EXPECT_EQ(end["pref:TRAIN_2_BUY"], 0);
}

TEST_F(ShopScenario, ExactlyTheUpgradePriceIsEnough) {
    seed(250);
    Trace t = run("shop_upgrade_speed", {"pref:TOTAL_XP", "pref:TRAIN_1_SPEED", "active:NotEnough_XP_can"}, 0.28);
    EXPECT_EQ(t.at(0.25)["pref:TOTAL_XP"], 0);
    EXPECT_EQ(t.at(0.25)["pref:TRAIN_1_SPEED"], 110);
    EXPECT_EQ(t.at(0.25)["active:NotEnough_XP_can"], false);
}

// The settings panel's switches show the saved settings as it opens and each press turns its
// setting over ("SoundOnOff" and "MusicOnOff" are 0 when on).
TEST_F(ShopScenario, SettingsSwitchesShowAndTurnOverTheSoundAndTheMusic) {
    struct Case {
        int sound, music;
        const char *soundShown, *musicShown, *soundAfter, *musicAfter;
    };
    for (const Case c : {Case{0, 0, "menu_switch_sound_on", "menu_switch_music_on", "menu_switch_sound_off",
                              "menu_switch_music_off"},
                         Case{1, 1, "menu_switch_sound_off", "menu_switch_music_off", "menu_switch_sound_on",
                              "menu_switch_music_on"}}) {
        SCOPED_TRACE("sound " + std::to_string(c.sound) + ", music " + std::to_string(c.music));
        seed(1000, [&](lp::PrefStore& p) {
            p.setInt(Keys::SoundOnOff, c.sound);
            p.setInt(Keys::MusicOnOff, c.music);
        });
        Trace t = run("shop_settings_switches",
                      {"sprite:soundOnOff", "sprite:musicOnOff", "pref:SoundOnOff", "pref:MusicOnOff",
                       "active:Setting_Canvas"});
        const json& opened = t.at(0.3);
        EXPECT_EQ(opened["active:Setting_Canvas"], true);
        EXPECT_EQ(opened["sprite:soundOnOff"], c.soundShown);
        EXPECT_EQ(opened["sprite:musicOnOff"], c.musicShown);
        const json& end = t.last();
        EXPECT_EQ(end["sprite:soundOnOff"], c.soundAfter);
        EXPECT_EQ(end["sprite:musicOnOff"], c.musicAfter);
        EXPECT_EQ(end["pref:SoundOnOff"], 1 - c.sound);
        EXPECT_EQ(end["pref:MusicOnOff"], 1 - c.music);
    }
}

// Back on the bare shop: the exit dialog twice, the rate dialog the third time; once rated, the
// exit dialog always. A dialog over the shop closes by the back key only once the first
// inventory walkthrough is done.
TEST_F(ShopScenario, BackKeyOffersExitThenRateAndClosesDialogsAfterTheWalkthrough) {
    for (int demo : {0, 100}) {
        SCOPED_TRACE("walkthrough " + std::to_string(demo));
        seed(25000, [&](lp::PrefStore& p) { p.setInt(Keys::FirstTime_Inventory_Demo, demo); });
        Trace t = run("home_back_key", {"pref:backclick", "pref:RATE_CLICK", "active:Exit_Can", "active:Rate_Can",
                                        "active:Setting_Canvas"},
                      2.0);
        EXPECT_EQ(t.at(0.1)["pref:backclick"], nullptr); // absent: reads 1
        EXPECT_EQ(t.at(0.3)["active:Exit_Can"], true);
        EXPECT_EQ(t.at(0.3)["pref:backclick"], 2);
        EXPECT_EQ(t.at(0.7)["active:Exit_Can"], true);
        EXPECT_EQ(t.at(0.7)["pref:backclick"], 3);
        EXPECT_EQ(t.at(1.1)["active:Rate_Can"], true);
        EXPECT_EQ(t.at(1.1)["active:Exit_Can"], false);
        EXPECT_EQ(t.at(1.1)["pref:backclick"], 1);
        EXPECT_EQ(t.at(1.3)["pref:RATE_CLICK"], 1);
        EXPECT_EQ(t.at(1.45)["active:Exit_Can"], true); // rated: the exit dialog again
        EXPECT_EQ(t.at(1.45)["pref:backclick"], 2);
        EXPECT_EQ(t.at(1.7)["active:Setting_Canvas"], true);
        EXPECT_EQ(t.last()["active:Setting_Canvas"], demo == 0);
        fs::remove_all(dir / "profile");
        fs::create_directories(dir / "profile");
    }
}

} // namespace

// The keyboard and the controller through the shared key table: the arrows browse the gallery,
// Enter confirms the dialog on top, closes the exit dialog and, on the bare shop, goes on.
TEST_F(ShopScenario, KeysBrowseConfirmAndCloseWithoutAPointer) {
    seed(25000);
    Trace t = run("shop_keys", {"pref:SELECTED_TRAIN", "pref:TRAIN_2_BUY", "pref:TOTAL_XP", "active:Buy_Canvas",
                                "active:Exit_Can", "active:ShopPanel"});
    EXPECT_EQ(t.at(0.25)["pref:SELECTED_TRAIN"], 2);
    EXPECT_EQ(t.at(0.35)["pref:SELECTED_TRAIN"], 3);
    EXPECT_EQ(t.at(0.45)["pref:SELECTED_TRAIN"], 2);
    EXPECT_EQ(t.at(0.55)["active:Buy_Canvas"], true);
    EXPECT_EQ(t.at(0.65)["active:Buy_Canvas"], false);
    EXPECT_EQ(t.at(0.65)["pref:TRAIN_2_BUY"], 1);
    EXPECT_EQ(t.at(0.65)["pref:TOTAL_XP"], 23500);
    EXPECT_EQ(t.at(0.75)["active:Exit_Can"], true);
    EXPECT_EQ(t.at(0.85)["active:Exit_Can"], false);
    EXPECT_EQ(t.at(0.85)["active:ShopPanel"], true);
    EXPECT_EQ(t.last()["active:ShopPanel"], false); // on to the routes
}
