// The daily rewards and the free-reward waits of the home scene (content/scenes/HomeScene.json)
// through the headless runner, `locopilot run HomeScene --now ...`, run after run on one profile
// as a player comes back day after day. The game clock starts at --now and moves with the
// frames, so every run is repeatable; the checks read the trace and the stored progress.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "menus/Counter.h"
#include "platform/PrefStore.h"
#include "platform/Services.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct HomeRun {
    int status = -1;
    std::vector<json> frames;
    std::string log;
    const json& first() const { return frames.front(); }
    const json& last() const { return frames.back(); }
    // The last frame at or before time t (seconds).
    const json& at(double t) const {
        const json* best = &frames.front();
        for (const json& f : frames)
            if (f.at("t").get<double>() <= t + 1e-6) best = &f;
        return *best;
    }
};

// "2026-12-24T09:30:00" for a count of seconds since 1970.
std::string localText(long long unixSeconds) {
    const lp::LocalDateTime t = lp::Device::localTime(unixSeconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

class DailyRewardScenario : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("lp_daily_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
    }
    void TearDown() override { fs::remove_all(dir); }

    // One visit of the home scene at `now`, with these input lines.
    HomeRun run(const std::string& now, const std::vector<std::string>& input,
                const std::vector<std::string>& watches, double seconds) {
        const fs::path in = dir / "input.jsonl", trace = dir / "trace.jsonl", log = dir / "runner.log";
        {
            std::ofstream f(in);
            for (const auto& l : input)
                f << l << "\n";
        }
        std::string w;
        for (const auto& x : watches)
            w += (w.empty() ? "" : ",") + x;
        std::ostringstream cmd;
        cmd << '"' << LP_LOCOPILOT_EXE << "\" run HomeScene --now " << now << " --seconds " << seconds
            << " --profile \"" << (dir / "profile").string() << "\" --input \"" << in.string()
            << "\" --trace \"" << trace.string() << "\" --watch '" << w << "' 2>\"" << log.string() << '"';
        HomeRun r;
        const int status = std::system(cmd.str().c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream logIn(log);
        r.log.assign(std::istreambuf_iterator<char>(logIn), {});
        EXPECT_EQ(r.status, 0) << cmd.str() << "\n" << r.log;
        EXPECT_EQ(r.log.find("WARNING"), std::string::npos) << now << "\n" << r.log;
        std::ifstream tin(trace);
        for (std::string line; std::getline(tin, line);)
            if (!line.empty()) r.frames.push_back(json::parse(line));
        if (r.frames.empty()) {
            ADD_FAILURE() << "no trace\n" << r.log;
            r.frames.push_back(json::object({{"t", 0}}));
        }
        return r;
    }

    lp::PrefStore stored() { return lp::PrefStore(dir / "profile"); }
};

enum class Claim { Board, Popup, Nothing };

struct Visit {
    const char* now;
    Claim how;
    int gain;     // coins the visit brings
    int cycleDay; // "INC_VALUE" after it
    int ticks;    // "TICK_VAL" after it
};

// Claim on the board: close the popup, open the board (G), claim with Enter and a tap in the
// same frame (one payment). On the popup: Enter. Nothing due: the board opens and closes.
std::vector<std::string> inputFor(Claim how) {
    switch (how) {
    case Claim::Board:
        return {R"({"t": 0.05, "click": "BT_Close_DailyXP_Canvas"})", R"({"t": 0.15, "key": "G"})",
                R"({"t": 0.4, "key": "Return"})", R"({"t": 0.4, "click": "CLIMB_BT"})"};
    case Claim::Popup:
        return {R"({"t": 0.1, "key": "Return"})"};
    case Claim::Nothing:
        return {R"({"t": 0.15, "key": "G"})", R"({"t": 0.4, "key": "Return"})"};
    }
    return {};
}

TEST_F(DailyRewardScenario, TheSevenDayCycleAdvancesOnlyWithAClaimAndWraps) {
    const Visit visits[] = {
        {"2026-12-21T09:00:00", Claim::Board, 500, 2, 1},  // Monday, first visit: day 1
        {"2026-12-21T18:00:00", Claim::Nothing, 0, 2, 1},  // the same day again
        {"2026-12-22T08:00:00", Claim::Popup, 750, 3, 2},  // Tuesday on the popup: its own amount
        {"2026-12-25T12:00:00", Claim::Board, 1500, 4, 3}, // two days missed: neither reset nor skipped
        {"2027-01-01T12:00:00", Claim::Nothing, 0, 4, 3},  // a week later: the same weekday name
        {"2027-01-02T12:00:00", Claim::Board, 2000, 5, 4},
        {"2027-01-03T12:00:00", Claim::Popup, 1500, 6, 5},
        {"2027-01-04T12:00:00", Claim::Board, 3000, 7, 6},
        {"2027-01-05T12:00:00", Claim::Board, 3500, 1, 7}, // day 7, then the cycle starts again
        {"2027-01-06T12:00:00", Claim::Board, 500, 2, 1},
    };
    const std::vector<std::string> watch = {"pref:TOTAL_XP",         "pref:INC_VALUE",    "pref:TICK_VAL",
                                            "active:DailyXP_Canvas", "active:Day_Tick_7", "text:Day_TXT"};
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.now);
        HomeRun r = run(v.now, inputFor(v.how), watch, v.how == Claim::Popup ? 1.5 : 0.8);
        EXPECT_EQ(r.first()["active:DailyXP_Canvas"], v.how != Claim::Nothing); // offered exactly when due
        EXPECT_EQ(r.last()["pref:TOTAL_XP"].get<int>() - r.first()["pref:TOTAL_XP"].get<int>(), v.gain);
        EXPECT_EQ(r.last()["pref:INC_VALUE"], v.cycleDay);
        EXPECT_EQ(r.last()["pref:TICK_VAL"], v.ticks);
        if (v.cycleDay == 2 && v.ticks == 1 && std::string(v.now) > "2027") {
            // The finished cycle's ticks stayed up until day 1 was offered, then went.
            const json& offered = r.at(0.3);
            EXPECT_EQ(offered["pref:TICK_VAL"], 0);
            EXPECT_EQ(offered["active:Day_Tick_7"], false);
            EXPECT_EQ(offered["text:Day_TXT"], "DAY 1");
        }
    }
}

// The waits across restarts: each run quits (recording the closing time) and the next one, on
// the same profile with a later --now, takes the time away off both waits.
TEST_F(DailyRewardScenario, TheWaitsCountDownWhileTheGameIsClosed) {
    {
        lp::PrefStore p = stored();
        p.setInt(Keys::One_Time_SET, 1);
        p.setFloat(Keys::FREECOIN_ENABLE_TIME_2, 300); // a free-coins video just paid
        ASSERT_TRUE(p.flush());
    }
    const std::vector<std::string> watch = {"pref:FREECOIN_ENABLE_TIME", "pref:FREECOIN_ENABLE_TIME_2",
                                            "interactable:BT_FreeXP", "text:Spin_TIMER_TXT"};
    // The shop's free coins: +500 and the long wait.
    HomeRun a =
        run("2026-12-24T09:30:00",
            {R"({"t": 0.05, "click": "BT_Close_DailyXP_Canvas"})", R"({"t": 0.2, "click": "BT_FreeXP"})"},
            watch, 2);
    EXPECT_EQ(a.at(0.5)["interactable:BT_FreeXP"], false);
    EXPECT_EQ(a.at(0.5)["text:Spin_TIMER_TXT"], "FREE COINS IN 30:00");
    auto closing = [&] {
        long long t = 0;
        EXPECT_TRUE(Counter::decodeExitTime(stored().getString(Keys::EXIT_TIME), t));
        return t;
    };
    const float longA = a.last()["pref:FREECOIN_ENABLE_TIME"],
                shortA = a.last()["pref:FREECOIN_ENABLE_TIME_2"];
    EXPECT_GT(longA, 1796);
    EXPECT_LT(longA, 1800);

    // 200 s later.
    const long long closedA = closing();
    HomeRun b = run(localText(closedA + 200), {}, watch, 1.5);
    EXPECT_FLOAT_EQ(b.first()["pref:FREECOIN_ENABLE_TIME"], longA - 200);
    EXPECT_FLOAT_EQ(b.first()["pref:FREECOIN_ENABLE_TIME_2"], shortA - 200);
    EXPECT_FLOAT_EQ(b.last()["pref:FREECOIN_ENABLE_TIME"], longA - 201); // and they count on
    EXPECT_EQ(b.last()["interactable:BT_FreeXP"], false);

    // The clock set back a day: the waits stay as they were left, not a day longer.
    const float longB = b.last()["pref:FREECOIN_ENABLE_TIME"],
                shortB = b.last()["pref:FREECOIN_ENABLE_TIME_2"];
    HomeRun d = run(localText(closing() - 86400), {}, watch, 0.5);
    EXPECT_FLOAT_EQ(d.first()["pref:FREECOIN_ENABLE_TIME"], longB);
    EXPECT_FLOAT_EQ(d.first()["pref:FREECOIN_ENABLE_TIME_2"], shortB);

    // Back to two seconds before the long wait ends: the button comes back exactly at 0.
    const float longD = d.last()["pref:FREECOIN_ENABLE_TIME"];
    HomeRun c = run(localText(closing() + static_cast<long long>(longD) - 2), {}, watch, 4);
    EXPECT_FLOAT_EQ(c.first()["pref:FREECOIN_ENABLE_TIME"], 2);
    EXPECT_FLOAT_EQ(c.first()["pref:FREECOIN_ENABLE_TIME_2"], 0);
    bool reopened = false;
    for (size_t i = 1; i < c.frames.size(); ++i) {
        const float before = c.frames[i - 1]["pref:FREECOIN_ENABLE_TIME"];
        // Each frame's button follows the wait as the frame began.
        EXPECT_EQ(c.frames[i]["interactable:BT_FreeXP"], before <= 0) << c.frames[i].dump();
        EXPECT_GE(c.frames[i]["pref:FREECOIN_ENABLE_TIME"].get<float>(), 0);
        reopened = reopened || c.frames[i]["interactable:BT_FreeXP"] == true;
    }
    EXPECT_TRUE(reopened);
    EXPECT_EQ(c.last()["text:Spin_TIMER_TXT"], "");
}

// The inventory's video buttons, through the persistent video payer: each watched video pays
// once and starts its wait, which disables its button and shows the time left on it.
TEST_F(DailyRewardScenario, TheInventorysVideosPayOnceAndStartTheirWaits) {
    {
        lp::PrefStore p = stored();
        const int speed[] = {100, 140, 180, 220}, brake[] = {5, 8, 10, 15}, control[] = {6, 8, 10, 12},
                  coach[] = {2, 4, 5, 6};
        for (int n = 1; n <= 4; ++n) {
            p.setInt(Keys::trainSpeed(n), speed[n - 1]);
            p.setInt(Keys::trainBrake(n), brake[n - 1]);
            p.setInt(Keys::trainControl(n), control[n - 1]);
            p.setInt(Keys::trainCoach(n), coach[n - 1]);
            p.setInt(Keys::trainCoachMax(n), 8);
            p.setInt(Keys::trainBuy(n), n == 1 ? 1 : 0);
        }
        p.setInt(Keys::SELECTED_TRAIN, 1);
        p.setInt(Keys::TOTAL_XP, 10000);
        p.setInt(Keys::TOTAL_SPIN, 3);
        p.setInt(Keys::UnlockedLevel, 9);
        p.setInt(Keys::FIRST_TIME_INVENTORY, 100);
        p.setInt(Keys::FirstTime_Inventory_Demo, 100);
        ASSERT_TRUE(p.flush());
    }
    HomeRun r =
        run("2026-12-24T09:30:00",
            {R"({"t": 0.05, "click": "BT_Close_DailyXP_Canvas"})", R"({"t": 0.3, "click": "Next_BT"})",
             R"({"t": 0.6, "click": "levelSelect_Route_0"})", R"({"t": 0.9, "click": "Next_BT_RouteMap"})",
             R"({"t": 1.2, "click": "Video_To_FreeSpin"})", R"({"t": 1.5, "click": "Video_To_FreeSpin"})",
             R"({"t": 1.8, "click": "Video_To_FreeCoin"})", R"({"t": 2.1, "click": "Video_To_FreeCoin"})"},
            {"pref:TOTAL_SPIN", "pref:TOTAL_XP", "pref:FREECOIN_ENABLE_TIME", "pref:FREECOIN_ENABLE_TIME_2",
             "interactable:Video_To_FreeSpin", "interactable:Video_To_FreeCoin", "text:Spin_TIMER_TXT",
             "text:FreeCoin_TIMER_TXT"},
            2.5);
    const json& spun = r.at(1.4);
    EXPECT_EQ(spun["pref:TOTAL_SPIN"], 4);
    EXPECT_FLOAT_EQ(spun["pref:FREECOIN_ENABLE_TIME"], 1800);
    EXPECT_EQ(spun["interactable:Video_To_FreeSpin"], false);
    EXPECT_EQ(spun["text:Spin_TIMER_TXT"], "FREE SPIN IN 30:00");
    const json& end = r.last();
    EXPECT_EQ(end["pref:TOTAL_SPIN"], 4);   // the second press found the button disabled
    EXPECT_EQ(end["pref:TOTAL_XP"], 11000); // one free-coins video
    EXPECT_FLOAT_EQ(end["pref:FREECOIN_ENABLE_TIME_2"], 300);
    EXPECT_EQ(end["interactable:Video_To_FreeCoin"], false);
    EXPECT_EQ(end["text:FreeCoin_TIMER_TXT"], "FREE COINS IN 05:00");
}

TEST_F(DailyRewardScenario, ABadNowIsRefused) {
    for (const char* bad :
         {"yesterday", "2026-02-30T10:00:00", "2026-12-24 09:30:00", "2026-12-24T25:00:00"}) {
        const fs::path log = dir / "err.log";
        std::ostringstream cmd;
        cmd << '"' << LP_LOCOPILOT_EXE << "\" run HomeScene --frames 1 --profile \""
            << (dir / "profile").string() << "\" --now '" << bad << "' 2>\"" << log.string() << '"';
        const int status = std::system(cmd.str().c_str());
        std::ifstream in(log);
        const std::string err(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad << "\n" << err;
        EXPECT_NE(err.find("--now"), std::string::npos) << err;
    }
}

} // namespace
