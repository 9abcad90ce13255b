// The built-in driver on the driving fixture (tests/fixtures/scenes/fixture_drive.json): what it
// reads of the track, whole drives it completes, and the faults it is told to make (no turn, no
// stop) ending the drive as a player's would.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "game/Autopilot.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Triggers.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "trackside/Signal_Missing.h"
#include "trackside/Wiper_On_Off.h"

namespace {

namespace fs = std::filesystem;
using lp::PlayerPrefs;
using lp::game::Autopilot;
using lp::game::AutopilotOptions;
using lp::game::TrackPlan;

const fs::path kFixture = fs::path(LP_TEST_FIXTURES) / "scenes" / "fixture_drive.json";

// Track distances along the fixture's list `path`: straight on z up to 120, a bend to x = 40 at
// z = 200, then straight on z.
const float kBend = std::sqrt(40.0f * 40.0f + 80.0f * 80.0f);
float alongPath(float z) {
    return z <= 120 ? z : 120 + kBend + (z - 200);
}

// A session on the fixture with train type 1 ready to drive.
struct FixtureDrive {
    std::unique_ptr<lp::app::GameSession> session;

    explicit FixtureDrive(int controlRating = 30, int brakeRating = 15) {
        lp::app::SessionOptions so;
        so.memoryProfile = true;
        so.sceneFiles.push_back(kFixture);
        std::string error;
        session = lp::app::makeSession(so, &error);
        EXPECT_TRUE(session) << error;
        PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 1);
        PlayerPrefs::SetInt(Keys::trainSpeed(1), 100);
        PlayerPrefs::SetInt(Keys::trainControl(1), controlRating);
        PlayerPrefs::SetInt(Keys::trainBrake(1), brakeRating);
        PlayerPrefs::SetInt(Keys::TOTAL_XP, 5000);
        PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, 1000);
        PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
        PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
        GameManager::resetAll();
        EXPECT_TRUE(session->engine.loadSceneNow("fixture_drive", &error)) << error;
    }
    ~FixtureDrive() {
        if (session) session->engine.quit();
    }

    lp::Engine& engine() { return session->engine; }

    // Drives until the drive is settled or `seconds` of game time have gone; `each` runs after
    // every frame. True when the drive was settled.
    template <class F> bool drive(Autopilot& pilot, double seconds, F each) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            pilot.beforeFrame();
            engine().step(1.0f / 60);
            each();
            if (GeneralFunctions::instance && GeneralFunctions::instance->driveSettled()) {
                pilot.beforeFrame(); // the driver sees how it ended
                return true;
            }
        }
        return false;
    }
    bool drive(Autopilot& pilot, double seconds) {
        return drive(pilot, seconds, [] {});
    }
};

TEST(AutopilotPlan, ReadsTheFixturesZonesAlongItsLine) {
    FixtureDrive f;
    TrackPlan plan = TrackPlan::of(f.engine());
    EXPECT_FALSE(plan.fromRouteInfo);
    EXPECT_EQ(plan.turnCode, "1R_Turn");

    ASSERT_EQ(plan.stops.size(), 2u);
    EXPECT_NEAR(plan.stops[0].centre, alongPath(320), 0.5f);
    EXPECT_NEAR(plan.stops[0].half, 20, 0.01f);
    EXPECT_EQ(plan.stops[0].station, "Station1");
    EXPECT_NEAR(plan.stops[1].centre, alongPath(460), 0.5f);

    ASSERT_EQ(plan.signs.size(), 2u);
    EXPECT_EQ(plan.signs[0].limit, 120);
    EXPECT_EQ(plan.signs[1].limit, 80);
    EXPECT_NEAR(plan.signs[1].centre, alongPath(250), 0.5f);

    // The two "FirstRight" zones make one window; the obstruction on the straight branch is not
    // by this line.
    ASSERT_EQ(plan.windows.size(), 1u);
    EXPECT_NEAR(plan.windows[0].open, 50, 0.01f);
    EXPECT_NEAR(plan.windows[0].close, 110, 0.01f);
    EXPECT_EQ(plan.windows[0].button, "RBtn");
    EXPECT_TRUE(plan.horn.empty());
    EXPECT_TRUE(plan.rain.empty());
    EXPECT_TRUE(plan.signals.empty());

    int seg = -1;
    EXPECT_NEAR(plan.distanceOf({40, 1, 330}, seg), alongPath(330), 0.01f);
    seg = -1;
    EXPECT_NEAR(plan.distanceOf({3, 0, 60}, seg), 60, 0.01f);
    EXPECT_NEAR(plan.distanceOf({3, 0, 71}, seg), 71, 0.01f) << "searching on from the last segment";
}

// What the driver reads of the game besides the figures: the turns of the route taken so far,
// the wiper and the opening panel.
TEST(AutopilotPlan, TheViewShowsTheTurnsTakenTheWiperAndTheOpeningPanel) {
    FixtureDrive f;
    lp::game::View v = lp::game::readView();
    EXPECT_EQ(v.drive.turnCode, "1R_Turn");
    EXPECT_EQ(v.drive.turns, 1);
    EXPECT_EQ(v.drive.turnsTaken, 0);
    EXPECT_FALSE(v.drive.wiperOn);

    lp::GameObject* panel = f.engine().createObject("OpeningPanel", f.engine().findIncludingInactive("HUD"));
    ASSERT_NE(panel, nullptr);
    GamePlayManager::instance->StartTutorial_Obj = panel;
    GameManager::isFirstRightTurn = true;
    Wiper_On_Off::wiper_start = 1;
    v = lp::game::readView();
    EXPECT_EQ(v.drive.turnsTaken, 1);
    EXPECT_TRUE(v.drive.wiperOn);
    EXPECT_EQ(v.drive.openingPanel, panel);
    // A turn of another side taken first does not count: the code's turns go in order.
    GameManager::isFirstRightTurn = false;
    GameManager::isFirstLeftTurn = true;
    EXPECT_EQ(lp::game::readView().drive.turnsTaken, 0);
    Wiper_On_Off::wiper_start = 0;
}

TEST(AutopilotRamp, DistanceOfTheLeversSpeedSteps) {
    // 3 → 0: speed 3 for 10 frames, 2 and 1 for 6 frames each, at 0.5 units per speed and second.
    EXPECT_NEAR(Autopilot::rampDistance(3, 0, 10, 6, 0.1f), (3 * 10 + 2 * 6 + 1 * 6) * 0.1f * 0.5f, 1e-4f);
    EXPECT_NEAR(Autopilot::rampDistance(0, 3, 10, 6, 0.1f), (0 * 10 + 1 * 6 + 2 * 6) * 0.1f * 0.5f, 1e-4f);
    EXPECT_EQ(Autopilot::rampDistance(40, 40, 10, 6, 0.1f), 0.0f);
    // The first step 0.15 s after the lever rests is 9 frames of 1/60 s; at 8 steps a second a
    // step is due every 7.5 frames and runs in the 8th.
    EXPECT_EQ(Autopilot::framesFor(0.15f, 1.0f / 60), 9);
    EXPECT_EQ(Autopilot::framesFor(1.0f / 8, 1.0f / 60), 8);
    EXPECT_EQ(Autopilot::framesFor(1.0f / 6, 1.0f / 60), 10);
}

TEST(AutopilotRamp, CruisesALittleUnderTheUpperLimit) {
    struct Case {
        int upper, lower, top, expected;
    } cases[] = {
        {50, 0, 100, 47}, {80, 0, 100, 76},  {120, 0, 100, 100},
        {20, 0, 100, 18}, {50, 40, 100, 47}, {50, 48, 100, 49}, // a narrow band: the middle of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::cruiseSpeed(c.upper, c.lower, c.top), c.expected)
            << c.upper << " " << c.lower << " " << c.top;
}

TEST(AutopilotDrive, CompletesTheFixtureWithinTheLimits) {
    FixtureDrive f;
    Autopilot pilot(f.engine(), *f.session->input);
    int topSpeed = 0;
    bool overLimit = false;
    bool movedBeforeGreen = false;
    ASSERT_TRUE(f.drive(pilot, 120, [&] {
        topSpeed = std::max(topSpeed, GameManager::speed);
        if (GameManager::speed > GameManager::speedLimit) overLimit = true;
        if (f.engine().time() < 5.0 && GameManager::speed > 0) movedBeforeGreen = true;
    })) << "the drive did not end";

    EXPECT_EQ(GameManager::msgDisplay, GamePlayManager::kTrainReachedSuccessfully);
    EXPECT_EQ(GameManager::failReason, "");
    EXPECT_EQ(GameManager::accuracy, 100);
    EXPECT_FALSE(overLimit);
    EXPECT_FALSE(movedBeforeGreen) << "set off before the signal";
    EXPECT_EQ(topSpeed, 100) << "the train's top speed under the 120 limit";
    EXPECT_TRUE(GameManager::isFirstRightTurn);

    const auto& st = pilot.status();
    EXPECT_EQ(st.stopsMade, 2);
    EXPECT_EQ(st.continues, 1);
    EXPECT_GE(st.turnsPressed, 1);
    EXPECT_EQ(st.brakeApplications, 0) << "the lever alone is enough for planned stops";
    // Stood near the middle of station 2's stopping point.
    EXPECT_NEAR(st.distance, alongPath(460), 8.0f);
    // The fuel back with the whole accuracy bonus.
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 5000 + 1500);
}

TEST(AutopilotDrive, SameDriveEveryTime) {
    auto run = [] {
        FixtureDrive f;
        Autopilot pilot(f.engine(), *f.session->input);
        EXPECT_TRUE(f.drive(pilot, 120));
        return std::make_pair(f.engine().frameCount(), pilot.status().distance);
    };
    auto a = run();
    auto b = run();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

TEST(AutopilotDrive, SlowControlStillStopsInsideTheStoppingPoints) {
    // One speed step a second takes a long way to stop from 100: the stops are planned early.
    FixtureDrive f(1, 5);
    Autopilot pilot(f.engine(), *f.session->input);
    ASSERT_TRUE(f.drive(pilot, 1200));
    EXPECT_EQ(GameManager::msgDisplay, GamePlayManager::kTrainReachedSuccessfully);
    EXPECT_EQ(pilot.status().stopsMade, 2);
}

TEST(AutopilotDrive, HoldsTheBrakeWhenTheLeverAloneWouldOverrun) {
    // Past station 1 the train is suddenly found at full speed close to station 2: the lever
    // cannot stop it in time, the brake pad is held and let go again.
    FixtureDrive f(6, 15);
    Autopilot pilot(f.engine(), *f.session->input);
    bool pushed = false;
    bool heldOnce = false;
    ASSERT_TRUE(f.drive(pilot, 120, [&] {
        if (!pushed && pilot.status().stopsMade == 1 && pilot.status().distance > alongPath(380)) {
            pushed = true;
            GameManager::speed = 90;
            GamePlayManager::instance->speedUpSlider->setValue(90);
        }
        heldOnce = heldOnce || pilot.status().braking;
    }));
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(heldOnce);
    EXPECT_GE(pilot.status().brakeApplications, 1);
    EXPECT_FALSE(pilot.status().braking) << "let go once the train stands";
    EXPECT_EQ(GameManager::msgDisplay, GamePlayManager::kTrainReachedSuccessfully);
    EXPECT_EQ(GameManager::failReason, "");
}

TEST(AutopilotDrive, ClosesTheFirstDrivesOpeningPanel) {
    FixtureDrive f;
    PlayerPrefs::SetInt(Keys::First_Tutorial, 0);
    PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 0);
    // The opening panel with its button, shown by the start signal of a first drive. Its button
    // does not close it: the driver drives on with it up.
    lp::Engine& e = f.engine();
    lp::GameObject* hud = e.findIncludingInactive("HUD");
    ASSERT_NE(hud, nullptr);
    lp::GameObject* panel = e.createObject("StartTutorial", hud);
    panel->addComponent<lp::RectTransform>()->size = {600, 400};
    lp::GameObject* ok = e.createObject("TutorialOk", panel);
    ok->addComponent<lp::RectTransform>()->size = {160, 60};
    ok->addComponent<lp::Button>()->onClick.push_back(
        lp::Binding{e.findIncludingInactive("AllScripts"), "TutorialEnd_To_Start_LEVEL", {}});
    panel->setActive(false);
    GamePlayManager::instance->StartTutorial_Obj = panel;

    Autopilot pilot(e, *f.session->input);
    bool shown = false;
    ASSERT_TRUE(f.drive(pilot, 120, [&] { shown = shown || panel->activeSelf(); }));
    EXPECT_TRUE(shown);
    EXPECT_GE(pilot.status().panelsClosed, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::First_Tutorial_START_TIME), 100) << "the panel's button was pressed";
    EXPECT_EQ(GameManager::failReason, "");
    EXPECT_EQ(GameManager::msgDisplay, GamePlayManager::kTrainReachedSuccessfully);
}

TEST(AutopilotDrive, WaitsAtARedSignalUntilItClears) {
    FixtureDrive f;
    lp::Engine& e = f.engine();
    // A signal before station 1 whose green lamp is off until the test switches it on.
    lp::GameObject* lamp = e.createObject("GreenLamp");
    lamp->setActive(false);
    lp::GameObject* zone = e.createObject("SignalZone");
    zone->transform().setPosition({40, 0, 280});
    zone->addComponent<lp::BoxCollider>()->size = {10, 10, 8};
    zone->addComponent<Signal_Missing>()->Green_Light = lamp;
    const float entry = alongPath(280) - 4;

    Autopilot pilot(e, *f.session->input);
    double stoodFor = 0;
    float nearest = 1e9f;
    ASSERT_TRUE(f.drive(pilot, 120, [&] {
        if (lamp->activeSelf()) return;
        nearest = std::min(nearest, entry - pilot.status().distance);
        if (GameManager::speed == 0 && pilot.status().distance > 200) stoodFor += 1.0 / 60;
        if (stoodFor > 3) lamp->setActive(true);
    }));
    ASSERT_EQ(pilot.plan().signals.size(), 1u);
    EXPECT_GT(stoodFor, 3) << "stood at the red signal";
    EXPECT_GT(nearest, 0) << "stayed clear of the signal while it was red";
    EXPECT_LT(nearest, 30) << "came up close to it";
    EXPECT_EQ(GameManager::failReason, "");
    EXPECT_EQ(GameManager::msgDisplay, GamePlayManager::kTrainReachedSuccessfully);
}

TEST(AutopilotDrive, FaultsItIsToldToMake) {
    struct Case {
        const char* name;
        AutopilotOptions options;
        const char* failReason;
    } cases[] = {
        {"no turn", {false, true}, "Train Crash"},
        {"no stop", {true, false}, "Station Missed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDrive f;
        Autopilot pilot(f.engine(), *f.session->input, c.options);
        ASSERT_TRUE(f.drive(pilot, 120));
        EXPECT_EQ(GameManager::failReason, c.failReason);
        EXPECT_NE(GameManager::msgDisplay, GamePlayManager::kTrainReachedSuccessfully);
        // The fuel comes back without a bonus.
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 5000 + 1000);
    }
}

} // namespace
