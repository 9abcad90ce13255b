// The lead-train follower: reach distance and pitch from the speed, the step per frame, the
// reach test, the facing, the running sound, game over, the end of the route, the branch
// selection's advance and hold, and the save point taken one second after creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/TrainScript.h"

using lp::Vec3;

namespace {

// A train object with a follower and its running sound, standing at the origin and facing +z.
struct FollowerScene {
    lp::Engine engine;
    lp::GameObject* train = nullptr;
    TrainScript* ts = nullptr;
    lp::AudioSource* sound = nullptr;

    explicit FollowerScene(const std::string& turns = "100") {
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        TrainScript::SavePoint = 0;
        lp::registerEngineTypes();
        lp::registerGameTypes();
        train = engine.createObject("Engine_New");
        sound = train->addComponent<lp::AudioSource>();
        sound->clip = "engine_run";
        sound->loop = true;
        ts = train->addComponent<TrainScript>();
        ts->trainSound = sound;
        ts->totalTurns = turns;
        ts->path = {{0, 0, 100}, {0, 0, 200}, {0, 0, 300}};
    }
    void step(float dt = 1.0f / 50, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.step(dt);
    }
    Vec3 pos() const { return train->transform().position(); }
};

} // namespace

TEST(TrainScriptTables, ReachDistanceAndPitchFollowTheSpeed) {
    struct Case {
        int speed;
        float reach, pitch;
    };
    const Case cases[] = {{0, 2, 0},   {25, 2, 0.5f}, {49, 2, 0.98f}, {50, 3, 1}, {99, 3, 1},
                          {100, 4, 1}, {139, 4, 1},   {140, 5, 1},    {200, 5, 1}};
    FollowerScene s;
    s.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        GameManager::speed = c.speed;
        s.step(1.0f / 1000); // a tiny step: the train stays far from its target
        EXPECT_FLOAT_EQ(s.ts->reachDistance, c.reach);
        EXPECT_FLOAT_EQ(s.sound->pitch, c.pitch);
    }
}

TEST(TrainScriptMotion, MovesHalfAUnitPerSecondPerSpeedUnitWithoutOvershoot) {
    FollowerScene s;
    s.step();
    GameManager::speed = 100;
    s.step(0.02f);
    EXPECT_TRUE(lp::approx(s.pos(), Vec3{0, 0, 1.0f}));

    // Close to the target the step ends exactly on it.
    s.ts->path[0] = {0, 0, 1.5f};
    s.step(0.02f);
    EXPECT_TRUE(lp::approx(s.pos(), Vec3{0, 0, 1.5f}));
}

TEST(TrainScriptMotion, ReachIsMeasuredBeforeTheMoveAndIncludesEquality) {
    FollowerScene s;
    s.ts->path = {{0, 0, 2}, {0, 0, 2}, {0, 0, 2.01f}};
    s.step();
    // Speed 0: reach distance 2. Standing within it, the index runs on one per frame
    // until the target lies farther away.
    EXPECT_EQ(s.ts->currentPoint, 1);
    s.step();
    EXPECT_EQ(s.ts->currentPoint, 2);
    s.step(1.0f / 50, 5);
    EXPECT_EQ(s.ts->currentPoint, 2);
    EXPECT_TRUE(lp::approx(s.pos(), Vec3{}));
}

TEST(TrainScriptFacing, StandingTrainDoesNotTurnAndMovingTrainEasesTowardsTheTarget) {
    FollowerScene s;
    auto* look = s.engine.createObject("Look");
    s.ts->Look_Obj = look;
    s.ts->path = {{100, 0, 0}, {200, 0, 0}}; // to the right: a quarter turn away
    s.step(0.02f);
    EXPECT_TRUE(lp::approx(lp::angle(s.train->transform().rotation(), lp::Quat::identity()), 0.0f, 1e-3f));
    // The look object stands at the engine and looks at the target.
    EXPECT_TRUE(lp::approx(look->transform().position(), s.pos()));
    EXPECT_TRUE(lp::approx(look->transform().forward(), Vec3{1, 0, 0}));

    GameManager::speed = 10;
    s.step(0.02f);
    const lp::Quat expected = lp::lerp(lp::Quat::identity(), look->transform().rotation(), 0.02f * 3);
    EXPECT_NEAR(lp::angle(s.train->transform().rotation(), expected), 0.0f, 1e-2f);
    const float turned = lp::angle(s.train->transform().rotation(), lp::Quat::identity());
    EXPECT_GT(turned, 1.0f);
    EXPECT_LT(turned, 10.0f); // lags behind the direction of travel
}

TEST(TrainScriptFacing, WithoutLookObjectTurnsAtOnceEvenStanding) {
    FollowerScene s;
    s.ts->path = {{100, 0, 0}, {200, 0, 0}};
    s.step(0.02f);
    EXPECT_TRUE(lp::approx(s.train->transform().forward(), Vec3{1, 0, 0}));
}

TEST(TrainScriptSound, StartsWithSpeedAndFollowsTheSoundSwitchPauseAndDriveEnd) {
    FollowerScene s;
    s.step();
    EXPECT_FALSE(s.sound->isPlaying()); // standing at the start: not yet
    GameManager::speed = 30;
    s.step();
    EXPECT_TRUE(s.ts->isSoundOn);
    EXPECT_TRUE(s.sound->isPlaying());

    GameManager::speed = 0; // a standing train keeps its sound, at pitch 0
    s.step();
    EXPECT_TRUE(s.sound->isPlaying());
    EXPECT_FLOAT_EQ(s.sound->pitch, 0);

    GameManager::speed = 30;
    lp::PlayerPrefs::SetInt(Keys::SoundOnOff, 1);
    s.step();
    EXPECT_FALSE(s.ts->isSoundOn);
    EXPECT_FALSE(s.sound->isPlaying());
    lp::PlayerPrefs::SetInt(Keys::SoundOnOff, 0);
    s.step();
    EXPECT_TRUE(s.sound->isPlaying());

    GameManager::isGamePause = true;
    s.step();
    EXPECT_FALSE(s.sound->isPlaying());
    GameManager::isGamePause = false;
    s.step();
    EXPECT_TRUE(s.sound->isPlaying());
}

TEST(TrainScriptDriveEnd, GameOverStopsTheTrainAndItsSoundInTheNextUpdate) {
    FollowerScene s;
    GameManager::speed = 100;
    s.step(0.02f, 3);
    ASSERT_TRUE(s.sound->isPlaying());
    const Vec3 before = s.pos();
    const int point = s.ts->currentPoint;
    GameManager::isGameOver = true;
    s.step(0.02f, 10);
    EXPECT_EQ(s.pos(), before);
    EXPECT_EQ(s.ts->currentPoint, point);
    EXPECT_FALSE(s.sound->isPlaying());
    EXPECT_FALSE(s.ts->isSoundOn);
}

TEST(TrainScriptDriveEnd, AtTheEndOfThePathNothingMovesForAnyTurnCode) {
    for (const char* code : {"100", "1L2R3R", "1L2L", "no such code"}) {
        SCOPED_TRACE(code);
        FollowerScene s(code);
        s.ts->firstLeftPath = s.ts->firstRightPath = s.ts->secondLeftPath = s.ts->path;
        GameManager::isSecondLeftTurn = true; // would make "1L2L" advance
        GameManager::speed = 100;
        s.ts->currentPoint = 3;
        s.step(0.02f, 5);
        EXPECT_TRUE(lp::approx(s.pos(), Vec3{}));
        EXPECT_EQ(s.ts->currentPoint, 3);
    }
}

TEST(TrainScriptBranches, FollowsTheListOfTheStageAndSwitchesAtTheSameIndex) {
    FollowerScene s("1L2R3R");
    s.ts->firstLeftPath = {{-100, 0, 0}, {-200, 0, 0}};
    s.ts->firstRightPath = {{100, 0, 0}, {200, 0, 0}};
    GameManager::speed = 100;
    s.step(0.02f);
    EXPECT_TRUE(lp::approx(s.pos(), Vec3{-1, 0, 0})); // stage 0: firstLeftPath
    GameManager::isFirstLeftTurn = true;
    s.step(0.02f);
    EXPECT_TRUE(lp::approx(s.pos(), Vec3{0, 0, 0})); // stage 1: firstRightPath, same index
    EXPECT_EQ(s.ts->currentPoint, 0);
}

TEST(TrainScriptBranches, SkippedTurnAdvancesWithoutMovingAndUnknownCodeHolds) {
    {
        FollowerScene s("1L2L");
        s.ts->path = std::vector<Vec3>(10, Vec3{0, 0, 100});
        GameManager::isSecondLeftTurn = true; // second turn without the first: advance
        GameManager::speed = 100;
        s.step(0.02f, 4);
        EXPECT_EQ(s.ts->currentPoint, 4);
        EXPECT_TRUE(lp::approx(s.pos(), Vec3{}));
    }
    {
        FollowerScene s("1l2r"); // letter case counts: not a known code
        GameManager::speed = 100;
        s.step(0.02f, 4);
        EXPECT_EQ(s.ts->currentPoint, 0);
        EXPECT_TRUE(lp::approx(s.pos(), Vec3{}));
    }
}

TEST(TrainScriptBranches, ShortBranchListHoldsTheTrainInsteadOfRunningOffIt) {
    FollowerScene s("1L_Turn");
    s.ts->firstLeftPath = {{0, 0, 1}}; // one waypoint only, the main list has three
    GameManager::speed = 100;
    s.step(0.02f, 3);
    EXPECT_EQ(s.ts->currentPoint, 1);
    const Vec3 at = s.pos();
    s.step(0.02f, 3);
    EXPECT_EQ(s.pos(), at);
    EXPECT_EQ(s.ts->currentPoint, 1);
}

TEST(TrainScriptSavePoint, ContinuesFromTheSavePointOneSecondAfterCreation) {
    FollowerScene s;
    s.ts->path = std::vector<Vec3>(20, Vec3{0, 0, 500});
    TrainScript::SavePoint = 7;
    s.step(0.02f);
    s.step(0.02f, 45); // 0.92 s
    EXPECT_EQ(s.ts->currentPoint, 0);
    s.step(0.02f, 10);
    EXPECT_EQ(s.ts->currentPoint, 7);
}
