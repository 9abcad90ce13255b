// Level 1 as a new player drives it, on the real route (content/routes/level1.json) with the
// first-run train: the speed label after the emergency brake, and the stop at CHARNI ROAD where
// the train waits at the platform until Continue.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "content/FirstRun.h"
#include "drive/GamePlayManager.h"
#include "drive/Station_Distance_Count.h"
#include "game/Autopilot.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/PlayerPrefs.h"
#include "platform/SceneFile.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/TrainScript.h"

namespace {

constexpr float kStep = 1.0f / 60;

struct LevelOne {
    std::unique_ptr<lp::app::GameSession> session;
    lp::Engine* e = nullptr;
    lp::GameObject* train = nullptr;

    LevelOne() {
        lp::app::registerAllTypes();
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        TrainScript::SavePoint = 0;
        lp::app::SessionOptions o;
        o.contentRoot = LP_CONTENT_DIR;
        o.memoryProfile = true;
        std::string error;
        session = lp::app::makeSession(o, &error);
        if (!session) {
            ADD_FAILURE() << error;
            return;
        }
        e = &session->engine;
        lp::content::applyFirstRunValues(); // the first-run train type 1
        lp::PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
        lp::PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
        GameManager::levelNo = 1;
        if (!e->loadSceneNow("level1", &error)) ADD_FAILURE() << error;
        train = lp::SceneFiles::findPath(*e->currentScene(), "Train");
    }
    ~LevelOne() {
        if (session) session->engine.quit();
    }
    lp::Input& input() { return *session->input; }
    void runUntil(double t) {
        while (e->time() + 1e-9 < t)
            e->step(kStep);
    }
    void runFor(double seconds) { runUntil(e->time() + seconds); }
    bool active(const char* name) {
        lp::GameObject* o = e->findIncludingInactive(name);
        return o && o->activeInHierarchy();
    }
    std::string text(const char* name) {
        lp::GameObject* o = e->find(name);
        auto* l = o ? o->getComponent<lp::Label>() : nullptr;
        return l ? l->text : std::string("<no label>");
    }
    float lever() { return e->find("Lever")->getComponent<lp::Slider>()->value(); }
};

} // namespace

TEST(LevelOneScenario, TheSpeedLabelShowsZeroAfterTheEmergencyBrake) {
    LevelOne d;
    ASSERT_NE(d.train, nullptr);
    d.runUntil(1.0);
    ASSERT_TRUE(d.input().slider("Lever", 12));
    d.runUntil(4.0);
    ASSERT_EQ(GameManager::speed, 12);
    ASSERT_EQ(d.text("SpeedLbl"), "12");
    ASSERT_TRUE(d.input().press("BreakBtn"));
    d.runUntil(9.0);
    EXPECT_EQ(GameManager::speed, 0);
    EXPECT_EQ(d.lever(), 0.0f);
    EXPECT_EQ(d.text("SpeedLbl"), "0");
}

TEST(LevelOneScenario, TheTrainWaitsAtCharniRoadUntilContinue) {
    LevelOne d;
    ASSERT_NE(d.train, nullptr);
    // The built-in driver takes the train to the first stop that offers Continue.
    lp::game::Autopilot pilot(*d.e, d.input());
    for (int frame = 0; frame < 60 * 600 && !d.active("ContinuePanel"); ++frame) {
        pilot.beforeFrame();
        d.e->step(kStep);
        ASSERT_FALSE(GameManager::isGameOver) << GameManager::failReason;
    }
    ASSERT_TRUE(d.active("ContinuePanel"));
    EXPECT_NEAR(Station_Distance_Count::Current_Dist_KM, 2.1, 0.3) << "CHARNI ROAD, at km 2.1";
    const lp::Vec3 at = d.train->transform().position();
    const std::string clock = d.text("TimerLbl");
    const int accuracy = GameManager::accuracy;

    // The lever to 80 without Continue: the train stays at the platform.
    d.runFor(0.5);
    ASSERT_TRUE(d.input().slider("Lever", 80));
    d.runFor(10);
    EXPECT_EQ(GameManager::speed, 0);
    EXPECT_LT(lp::distance(d.train->transform().position(), at), 1e-3f);
    EXPECT_TRUE(GameManager::isTrainStop);
    EXPECT_TRUE(d.active("ContinuePanel"));
    EXPECT_TRUE(d.active("WaitingPanel"));
    EXPECT_EQ(d.text("ObservationLbl"), "Waiting for passengers");
    EXPECT_EQ(d.text("TimerLbl"), clock);
    EXPECT_EQ(GameManager::accuracy, accuracy);

    // Continue: the drive goes on with the lever where the player left it.
    ASSERT_TRUE(d.input().click("ContinueBtn"));
    d.runFor(3.5); // 2 s of passengers, then the clock runs again
    EXPECT_GT(GameManager::speed, 0);
    EXPECT_GT(lp::distance(d.train->transform().position(), at), 1.0f);
    EXPECT_FALSE(d.active("ContinuePanel"));
    EXPECT_FALSE(d.active("WaitingPanel"));
    EXPECT_NE(d.text("TimerLbl"), clock);
    EXPECT_FALSE(GameManager::isGameOver);
}
