// The drive controller: scene start (fresh and resumed), the speed lever turned into speed,
// the speed label colour, the drive timer and its text, the lever percentage.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ControllerTestScene.h"

using drive_test::ControllerScene;

namespace {

// One entry per change of GameManager::speed: the time it happened and the label then.
struct SpeedChange {
    double t;
    int speed;
    std::string label;
};

std::vector<SpeedChange> recordSpeed(ControllerScene& s, double seconds) {
    std::vector<SpeedChange> out;
    int last = GameManager::speed;
    const double end = s.engine.time() + seconds;
    while (s.engine.time() < end) {
        s.step();
        if (GameManager::speed != last) {
            out.push_back({s.engine.time(), GameManager::speed, s.speedLabel->text});
            last = GameManager::speed;
        }
    }
    return out;
}

} // namespace

// ---- Scene start --------------------------------------------------------------------------------

TEST(GamePlayManagerStart, FreshDriveResetsTheDriveAndShowsTheWaitingDisplay) {
    ControllerScene s({.beforeStart = [] {
        GameManager::isFirstLeftTurn = GameManager::isThridRightTurn = GameManager::isFourthLeftTurn = true;
        GameManager::isGameCompleted = true;
        GameManager::accuracy = 12;
        GameManager::speedLimit_Min = 30;
        GameManager::Lvl_XP = GameManager::Lvl_Acc_Earn = GameManager::Lvl_Horn_Earn = 5;
        GameManager::Lvl_Total_Earning = GameManager::Lvl_Wiper_Earn = 5;
        lp::PlayerPrefs::SetInt(Keys::FIRST_LT, 1);
        lp::PlayerPrefs::SetInt(Keys::THIRD_RT, 1);
        lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
        lp::PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 1);
    }});
    s.timerLabel->text = "99:99";
    s.step();

    EXPECT_EQ(GamePlayManager::instance, s.gpm);
    EXPECT_FALSE(s.continuePanel->activeSelf());
    EXPECT_FALSE(GameManager::isFirstLeftTurn || GameManager::isThridRightTurn ||
                 GameManager::isFourthLeftTurn);
    for (const char* key : {Keys::FIRST_RT, Keys::FIRST_LT, Keys::SECOND_RT, Keys::SECOND_LT, Keys::THIRD_RT,
                            Keys::THIRD_LT, Keys::FORTH_RT, Keys::FORTH_LT}) {
        EXPECT_TRUE(lp::PlayerPrefs::HasKey(key)) << key;
        EXPECT_EQ(lp::PlayerPrefs::GetInt(key, -1), 0) << key;
    }
    EXPECT_FALSE(GameManager::isGameCompleted);
    EXPECT_EQ(GameManager::accuracy, 100);
    EXPECT_EQ(GameManager::speedLimit_Min, 0);
    EXPECT_EQ(GameManager::Lvl_XP + GameManager::Lvl_Acc_Earn + GameManager::Lvl_Horn_Earn +
                  GameManager::Lvl_Total_Earning + GameManager::Lvl_Wiper_Earn,
              0);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::CROSSING_HORN), 0);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), 0);
    EXPECT_EQ(s.timerLabel->text, "00:00");
    EXPECT_EQ(s.gpm->aiIndex, 0);
    EXPECT_FLOAT_EQ(s.gpm->Accelerator_speed, 0.125f);

    // Waiting display: banner, overlay, red icon, station camera 0, driving cameras hidden.
    EXPECT_TRUE(s.bannerShows("Waiting for passengers"));
    EXPECT_TRUE(s.waiting->activeSelf());
    EXPECT_TRUE(s.iconShows("signal_red"));
    EXPECT_TRUE(s.station0->enabled());
    EXPECT_FALSE(s.station1->enabled());
    EXPECT_FALSE(s.drivingCameras->activeSelf());
    EXPECT_TRUE(s.gpm->isRoutineRunning("waitForGreenLight"));
    EXPECT_TRUE(s.gpm->isRoutineRunning("waitForOverSpeed"));
}

TEST(GamePlayManagerStart, ResumedDriveRestoresFlagsAccuracyCameraAndComputerTrain) {
    ControllerScene s({.beforeStart = [] {
        lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 1);
        lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_Accuracy, 87);
        lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_AI_TRAIN_RUN, 2);
        lp::PlayerPrefs::SetInt(Keys::FIRST_LT, 1);
        lp::PlayerPrefs::SetInt(Keys::FIRST_RT, 0);
        lp::PlayerPrefs::SetInt(Keys::SECOND_LT, 2); // anything but 1 counts as not taken
        lp::PlayerPrefs::SetInt(Keys::FORTH_LT, 1);
        GameManager::isFirstRightTurn = GameManager::isSecondLeftTurn = true;
    }});
    s.step();

    EXPECT_EQ(GameManager::accuracy, 87);
    EXPECT_TRUE(GameManager::isFirstLeftTurn);
    EXPECT_FALSE(GameManager::isFirstRightTurn);
    EXPECT_FALSE(GameManager::isSecondLeftTurn);
    EXPECT_TRUE(GameManager::isFourthLeftTurn);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::FIRST_LT), 1); // the keys are kept
    EXPECT_EQ(s.gpm->aiIndex, 2);
    // The saved station's camera shows, and the start index moves on past it.
    EXPECT_FALSE(s.station0->enabled());
    EXPECT_TRUE(s.station1->enabled());
    EXPECT_EQ(s.gpm->camindex, 2);
}

TEST(GamePlayManagerStart, ResumedDriveTimeShowsAndTheTimerContinuesFromIt) {
    ControllerScene s({.beforeStart = [] {
        lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 3);
        lp::PlayerPrefs::SetInt(Keys::LAST_SAVE_TIMER, 605);
    }});
    s.step();
    // The station placement restores the time after the controller's start.
    s.gpm->Last_Save_Timer_CALL();
    EXPECT_EQ(s.timerLabel->text, "10:05");
    EXPECT_EQ(s.gpm->secTimer, 605);
    EXPECT_EQ(s.gpm->minutes, 10);
    EXPECT_EQ(s.gpm->seconds, 5);
    EXPECT_TRUE(s.log.contains("TTTTT :605"));

    s.runUntil(5.0 + 2 + 0.1); // start signal at 5 s, then two seconds of drive time
    EXPECT_EQ(s.timerLabel->text, "10:07");
}

TEST(GamePlayManagerStart, AResumedDriveTimeAtTheEndsOfItsRangeNeitherWrapsNorStopsTheClock) {
    struct Case {
        int saved;
        int startsAt;
        const char* after;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    for (Case c : {Case{kMax, kMax, "35791394:07"}, Case{-60, 0, "00:02"}}) {
        SCOPED_TRACE(c.saved);
        ControllerScene s({.beforeStart = [&] {
            lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 3);
            lp::PlayerPrefs::SetInt(Keys::LAST_SAVE_TIMER, c.saved);
        }});
        s.step();
        s.gpm->Last_Save_Timer_CALL();
        EXPECT_EQ(s.gpm->secTimer, c.startsAt);
        s.runUntil(5.0 + 2 + 0.1);
        EXPECT_EQ(s.gpm->secTimer, c.startsAt == kMax ? kMax : 2);
        EXPECT_EQ(s.timerLabel->text, c.after);
        EXPECT_EQ(s.log.contains("\"LAST_SAVE_TIMER\" is damaged"), c.saved < 0);
    }
}

TEST(GamePlayManagerStart, SetFlagWaitsEightSecondsOfRealTime) {
    ControllerScene s;
    s.step();
    lp::Time::setTimeScale(0); // a paused drive still counts real time
    double start = s.engine.unscaledTime();
    while (s.engine.unscaledTime() - start < 7.9)
        s.step();
    EXPECT_FALSE(s.gpm->firstLoad);
    while (s.engine.unscaledTime() - start < 8.05)
        s.step();
    EXPECT_TRUE(s.gpm->firstLoad);
    lp::Time::setTimeScale(1);
}

// ---- Speed lever to speed -----------------------------------------------------------------------

TEST(GamePlayManagerLever, LeverToEightyClimbsOneStepPerControlInterval) {
    ControllerScene s; // control rating 8: one step every 0.125 s
    s.step();
    const double t0 = s.engine.time();
    s.lever->setValue(80);
    EXPECT_EQ(s.lever->maxValue, 120); // the lever's maximum is the train's top speed
    EXPECT_EQ(s.gpm->maxSpeed, 80);

    std::vector<SpeedChange> changes = recordSpeed(s, 11);
    ASSERT_EQ(changes.size(), 80u);
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].speed, static_cast<int>(i) + 1);
        EXPECT_EQ(changes[i].label, std::to_string(i + 1)); // every whole value shows on the way
    }
    EXPECT_NEAR(changes.front().t - t0, 0.15, 1.0 / 64);
    EXPECT_NEAR(changes.back().t - t0, 0.15 + 79 * 0.125, 2.0 / 64);
    EXPECT_EQ(GameManager::speed, 80);
    EXPECT_FALSE(s.gpm->IsInvoking("waitForSpeedLabelIncrease")); // the chain ends at the target
}

TEST(GamePlayManagerLever, ReversingMidwayNeitherLosesNorDoublesAStep) {
    ControllerScene s;
    s.step();
    s.lever->setValue(80);
    s.runUntil([] { return GameManager::speed == 10; }, 5);
    const double tReverse = s.engine.time();
    s.lever->setValue(4);

    std::vector<SpeedChange> changes = recordSpeed(s, 3);
    ASSERT_FALSE(changes.empty());
    // The next step comes 0.15 s after the lever moved and already goes down.
    EXPECT_EQ(changes.front().speed, 9);
    EXPECT_NEAR(changes.front().t - tReverse, 0.15, 1.0 / 64);
    int prev = 10;
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].speed, prev - 1) << "step " << i;
        prev = changes[i].speed;
        if (i > 0) {
            EXPECT_NEAR(changes[i].t - changes[i - 1].t, 0.125, 1e-6) << "step " << i;
        }
    }
    EXPECT_EQ(GameManager::speed, 4);
}

TEST(GamePlayManagerLever, ALeverThatKeepsMovingPostponesTheStep) {
    ControllerScene s;
    s.step();
    for (int v = 1; v <= 10; ++v) { // a new value every 0.0625 s, faster than 0.15 s
        s.lever->setValue(static_cast<float>(v * 5));
        s.step(4);
    }
    EXPECT_EQ(GameManager::speed, 0);
    s.runFor(0.16);
    EXPECT_EQ(GameManager::speed, 1);
}

TEST(GamePlayManagerLever, DriveEndStopsTheStepChainAndKeepsTheSpeed) {
    ControllerScene s;
    s.step();
    s.lever->setValue(80);
    s.runUntil([] { return GameManager::speed == 40; }, 10);
    GameManager::isGameOver = true;
    s.runFor(2);
    EXPECT_EQ(GameManager::speed, 40);
    EXPECT_EQ(s.speedLabel->text, "40");
    EXPECT_FALSE(s.gpm->IsInvoking("waitForSpeedLabelIncrease"));
}

TEST(GamePlayManagerLever, ControlRatingSetsTheStepIntervalAndADamagedOneTheFirstRunRating) {
    struct Case {
        int rating;
        float interval;
        bool damaged;
    };
    // Train type 1 starts with control 6.
    for (Case c : {Case{6, 1.0f / 6, false}, Case{12, 1.0f / 12, false}, Case{1, 1.0f, false},
                   Case{0, 1.0f / 6, true}, Case{-3, 1.0f / 6, true}, Case{1001, 1.0f / 6, true}}) {
        SCOPED_TRACE(c.rating);
        ControllerScene s({.controlRating = c.rating});
        s.step();
        EXPECT_FLOAT_EQ(s.gpm->Accelerator_speed, c.interval);
        EXPECT_EQ(s.log.contains("\"TRAIN_1_CONTROL\" is damaged"), c.damaged);
    }
}

// A top speed of 0 would leave the lever without travel and the train unable to move.
TEST(GamePlayManagerLever, ADamagedTopSpeedGivesTheLeverTheFirstRunTopSpeed) {
    // The scene's lever has travel; the saved rating it takes on its first move is 0.
    ControllerScene s(
        {.controlRating = 10, .beforeStart = [] { lp::PlayerPrefs::SetInt(Keys::trainSpeed(1), 0); }});
    s.step();
    s.lever->setValue(3);
    EXPECT_FLOAT_EQ(s.lever->maxValue, 100.0f); // train type 1's first top speed
    EXPECT_FLOAT_EQ(s.lever->value(), 3.0f);
    s.runFor(1.0);
    EXPECT_EQ(GameManager::speed, 3);
    EXPECT_TRUE(s.log.contains("\"TRAIN_1_SPEED\" is damaged"));
}

TEST(GamePlayManagerLever, LeverPercentOfItsMaximumEveryFrame) {
    ControllerScene s;
    s.step();
    s.lever->setValue(30);
    s.step();
    EXPECT_FLOAT_EQ(GamePlayManager::Train_Slider_Val, 25.0f); // 30 of 120
}

// ---- Speed label colour -------------------------------------------------------------------------

TEST(GamePlayManagerLabel, ColourWarnsOutsideTheLimits) {
    const lp::Color white{1, 1, 1, 1};
    const lp::Color warn{1, 0.1411f, 0, 1};
    struct Case {
        int speed, limitMin, limitMax;
        lp::Color colour;
    };
    const Case cases[] = {
        {51, 0, 50, warn},  {50, 0, 50, white},  {0, 0, 50, white},
        {19, 20, 80, warn}, {20, 20, 80, white}, {55, 60, 50, warn}, // crossed limits: always outside
    };
    ControllerScene s;
    s.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " in " << c.limitMin << ".." << c.limitMax);
        GameManager::speed = c.speed;
        GameManager::speedLimit_Min = c.limitMin;
        GameManager::speedLimit = c.limitMax;
        s.step(); // applied every frame
        EXPECT_EQ(s.speedLabel->color, c.colour);
    }
}

// Whatever changed the speed, the label shows it from the end of that frame on: the speed steps,
// the emergency brake (which leaves the lever's target equal to the speed, so no step follows),
// another script writing the speed, and a text the scene gave the label.
TEST(GamePlayManagerLabel, ShowsTheSpeedWhateverChangedIt) {
    struct Case {
        const char* name;
        std::function<void(ControllerScene&)> act;
        int speed; // where the speed ends
    };
    const Case cases[] = {
        {"lever to 12", [](ControllerScene& s) { s.lever->setValue(12); }, 12},
        {"emergency brake from 12",
         [](ControllerScene& s) {
             s.lever->setValue(12);
             ASSERT_TRUE(s.runUntil([] { return GameManager::speed == 12; }, 5));
             s.gf->buttonClicked("BreakClicked");
         },
         0},
        {"written by another script", [](ControllerScene&) { GameManager::speed = 37; }, 37},
        {"the scene's own text", [](ControllerScene&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerScene s({.withCommands = true});
        lp::PlayerPrefs::SetInt(Keys::trainBrake(1), 5);
        s.speedLabel->text = "88";
        s.step();
        c.act(s);
        int wrongFrames = 0;
        std::string firstWrong;
        for (int frame = 0; frame < 4 * 64; ++frame) {
            s.step();
            const bool right = s.speedLabel->text == std::to_string(GameManager::speed) &&
                               s.speedLabel->color == GamePlayManager::speedColour(
                                                          GameManager::speed, GameManager::speedLimit_Min,
                                                          GameManager::speedLimit);
            if (!right && wrongFrames++ == 0)
                firstWrong = "\"" + s.speedLabel->text + "\" at speed " + std::to_string(GameManager::speed);
        }
        EXPECT_EQ(wrongFrames, 0) << firstWrong;
        EXPECT_EQ(GameManager::speed, c.speed);
    }
}

// ---- Drive timer --------------------------------------------------------------------------------

TEST(GamePlayManagerTimer, TimeTextHasTwoDigitMinutesAndSecondsAtLeast) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (Case c : {Case{0, "00:00"}, Case{65, "01:05"}, Case{605, "10:05"}, Case{3599, "59:59"},
                   Case{6000, "100:00"}, Case{7500, "125:00"}})
        EXPECT_EQ(GamePlayManager::formatDriveTime(c.seconds), c.text) << c.seconds;
}

TEST(GamePlayManagerTimer, TimerCountsDriveSecondsIntoTheLabelAndTheQuestCounter) {
    ControllerScene s;
    s.step();
    s.runUntil(5.0 + 65 + 0.1);
    EXPECT_EQ(s.timerLabel->text, "01:05");
    EXPECT_EQ(s.gpm->secTimer, 65);
    EXPECT_EQ(GamePlayManager::Total_Time, 65);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::trainQuestTotalDriveSec(1)), 65);

    // Stopped by name, the display freezes; started again it continues.
    s.gpm->StopCoroutine("waitForStartTimer");
    s.runFor(10);
    EXPECT_EQ(s.timerLabel->text, "01:05");
    s.gpm->StartCoroutine("waitForStartTimer");
    s.runFor(1.01);
    EXPECT_EQ(s.timerLabel->text, "01:06");

    // The drive ends in the middle of a second: the clock stands still from then on.
    s.runFor(0.5);
    GameManager::isGameOver = true;
    s.runFor(3);
    EXPECT_EQ(s.gpm->secTimer, 66);
    EXPECT_EQ(s.timerLabel->text, "01:06");
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::trainQuestTotalDriveSec(1)), 66);
}

TEST(GamePlayManagerTimer, OnlyTrainTypesOneToFourCountDriveSeconds) {
    ControllerScene s;
    lp::PlayerPrefs::SetInt(Keys::SELECTED_TRAIN, 5);
    s.step();
    s.runUntil(5.0 + 3 + 0.1);
    EXPECT_EQ(s.gpm->secTimer, 3);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::trainQuestTotalDriveSec(n)), 0);
}
