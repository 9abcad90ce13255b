// Whole drives of the driving fixture (tests/fixtures/scenes/fixture_drive.json) through the
// headless runner, `locopilot run`, with the player's actions from tests/fixtures/inputs/.
// Each run gets a fresh profile folder holding a train ready to drive, and the checks read the
// trace the runner writes.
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

#include "platform/PrefStore.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = LP_TEST_FIXTURES;

const std::vector<std::string> kWatches = {
    "GameManager.speed",
    "GameManager.isGameOver",
    "GameManager.isGameCompleted",
    "GameManager.isTrainStop",
    "GameManager.failReason",
    "GameManager.accuracy",
    "pos:Train",
    "value:Lever",
    "pref:TOTAL_XP",
    "pref:SAVE_LAST_STOP",
    "text:ObservationLbl",
    "active:ContinuePanel",
    "active:FailurePanel",
    "active:CompletePanel",
    "text:Fail_Reason_TXT",
    "GameManager.msgDisplay",
    "active:MessageBanner",
};

// The trace of one run, a JSON object per frame.
struct Trace {
    std::vector<json> frames;
    std::string log; // what the runner wrote to its error stream

    // The first frame at or after time t (seconds).
    const json& at(double t) const {
        for (const json& f : frames)
            if (f.at("t").get<double>() >= t - 1e-6) return f;
        return frames.back();
    }
    const json& last() const { return frames.back(); }
    // The first frame in which `pred` holds, or nullptr.
    template <class P> const json* first(P pred) const {
        for (const json& f : frames)
            if (pred(f)) return &f;
        return nullptr;
    }
};

class DriveScenario : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("lp_scenario_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
        // A player with train type 1 bought, rated and fuelled for this drive.
        lp::PrefStore prefs(dir / "profile");
        prefs.setInt(Keys::SELECTED_TRAIN, 1);
        prefs.setInt("TRAIN_1_SPEED", 200);
        prefs.setInt("TRAIN_1_CONTROL", 30);
        prefs.setInt("TRAIN_1_BRAKE", 15);
        prefs.setInt(Keys::TOTAL_XP, 5000);
        prefs.setInt(Keys::LAST_FUEL_VALUE, 1000);
        prefs.setInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
        prefs.setInt(Keys::TRAIN_REPAIR, 1);
        prefs.setInt(Keys::First_Tutorial, 100); // not the very first drive: no opening tutorial
        prefs.setInt(Keys::First_Tutorial_START_TIME, 100);
        ASSERT_TRUE(prefs.flush());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the fixture for `seconds` with the actions of inputs/INPUT.jsonl.
    Trace drive(const std::string& input, double seconds) {
        std::string watches;
        for (const auto& w : kWatches)
            watches += (watches.empty() ? "" : ",") + w;
        const fs::path trace = dir / "trace.jsonl";
        const fs::path log = dir / "runner.log";
        std::ostringstream cmd;
        cmd << '"' << LP_LOCOPILOT_EXE << "\" run \""
            << (kFixtures / "scenes" / "fixture_drive.json").string() << "\" --seconds " << seconds
            << " --profile \"" << (dir / "profile").string() << "\" --input \""
            << (kFixtures / "inputs" / (input + ".jsonl")).string() << "\" --trace \"" << trace.string()
            << "\" --watch '" << watches << "' 2>\"" << log.string() << '"';
        int status = std::system(cmd.str().c_str());

        Trace t;
        std::ifstream logIn(log);
        t.log.assign(std::istreambuf_iterator<char>(logIn), {});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd.str() << "\n" << t.log;
        EXPECT_EQ(t.log.find("no active object"), std::string::npos) << "an input action found nothing:\n"
                                                                     << t.log;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) t.frames.push_back(json::parse(line));
        EXPECT_FALSE(t.frames.empty()) << t.log;
        if (t.frames.empty()) t.frames.push_back(json::object({{"t", 0}}));
        return t;
    }
};

double x(const json& f) {
    return f.at("pos:Train")[0].get<double>();
}
double z(const json& f) {
    return f.at("pos:Train")[2].get<double>();
}
int speed(const json& f) {
    return f.at("GameManager.speed").get<int>();
}

TEST_F(DriveScenario, LeverJunctionAndBrake) {
    Trace t = drive("junction_and_brake", 13);

    // The lever (moved to 60 at 1.5 s) raises the speed one step at a time up to the lever.
    EXPECT_EQ(speed(t.at(1.5)), 0);
    int previous = 0;
    for (double s = 1.6; s < 4.5; s += 0.1) {
        EXPECT_GE(speed(t.at(s)), previous) << "at " << s << " s";
        previous = speed(t.at(s));
    }
    EXPECT_EQ(speed(t.at(4.5)), 60);
    EXPECT_GT(z(t.at(4.5)), z(t.at(2.0)));

    // The right button inside the junction window takes the branch: past the fork the train
    // leaves the straight track (x = 0) for the right-hand one.
    EXPECT_DOUBLE_EQ(x(t.at(6.0)), 0.0) << "still before the fork";
    EXPECT_GT(x(t.at(8.0)), 10.0);

    // The emergency brake (held from 8 s to 11 s) takes the speed and the lever down to 0.
    // Its first step takes 15 off the speed and 20 off the lever at once; the next one 0.6 s later.
    EXPECT_LE(speed(t.at(8.3)), 45);
    EXPECT_EQ(t.at(8.3).at("value:Lever").get<double>(), 40.0);
    EXPECT_EQ(t.at(8.7).at("value:Lever").get<double>(), 20.0);
    EXPECT_EQ(speed(t.last()), 0);
    EXPECT_EQ(t.last().at("value:Lever").get<double>(), 0.0);
    const json& end = t.last();
    EXPECT_FALSE(end.at("GameManager.isGameOver").get<bool>());
    EXPECT_GT(x(end), 20.0) << "standing on the branch";
    EXPECT_EQ(end.at("pos:Train"), t.at(11.5).at("pos:Train")) << "standing still";
}

TEST_F(DriveScenario, CompletedDrive) {
    Trace t = drive("completed_drive", 26);

    // Station 1: stands in the stopping point, the drive is saved and the continue panel offered.
    const json* stop1 = t.first([](const json& f) { return f.at("GameManager.isTrainStop").get<bool>(); });
    ASSERT_NE(stop1, nullptr) << "never stood at station 1";
    EXPECT_EQ(speed(*stop1), 0);
    EXPECT_NEAR(z(*stop1), 320, 20) << "inside station 1's stopping point";
    const json& standing = t.at(16.5);
    EXPECT_EQ(standing.at("pref:SAVE_LAST_STOP"), 1);
    EXPECT_TRUE(standing.at("active:ContinuePanel").get<bool>());
    EXPECT_EQ(standing.at("text:ObservationLbl"), "Waiting for passengers");
    EXPECT_FALSE(standing.at("GameManager.isGameCompleted").get<bool>());

    // Continue (at 17 s): 2 s of waiting for passengers, then the drive goes on.
    EXPECT_EQ(t.at(18.5).at("text:ObservationLbl"), "Waiting for passengers");
    EXPECT_EQ(t.at(19.5).at("text:ObservationLbl"), "You can drive now");
    EXPECT_FALSE(t.at(19.5).at("GameManager.isTrainStop").get<bool>()) << "left station 1 after its stop";
    EXPECT_FALSE(t.at(19.5).at("GameManager.isGameOver").get<bool>());

    // The completion zone, then the stop at station 2 ends the drive with success.
    const json* complet =
        t.first([](const json& f) { return f.at("GameManager.isGameCompleted").get<bool>(); });
    ASSERT_NE(complet, nullptr);
    EXPECT_NEAR(z(*complet), 390, 8);

    const json& end = t.last();
    EXPECT_TRUE(end.at("GameManager.isGameOver").get<bool>());
    EXPECT_TRUE(end.at("GameManager.isGameCompleted").get<bool>());
    EXPECT_EQ(end.at("GameManager.failReason"), "");
    EXPECT_NEAR(z(end), 460, 20) << "inside station 2's stopping point";
    EXPECT_EQ(end.at("GameManager.accuracy"), 100);
    // Fuel 1000 back with the full accuracy bonus of 500.
    EXPECT_EQ(end.at("pref:TOTAL_XP"), 6500);
    EXPECT_EQ(end.at("pref:SAVE_LAST_STOP"), 0) << "a finished route leaves nothing to resume";
    // The final stop's message replaces the passengers' one; the banner closes at once for the
    // completion panel.
    EXPECT_EQ(end.at("GameManager.msgDisplay"), "Train Reached Successfully");
    EXPECT_FALSE(end.at("active:MessageBanner").get<bool>());
    EXPECT_TRUE(end.at("active:CompletePanel").get<bool>());
    EXPECT_FALSE(end.at("active:FailurePanel").get<bool>());
}

TEST_F(DriveScenario, MissedJunctionRunsIntoTheObstructionAndCrashes) {
    Trace t = drive("missed_junction", 12);

    const json* crash = t.first([](const json& f) { return f.at("GameManager.isGameOver").get<bool>(); });
    ASSERT_NE(crash, nullptr) << "no crash";
    EXPECT_EQ((*crash).at("GameManager.failReason"), "Train Crash");
    EXPECT_DOUBLE_EQ(x(*crash), 0.0) << "stayed on the straight track";
    EXPECT_NEAR(z(*crash), 212, 4) << "at the obstruction ending the straight track";

    const json& end = t.last();
    EXPECT_EQ(end.at("GameManager.failReason"), "Train Crash");
    EXPECT_EQ(end.at("pos:Train"), (*crash).at("pos:Train")) << "the train stopped at the crash";
    EXPECT_TRUE(end.at("active:FailurePanel").get<bool>()) << "failure panel after the explosion";
    EXPECT_EQ(end.at("text:Fail_Reason_TXT"), "Train Crash");
    EXPECT_EQ(end.at("pref:TOTAL_XP"), 6000) << "the fuel comes back without bonus";
}

TEST_F(DriveScenario, RollingThroughTheStoppingPointAtSpeedOneMissesTheStation) {
    Trace t = drive("station_missed", 20);

    const json* fail = t.first([](const json& f) { return f.at("GameManager.isGameOver").get<bool>(); });
    ASSERT_NE(fail, nullptr) << "the drive did not fail";
    EXPECT_EQ((*fail).at("GameManager.failReason"), "Station Missed");
    EXPECT_EQ(speed(*fail), 1);
    EXPECT_GT(z(*fail), 340) << "failed on leaving the stopping point";
    // It never stood still inside it.
    EXPECT_EQ(t.first([](const json& f) { return f.at("GameManager.isTrainStop").get<bool>(); }), nullptr);

    const json& end = t.last();
    EXPECT_TRUE(end.at("active:FailurePanel").get<bool>());
    EXPECT_EQ(end.at("text:Fail_Reason_TXT"), "Station Missed");
    EXPECT_EQ(end.at("pref:SAVE_LAST_STOP"), 0);
    EXPECT_EQ(end.at("pref:TOTAL_XP"), 6000);
}

} // namespace
