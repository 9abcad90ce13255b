// The built-in driver on a built route with a distance schedule of limits, lower-limit zones
// and the HUD's turn lever: it keeps inside every band and takes the junction with the lever.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "drive/GeneralFunctions.h"
#include "game/Autopilot.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs one whole drive on a private copy of the content whose level 1 has been replaced. The frame
// loop latches what it sees into flags, and the checks come after shutdown, reading those flags,
// the GameManager statics and the pilot's status.
TEST(AutopilotBands, KeepsToTheScheduleAndLowerLimitsAndTurnsWithTheLever) {
    // The game's content with the test route as level 1 (CHURCHGATE to ANDHERI, one left turn).
    const fs::path root = fs::temp_directory_path() / ("lp_bands_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Two parents up from the fixtures directory is where content lies: from tests/fixtures that
    // is the directory holding tests. The copy keeps the rewritten level out of the source tree.
    fs::copy(fs::path(LP_TEST_FIXTURES).parent_path().parent_path() / "content", root,
             fs::copy_options::recursive);
    json route = json::parse(std::ifstream(fs::path(LP_TEST_FIXTURES) / "routes" / "good.json"));
    // A minimum of 20 occurs only in the band from km 5 to km 9, and 30 only in the zone from km
    // 11.5, so each value seen later identifies its source.
    route["schedule"] = json::parse(R"([{"km": 0, "min": 0, "max": 50}, {"km": 5, "min": 20, "max": 80},
                                        {"km": 9, "min": 0, "max": 50}])");
    route["minLimits"] = json::parse(R"([{"km": 11.5, "min": 30}, {"km": 13.0, "min": 0}])");
    // The temporary stream closes at the end of this statement, so the route is fully on disk
    // before the session loads it.
    std::ofstream(root / "routes" / "level1.json") << route.dump(1);

    lp::app::SessionOptions so;
    so.contentRoot = root;
    so.memoryProfile = true;
    std::string error;
    auto session = lp::app::makeSession(so, &error);
    ASSERT_TRUE(session) << error;
    lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
    lp::PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
    lp::PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 1000);
    lp::PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
    lp::PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
    GameManager::resetAll();
    GameManager::levelNo = 1;
    ASSERT_TRUE(session->engine.loadSceneNow("level1", &error)) << error;

    lp::game::Autopilot pilot(session->engine, *session->input);
    bool settled = false, sawSchedule = false, sawZone = false, outside = false;
    // At most 36000 frames of 1/60 s, ten minutes of game time, so a stuck drive ends the loop
    // with settled still false.
    for (int frame = 0; frame < 60 * 600 && !settled; ++frame) {
        pilot.beforeFrame();
        session->engine.step(1.0f / 60);
        sawSchedule = sawSchedule || GameManager::speedLimit_Min == 20;
        sawZone = sawZone || GameManager::speedLimit_Min == 30;
        // Standing still is exempt, and 5 below is tolerated: with a minimum of 20, speeds 1 to 14
        // count as outside and 15 does not.
        if (!GameManager::isGameOver && !GameManager::isTrainStop && GameManager::speedLimit_Min > 0 &&
            GameManager::speed > 0 && GameManager::speed < GameManager::speedLimit_Min - 5)
            outside = true;
        settled = GeneralFunctions::instance && GeneralFunctions::instance->driveSettled();
    }
    // Shutdown and removal precede the checks because a failed ASSERT returns at once and would
    // skip them.
    session->engine.quit();
    fs::remove_all(root);

    ASSERT_TRUE(settled) << "the drive did not end";
    EXPECT_EQ(GameManager::failReason, "");
    EXPECT_GE(GameManager::accuracy, 95);
    EXPECT_TRUE(sawSchedule) << "the schedule's band with its lower limit came into force";
    EXPECT_TRUE(sawZone) << "the lower-limit zone came into force";
    EXPECT_FALSE(outside) << "ran well under a lower limit";
    EXPECT_TRUE(GameManager::isFirstLeftTurn);
    EXPECT_GE(pilot.status().leverThrows, 1);
    EXPECT_EQ(pilot.status().turnsPressed, 0) << "the lever took the turn as its window opened";
}

} // namespace
