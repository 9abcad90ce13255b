// `locopilot drive` end to end: whole drives of the levels from an empty profile with the built-in
// driver, the money they settle, the faults that end a drive, unfinished drives, input files and
// bad arguments. Each run gets its own profile folder.
#include <algorithm>
#include <cctype>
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

#include "content/Route.h"
#include "drive/LevelTable.h"
#include "platform/PrefStore.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = LP_TEST_FIXTURES;
const fs::path kContent = fs::path(LP_TEST_FIXTURES).parent_path().parent_path() / "content";
const std::string kFixtureScene = (kFixtures / "scenes" / "fixture_drive.json").string();

struct DriveRun {
    int exit = -1;
    std::string out, err;
    json result; // the --json line, when there was exactly one line of it
};

class DriveCommand : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        for (char& ch : name)
            if (ch == '/') ch = '_';
        dir = fs::temp_directory_path() / ("lp_drive_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path profile() const { return dir / "profile"; }

    // `env`: settings put before the command ("LOCOPILOT_LOG=info").
    DriveRun drive(const std::string& args, const std::string& env = "") {
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        std::string cmd = "env -u LOCOPILOT_LOG " + env + " \"" + std::string(LP_LOCOPILOT_EXE) +
                          "\" drive " + args + " >\"" + out.string() + "\" 2>\"" + err.string() + "\"";
        int status = std::system(cmd.c_str());
        DriveRun r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        auto slurp = [](const fs::path& p) {
            std::ifstream in(p);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        r.out = slurp(out);
        r.err = slurp(err);
        if (!r.out.empty() && r.out.find('\n') == r.out.size() - 1)
            r.result = json::parse(r.out, nullptr, false);
        return r;
    }
    DriveRun driveJson(const std::string& args) {
        DriveRun r = drive(args + " --json --profile \"" + profile().string() + "\"");
        EXPECT_TRUE(r.result.is_object()) << "expected one line of JSON, got:\n" << r.out << r.err;
        if (!r.result.is_object()) r.result = json::object();
        return r;
    }
    int pref(const std::string& key) {
        lp::PrefStore store(profile());
        return store.getInt(key);
    }
};

// What a settled drive pays: the fuel back, with half of it scaled by the accuracy on success,
// and the horn and wiper coins (no loan is outstanding in these profiles).
int expectedCoinsAfter(const json& r, bool completed) {
    const int fuel = r.at("fuel"), accuracy = r.at("accuracy");
    const int bonus = completed ? fuel * accuracy / 200 : 0;
    return r.at("coinsBefore").get<int>() - fuel + fuel + bonus + r.at("hornEarn").get<int>() +
           r.at("wiperEarn").get<int>();
}

bool haveRoute(int level) {
    return fs::is_regular_file(kContent / "routes" / ("level" + std::to_string(level) + ".json"));
}

// ---------------------------------------------------------------- the levels

class DriveLevel : public DriveCommand, public ::testing::WithParamInterface<int> {};

TEST_P(DriveLevel, CompletesFromAnEmptyProfile) {
    const int level = GetParam();
    if (!haveRoute(level)) GTEST_SKIP() << "no route file for level " << level << " yet";
    DriveRun run = driveJson("--level " + std::to_string(level) + " --autopilot");
    const json& r = run.result;
    ASSERT_EQ(run.exit, 0) << run.out << run.err;
    EXPECT_EQ(r.at("result"), "completed");
    EXPECT_TRUE(r.at("failReason").is_null());
    EXPECT_EQ(r.at("level"), level);
    const LevelDetails* row = LevelTable::find(level);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(r.at("from"), row->fromStationName);
    EXPECT_EQ(r.at("to"), row->toStationName);
    EXPECT_GE(r.at("accuracy").get<int>(), 95);
    // Every turn of the route's turn code, in order ("1L2R_TURN": "LR").
    std::ifstream routeFile(kContent / "routes" / ("level" + std::to_string(level) + ".json"));
    const std::string code = json::parse(routeFile).at("turnCode");
    std::string sides;
    for (size_t i = 1; i < code.size() && code[i - 1] != '_'; ++i)
        if ((code[i] == 'L' || code[i] == 'R') && std::isdigit(static_cast<unsigned char>(code[i - 1])))
            sides += code[i];
    EXPECT_EQ(r.at("turns"), sides);

    // The route file is clean, and the drive at the limits takes about the level's time.
    EXPECT_EQ(lp::content::validateRoute(kContent / "routes" / ("level" + std::to_string(level) + ".json")),
              std::vector<std::string>{});
    EXPECT_LE(r.at("driveSeconds").get<int>(), 2 * lp::content::targetSeconds(level));

    // The first-run balance, the fuel of the band's train as a new player has it (coaches × 15 ×
    // km: 2 coaches for levels 0 to 2, 4 for 3 to 5, 5 for 6 to 8), what the bank lends of it
    // beyond the balance, and the money of the level result, which pays the loan back out of
    // the bonus.
    const int firstRunCoaches[] = {2, 4, 5};
    EXPECT_EQ(r.at("coinsBefore"), 25000);
    EXPECT_GT(r.at("routeKm").get<int>(), 0);
    EXPECT_EQ(r.at("fuel"), firstRunCoaches[level / 3] * 15 * r.at("routeKm").get<int>());
    const int fuel = r.at("fuel");
    const int borrowed = std::max(0, fuel - 25000);
    EXPECT_EQ(r.at("borrowed"), borrowed);
    const int bonus = fuel * r.at("accuracy").get<int>() / 200;
    EXPECT_EQ(r.at("accEarn"), fuel + bonus);
    EXPECT_EQ(r.at("coinsAfter"), expectedCoinsAfter(r, true) + borrowed - std::min(borrowed, bonus));
    EXPECT_EQ(pref(Keys::Total_Borrow_Money), borrowed - std::min(borrowed, bonus));
    EXPECT_EQ(r.at("hornEarn").get<int>() % 200, 0);
    EXPECT_EQ(r.at("wiperEarn").get<int>() % 200, 0);
    // Every station after the departure one, the last included.
    EXPECT_EQ(r.at("stops"), row->totalStartion - 1);
    EXPECT_GT(r.at("driveSeconds").get<int>(), 0);
    // Every signal passed at green; the built-in driver stood at each until it cleared.
    EXPECT_EQ(r.at("signals"), row->totalSignal);
    if (row->totalSignal > 0)
        EXPECT_GT(r.at("signalWait").get<double>(), 1.0);
    else
        EXPECT_EQ(r.at("signalWait").get<double>(), 0.0);

    // The profile as the game leaves it after a completed drive.
    EXPECT_EQ(pref(Keys::TOTAL_XP), r.at("coinsAfter").get<int>());
    EXPECT_EQ(pref(Keys::LAST_FUEL_VALUE), fuel);
    EXPECT_EQ(pref(Keys::ROUTE_COMP_OR_NOT_CHK), 0);
    EXPECT_EQ(pref(Keys::SAVE_LAST_STOP), 0);
    EXPECT_EQ(pref(Keys::CURRENT_SELECTED_LEVEL), level);
    EXPECT_EQ(pref(Keys::FIRST_TIME_INVENTORY), 100);
}

INSTANTIATE_TEST_SUITE_P(Levels, DriveLevel, ::testing::Range(0, 9),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// ---------------------------------------------------------------- faults that end a drive

struct Fault {
    const char* name;
    const char* scene; // "" for the level's own scene
    int level;
    const char* option;
    const char* failReason;
};

class DriveFault : public DriveCommand, public ::testing::WithParamInterface<Fault> {};

TEST_P(DriveFault, EndsTheDriveWithItsReason) {
    const Fault& f = GetParam();
    std::string scene = *f.scene ? " --scene \"" + kFixtureScene + "\"" : std::string();
    if (!*f.scene && !haveRoute(f.level)) GTEST_SKIP() << "no route file for level " << f.level << " yet";
    DriveRun run = driveJson("--level " + std::to_string(f.level) + scene + " " + f.option);
    const json& r = run.result;
    EXPECT_EQ(run.exit, 1) << run.out << run.err;
    EXPECT_EQ(r.at("result"), "failed");
    EXPECT_EQ(r.at("failReason"), f.failReason);
    // The fuel comes back without a bonus; a failed drive needs a repair.
    EXPECT_EQ(r.at("accEarn"), r.at("fuel"));
    EXPECT_EQ(r.at("coinsAfter"), expectedCoinsAfter(r, false));
    EXPECT_EQ(pref(Keys::TRAIN_REPAIR), 0);
    EXPECT_EQ(pref(Keys::ROUTE_COMP_OR_NOT_CHK), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DriveFault,
    ::testing::Values(Fault{"fixture_no_turn", "fixture", 0, "--autopilot-skip-turns", "Train Crash"},
                      Fault{"fixture_no_stop", "fixture", 0, "--autopilot-skip-stops", "Station Missed"},
                      Fault{"level0_no_turn", "", 0, "--autopilot-skip-turns", "Train Crash"},
                      Fault{"level0_no_stop", "", 0, "--autopilot-skip-stops", "Station Missed"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- level 1's signal

// A drive of level 1 saved at DADAR, the stop before the signal, and a player who takes up
// from there with the lever at 50.
class LevelOneSignal : public DriveCommand {
  protected:
    void SetUp() override {
        DriveCommand::SetUp();
        if (!haveRoute(1)) GTEST_SKIP() << "no route file for level 1";
        DriveRun saved = driveJson("--level 1 --autopilot --seconds 95");
        ASSERT_EQ(saved.result.value("result", ""), "unfinished") << saved.out << saved.err;
        ASSERT_EQ(pref(Keys::SAVE_LAST_STOP), 3) << "saved at DADAR";
    }
    fs::path input(const std::string& name, const std::string& lines) {
        const fs::path f = dir / name;
        std::ofstream(f) << lines;
        return f;
    }
};

TEST_F(LevelOneSignal, APlayerWhoRunsTheRedSignalFailsAndGetsTheFuelBack) {
    const fs::path f = input("run_red.jsonl", "{\"t\": 6.0, \"slider\": \"Lever\", \"value\": 50}\n");
    DriveRun run = driveJson("--level 1 --input \"" + f.string() + "\" --seconds 60");
    const json& r = run.result;
    EXPECT_EQ(run.exit, 1) << run.out << run.err;
    EXPECT_EQ(r.at("result"), "failed");
    EXPECT_EQ(r.at("failReason"), "Signal Missed");
    EXPECT_EQ(r.at("signals"), 0);
    EXPECT_EQ(r.at("accEarn"), r.at("fuel")) << "the fuel comes back without a bonus";
    EXPECT_EQ(r.at("coinsAfter"), expectedCoinsAfter(r, false));
    EXPECT_EQ(pref(Keys::TOTAL_XP), r.at("coinsAfter").get<int>());
    EXPECT_EQ(pref(Keys::TRAIN_REPAIR), 0);
    EXPECT_EQ(pref(Keys::SAVE_LAST_STOP), 0);
}

// Standing short of the signal: the trace shows its red lamp go out and its green lamp come on
// in the same frame, once the computer train has passed, and the drive goes on.
TEST_F(LevelOneSignal, TheTraceShowsTheLampSwitchingWhileTheTrainStandsAtRed) {
    const fs::path f = input("stand.jsonl", "{\"t\": 6.0, \"slider\": \"Lever\", \"value\": 50}\n"
                                            "{\"t\": 21.0, \"slider\": \"Lever\", \"value\": 0}\n");
    const fs::path trace = dir / "trace.jsonl";
    const std::string cmd = "env -u LOCOPILOT_LOG \"" + std::string(LP_LOCOPILOT_EXE) + "\" run level1 --profile \"" +
                            profile().string() + "\" --input \"" + f.string() + "\" --seconds 45 --trace \"" +
                            trace.string() +
                            "\" --watch active:SignalRed1,active:SignalGreen1,GameManager.speed,GameManager.failReason"
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(trace);
    std::string line;
    int switches = 0;
    double switchedAt = -1;
    bool wasGreen = false;
    while (std::getline(in, line)) {
        const json t = json::parse(line);
        const bool red = t.at("active:SignalRed1"), green = t.at("active:SignalGreen1");
        EXPECT_NE(red, green) << "one lamp at a time, at t " << t.at("t");
        EXPECT_EQ(t.at("GameManager.failReason"), "");
        if (green && !wasGreen) {
            ++switches;
            switchedAt = t.at("t");
            EXPECT_EQ(t.at("GameManager.speed"), 0) << "the train stands at red when it clears";
        }
        wasGreen = green;
    }
    EXPECT_EQ(switches, 1);
    EXPECT_GT(switchedAt, 30.0) << "it clears only after the train has stood at red";
}

// ---------------------------------------------------------------- unfinished, input files, output

// The first drive's hints come once per installation: a second drive of the level on the same
// profile shows none (the built-in driver closes every panel it is shown).
TEST_F(DriveCommand, FirstDriveHintsShowOnceThenNever) {
    if (!haveRoute(0)) GTEST_SKIP() << "no route file for level 0";
    auto panelsClosed = [](const std::string& out) {
        const size_t at = out.find(" panels closed");
        size_t from = at;
        while (from > 0 && std::isdigit(static_cast<unsigned char>(out[from - 1])))
            --from;
        return at == std::string::npos ? -1 : std::stoi(out.substr(from, at - from));
    };
    const std::string args = "--level 0 --autopilot --profile \"" + profile().string() + "\"";
    DriveRun first = drive(args);
    ASSERT_EQ(first.exit, 0) << first.out << first.err;
    // The opening panel and the hints of level 0: braking, the junction, the horn and rain bonuses.
    EXPECT_EQ(panelsClosed(first.out), 5) << first.out;
    for (const char* k :
         {Keys::First_Tutorial_BREAK, Keys::First_Tutorial_TURN, Keys::First_Tutorial_TURN_NOTIFY,
          Keys::First_Tutorial_ACCU_BONUS, Keys::First_Tutorial_Rain_BONUS})
        EXPECT_EQ(pref(k), 100) << k;
    DriveRun second = drive(args);
    ASSERT_EQ(second.exit, 0) << second.out << second.err;
    EXPECT_EQ(panelsClosed(second.out), 0) << second.out;
}

TEST_F(DriveCommand, UnfinishedDriveIsRefundedByTheNextOne) {
    DriveRun run = driveJson("--level 0 --scene \"" + kFixtureScene + "\" --seconds 5");
    EXPECT_EQ(run.exit, 3) << run.out << run.err;
    EXPECT_EQ(run.result.at("result"), "unfinished");
    EXPECT_EQ(run.result.at("frames"), 300);
    EXPECT_EQ(run.result.at("coinsAfter"), 25000 - run.result.at("fuel").get<int>());
    EXPECT_EQ(pref(Keys::ROUTE_COMP_OR_NOT_CHK), 1) << "the drive is still pending";

    // The next start refunds the abandoned drive's fuel before paying again.
    DriveRun next = driveJson("--level 0 --scene \"" + kFixtureScene + "\"");
    EXPECT_EQ(next.exit, 0) << next.out << next.err;
    EXPECT_EQ(next.result.at("coinsBefore"), 25000);
    EXPECT_EQ(next.result.at("coinsAfter"), expectedCoinsAfter(next.result, true));
}

TEST_F(DriveCommand, SameDriveEveryTimeAndOneLineOfJson) {
    DriveRun a = driveJson("--level 0 --scene \"" + kFixtureScene + "\"");
    fs::remove_all(profile());
    DriveRun b = driveJson("--level 0 --scene \"" + kFixtureScene + "\"");
    EXPECT_EQ(a.out, b.out);
    // The keys in their order.
    const nlohmann::ordered_json line = nlohmann::ordered_json::parse(a.out);
    std::vector<std::string> keys;
    for (const auto& [k, v] : line.items())
        keys.push_back(k);
    const std::vector<std::string> expected = {
        "level",        "from",     "to",        "routeKm", "result",      "failReason", "accuracy",
        "driveSeconds", "stops",    "signals",   "signalWait", "fuel",     "coinsBefore", "borrowed", "coinsAfter",
        "accEarn",      "hornEarn", "wiperEarn", "turns",   "frames",      "saved"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(a.out.find('{'), 0u);
    EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 1);
}

TEST_F(DriveCommand, DrivesFromAnInputFile) {
    // The fixture's inputs are timed for a quick train with the first drive's tutorial done.
    {
        lp::PrefStore prefs(profile());
        prefs.setInt(Keys::FIRST_TIME_INVENTORY, 100);
        prefs.setInt(Keys::SELECTED_TRAIN, 1);
        prefs.setInt(Keys::trainSpeed(1), 200);
        prefs.setInt(Keys::trainControl(1), 30);
        prefs.setInt(Keys::trainBrake(1), 15);
        prefs.setInt(Keys::trainCoach(1), 2);
        prefs.setInt(Keys::TOTAL_XP, 5000);
        prefs.setInt(Keys::TRAIN_REPAIR, 1);
        prefs.setInt(Keys::First_Tutorial, 100);
        prefs.setInt(Keys::First_Tutorial_START_TIME, 100);
        ASSERT_TRUE(prefs.flush());
    }
    const std::string input = (kFixtures / "inputs" / "completed_drive.jsonl").string();
    DriveRun run = driveJson("--level 0 --scene \"" + kFixtureScene + "\" --input \"" + input + "\"");
    EXPECT_EQ(run.exit, 0) << run.out << run.err;
    EXPECT_EQ(run.result.at("result"), "completed");
    EXPECT_EQ(run.result.at("stops"), 2);
    EXPECT_EQ(run.result.at("coinsBefore"), 5000);
    EXPECT_EQ(run.result.at("fuel"), 2 * 15 * 7);
    EXPECT_EQ(run.result.at("coinsAfter"), expectedCoinsAfter(run.result, true));

    const std::string crash = (kFixtures / "inputs" / "missed_junction.jsonl").string();
    DriveRun failed = driveJson("--level 0 --scene \"" + kFixtureScene + "\" --input \"" + crash + "\"");
    EXPECT_EQ(failed.exit, 1);
    EXPECT_EQ(failed.result.at("failReason"), "Train Crash");
}

TEST_F(DriveCommand, HumanReadableSummaryWithoutJson) {
    DriveRun run =
        drive("--level 0 --scene \"" + kFixtureScene + "\" --profile \"" + profile().string() + "\"");
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_NE(run.out.find("completed"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "no live line when the output is not a terminal";
}

TEST_F(DriveCommand, ProgressThatCannotBeSavedIsSaid) {
    struct Case {
        const char* name;
        std::function<fs::path()> profile; // makes the profile folder
        bool saved;
    };
    const std::vector<Case> cases = {
        {"a folder at the backup",
         [&] {
             fs::create_directories(profile() / "prefs.json.bak" / "kept");
             return profile();
         },
         true},
        {"a profile below a file",
         [&] {
             std::ofstream(dir / "blocker") << "x";
             return dir / "blocker" / "profile";
         },
         false},
        {"no temporary file can be made",
         [&] {
             fs::create_directories(profile() / "prefs.json.tmp" / "kept");
             return profile();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path p = c.profile();
        const std::string args =
            "--level 0 --scene \"" + kFixtureScene + "\" --profile \"" + p.string() + "\"";
        DriveRun run = drive(args + " --json");
        ASSERT_TRUE(run.result.is_object()) << run.out << run.err;
        EXPECT_EQ(run.result.at("result"), "completed");
        EXPECT_EQ(run.result.at("saved"), c.saved);
        EXPECT_EQ(run.exit, c.saved ? 0 : 4) << run.err;
        if (c.saved) {
            lp::PrefStore store(p);
            EXPECT_EQ(store.getInt(Keys::TOTAL_XP), run.result.at("coinsAfter").get<int>());
        } else {
            EXPECT_NE(run.err.find("PREFS:"), std::string::npos) << run.err;
            DriveRun human = drive(args);
            EXPECT_EQ(human.exit, 4);
            EXPECT_NE(human.out.find("Progress could not be saved"), std::string::npos) << human.out;
        }
    }
}

TEST_F(DriveCommand, BadArgumentsExitTwo) {
    const std::string p = " --profile \"" + (dir / "p").string() + "\"";
    const char* cases[] = {
        "",                                // no level
        "--level",                         // no value
        "--level x",                       // not a number
        "--level 12",                      // no such level
        "--level -1",                      //
        "--level 0 --autopilot --input x", // two drivers
        "--level 0 --autopilot-skip-turns --input x",
        "--level 0 --seconds -1",       //
        "--level 0 --seconds soon",     //
        "--level 0 --seconds 2e17",     // frames beyond any count
        "--level 0 --seconds 1e309",    //
        "--level 4294967296",           // would wrap onto level 0
        "--level 99999999999999999999", //
        "--level 0 --frobnicate",       // unknown option
        "--level 0 stray",              // stray argument
        "--level 0 --input /no/such/file.jsonl",
        "--level 0 --scene no_such_scene", // a scene that does not load
        "--level 0 --scene /no/such/scene.json",
    };
    for (const char* c : cases) {
        DriveRun run = drive(std::string(c) + p);
        EXPECT_EQ(run.exit, 2) << "'" << c << "'\n" << run.out << run.err;
        EXPECT_FALSE(run.err.empty()) << c;
        // Said once, in the command's words.
        EXPECT_EQ(run.err.find("ERROR:"), std::string::npos) << c << "\n" << run.err;
    }
    // A run length beyond its range is refused before the drive is paid for, naming the option.
    {
        lp::PrefStore store(profile());
        store.setInt(Keys::TOTAL_XP, 25000);
        store.setInt(Keys::FIRST_TIME_INVENTORY, 100);
        store.endFrame();
        ASSERT_TRUE(store.flush());
    }
    DriveRun tooLong = drive("--level 0 --seconds 2e17 --profile \"" + profile().string() + "\"");
    EXPECT_EQ(tooLong.exit, 2);
    EXPECT_NE(tooLong.err.find("--seconds: expected a number of seconds from 0 to 1000000000, got '2e17'"),
              std::string::npos)
        << tooLong.err;
    EXPECT_EQ(pref(Keys::TOTAL_XP), 25000);
    EXPECT_EQ(pref(Keys::ROUTE_COMP_OR_NOT_CHK), 0);
    // A level without a driving scene says which levels have one.
    DriveRun nine = drive("--level 9" + p);
    EXPECT_NE(
        nine.err.find("locopilot drive: there is no driving scene for level 9 (levels with one: 0 to 8)"),
        std::string::npos)
        << nine.err;
    EXPECT_EQ(nine.err.find("level 9"), nine.err.rfind("level 9")) << nine.err;
    // Help is not an error.
    EXPECT_EQ(drive("--help").exit, 0);
}

TEST_F(DriveCommand, DrivesThatCannotStartChangeNothing) {
    struct Case {
        const char* name;
        int coins, loan, savedStop, savedLevel;
        const char* message;
    } cases[] = {
        {"coins short of the fuel, the bank's limit reached", 10, 100000, 0, 0,
         "and the bank lends no more"},
        {"a saved drive of another level", 25000, 0, 2, 1, "saved at a station"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(profile());
        {
            lp::PrefStore prefs(profile());
            prefs.setInt(Keys::FIRST_TIME_INVENTORY, 100);
            prefs.setInt(Keys::trainCoach(1), 2);
            prefs.setInt(Keys::TOTAL_XP, c.coins);
            prefs.setInt(Keys::Total_Borrow_Money, c.loan);
            prefs.setInt(Keys::SAVE_LAST_STOP, c.savedStop);
            prefs.setInt(Keys::SAVE_LAST_LVL_EXIT, c.savedLevel);
            ASSERT_TRUE(prefs.flush());
        }
        DriveRun run = drive("--level 0 --scene \"" + kFixtureScene + "\" --json --profile \"" +
                             profile().string() + "\"");
        EXPECT_EQ(run.exit, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(pref(Keys::TOTAL_XP), c.coins);
        EXPECT_EQ(pref(Keys::Total_Borrow_Money), c.loan);
        EXPECT_EQ(pref(Keys::ROUTE_COMP_OR_NOT_CHK), 0);
        EXPECT_EQ(pref(Keys::LAST_FUEL_VALUE), 0);
    }
}

TEST_F(DriveCommand, AnInputLineNamingAnObjectTheSceneLacksStopsTheDrive) {
    const std::string input = (kFixtures / "inputs" / "unknown_object.jsonl").string();
    DriveRun run = drive("--level 0 --scene \"" + kFixtureScene + "\" --json --input \"" + input +
                         "\" --profile \"" + profile().string() + "\"");
    EXPECT_EQ(run.exit, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(input + ":2: the scene 'fixture_drive' has no object named 'SpeedLever'"),
              std::string::npos)
        << run.err;
}

// Diagnostics (the log's info lines) are quiet unless asked for; warnings always show.
TEST_F(DriveCommand, DiagnosticsOnlyWhenAsked) {
    const std::string early = (kFixtures / "inputs" / "continue_too_early.jsonl").string();
    struct Case {
        const char* name;
        std::string env, args;
        int exit; // the input file's drive runs into the obstruction
        bool info, warning;
    };
    const Case cases[] = {
        {"level 0, by default", "", "--level 0 --autopilot", 0, false, false},
        {"level 0, --verbose", "", "--level 0 --autopilot --verbose", 0, true, false},
        {"level 0, LOCOPILOT_LOG=info", "LOCOPILOT_LOG=info", "--level 0 --autopilot", 0, true, false},
        {"a hidden button pressed", "",
         "--level 0 --scene \"" + kFixtureScene + "\" --input \"" + early + "\"", 1, false, true},
        {"warnings silenced", "LOCOPILOT_LOG=error",
         "--level 0 --scene \"" + kFixtureScene + "\" --input \"" + early + "\"", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(profile());
        DriveRun run = drive(c.args + " --profile \"" + profile().string() + "\"", c.env);
        EXPECT_EQ(run.exit, c.exit) << run.out << run.err;
        EXPECT_EQ(run.err.find("INFO: ") != std::string::npos, c.info) << run.err;
        EXPECT_EQ(run.err.find("WARNING: INPUT: " + early + ":1: no active object named 'ContinueBtn'") !=
                      std::string::npos,
                  c.warning)
            << run.err;
    }
}

} // namespace
