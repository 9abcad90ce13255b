// The chain of scenes on real content: a whole drive of the driving fixture
// (tests/fixtures/scenes/fixture_drive.json), its completion panel's next button, the loading
// screen of content/scenes/Loading.json, the home scene that opens the screen the hand-over flag
// names, and the next level's driving scene built from its route file. The session is the game's own
// (lp::app::makeSession) with a profile folder on disk, so the hand-over flags cross the scene change through
// the preference store as they do in the game.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "app/Runner.h"
#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/Loading_Script.h"
#include "menus/Route_Select_Inventory.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/PrefStore.h"
#include "platform/Widgets.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using lp::PlayerPrefs;

const fs::path kFixtures = LP_TEST_FIXTURES;
constexpr float kStep = 1.0f / 60;

class SceneFlowScenario : public ::testing::Test {
  protected:
    fs::path dir;
    std::unique_ptr<lp::app::GameSession> session;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("lp_sceneflow_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A player with train type 1 bought, rated and fuelled, level 0 selected and level 1 open.
        lp::PrefStore prefs(dir);
        prefs.setInt(Keys::SELECTED_TRAIN, 1);
        prefs.setInt(Keys::trainSpeed(1), 200);
        prefs.setInt(Keys::trainControl(1), 30);
        prefs.setInt(Keys::trainBrake(1), 15);
        prefs.setInt(Keys::TOTAL_XP, 5000);
        prefs.setInt(Keys::LAST_FUEL_VALUE, 1000);
        prefs.setInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
        prefs.setInt(Keys::TRAIN_REPAIR, 1);
        prefs.setInt(Keys::First_Tutorial, 100);
        prefs.setInt(Keys::First_Tutorial_START_TIME, 100);
        prefs.setInt(Keys::CURRENT_SELECTED_LEVEL, 0);
        prefs.setInt(Keys::UnlockedLevel, 2);
        // Today's daily reward is taken: no daily popup over the home screen.
        prefs.setString(Keys::ACCEPT_DAY, Route_Select_Inventory::today());
        ASSERT_TRUE(prefs.flush());
    }
    void TearDown() override {
        if (session) session->engine.quit();
        session.reset();
        fs::remove_all(dir);
    }

    void open() {
        GameManager::resetAll();
        Loading_Script::tipDraw = nullptr;
        lp::app::SessionOptions so;
        so.profileDir = dir;
        so.sceneFiles.push_back(kFixtures / "scenes" / "fixture_drive.json");
        std::string error;
        session = lp::app::makeSession(so, &error);
        ASSERT_TRUE(session) << error;
    }
    lp::Engine& engine() { return session->engine; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine().step(kStep);
    }
    std::string text(const std::string& object) {
        lp::GameObject* o = engine().find(object);
        auto* l = o ? o->getComponent<lp::Label>() : nullptr;
        return l ? l->text : "<no label " + object + ">";
    }
    bool shown(const std::string& object) {
        lp::GameObject* o = engine().findIncludingInactive(object);
        return o && o->activeInHierarchy();
    }
    static bool isTip(const std::string& t) {
        return std::find(Loading_Script::kTips.begin(), Loading_Script::kTips.end(), t) !=
               Loading_Script::kTips.end();
    }
};

TEST_F(SceneFlowScenario, NextAfterACompletedDriveGoesThroughTheLoadingScreenToTheHomeRouteScreen) {
    open();
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("fixture_drive", &error)) << error;

    // The whole drive, played as the player does it, up to the completion panel.
    lp::app::InputScript script;
    ASSERT_TRUE(lp::app::loadInputScript(kFixtures / "inputs" / "completed_drive.jsonl", script, error))
        << error;
    lp::app::InputPlayer player(script);
    lp::GameObject* panel = engine().findIncludingInactive("CompletePanel");
    ASSERT_NE(panel, nullptr);
    for (int frame = 0; frame < 30 * 60 && !panel->activeInHierarchy(); ++frame) {
        player.beforeFrame(*session->input, engine().unscaledTime() + kStep);
        step();
    }
    ASSERT_TRUE(panel->activeInHierarchy()) << "the drive did not complete";
    EXPECT_TRUE(player.missed().empty());
    EXPECT_TRUE(GameManager::isGameOver);

    // The next button: the next level is selected, the flag for the home scene written and the
    // loading screen comes in at the end of that frame.
    lp::log::Capture log;
    ASSERT_TRUE(session->input->click("NextBtn"));
    step();
    ASSERT_EQ(engine().sceneName(), "Loading");
    EXPECT_EQ(GameManager::levelNo, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::CURRENT_SELECTED_LEVEL), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK), 1);

    // The loading screen of the content: the drive state cleared, a tip, the bar counting up.
    step(52);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_FALSE(GameManager::isTrainStop);
    EXPECT_EQ(GameManager::speed, 0);
    EXPECT_TRUE(isTip(text("TipTxt"))) << text("TipTxt");
    EXPECT_EQ(text("ProgressTxt"), "50 %");
    EXPECT_FLOAT_EQ(engine().find("ProgressBar")->getComponent<lp::Image>()->fillAmount, 0.5f);

    // The next button leads home to the route screen: the bar fills, the home scene comes in,
    // its start-up clears the flag, hides the first panel and shows the route screen with the
    // next level selected.
    step(200);
    ASSERT_EQ(engine().sceneName(), "HomeScene");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK), 0) << "consumed by the home scene";
    EXPECT_EQ(GameManager::levelNo, 1);
    EXPECT_TRUE(shown("RouteMap"));
    EXPECT_FALSE(shown("ShopPanel"));
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();

    // The hand-over reached the player's profile on disk, and was cleared there too.
    engine().quit();
    session.reset();
    lp::PrefStore saved(dir);
    EXPECT_EQ(saved.getInt(Keys::NEXT_LVL_CLICK), 0);
    EXPECT_EQ(saved.getInt(Keys::CURRENT_SELECTED_LEVEL), 1);
}

// The other two ways out of a drive: home through the loading screen to the first panel, and the
// upgrade button straight into the home scene's train shop. Each flag is consumed on the way.
TEST_F(SceneFlowScenario, HomeAndUpgradeLeaveTheDriveForTheScreenTheyName) {
    struct Case {
        const char* command;
        const char* flag;
        bool throughLoading;
        const char* shownPanel;
    };
    for (const Case c : {Case{"homeBtn", Keys::HOME_BTN_CLICK, true, "ShopPanel"},
                         Case{"upgradeBtn", Keys::Upgrade_SCR_CLICK, false, "ShopPanel"}}) {
        SCOPED_TRACE(c.command);
        open();
        GameManager::levelNo = 1;
        std::string error;
        ASSERT_TRUE(engine().loadSceneNow("level1", &error)) << error;
        step(10);
        ASSERT_NE(GeneralFunctions::instance, nullptr);
        GeneralFunctions::instance->buttonClicked(c.command);
        step();
        EXPECT_EQ(engine().sceneName(), c.throughLoading ? "Loading" : "HomeScene");
        step(c.throughLoading ? 120 : 1);
        ASSERT_EQ(engine().sceneName(), "HomeScene");
        EXPECT_EQ(PlayerPrefs::GetInt(c.flag), 0);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK), 0);
        EXPECT_TRUE(shown(c.shownPanel));
        EXPECT_EQ(GameManager::levelNo, 0) << "the level stored as selected";
        session->engine.quit();
        session.reset();
    }
}

// The home scene's way out of the game: the back key on the bare home screen asks, the dialog's
// stay button closes it, its exit button quits through the game's quit path.
TEST_F(SceneFlowScenario, TheHomeScreensExitDialogStaysOrQuits) {
    {
        // No drive left pending: its refund notice would come up over the home screen first.
        lp::PrefStore prefs(dir);
        prefs.setInt(Keys::ROUTE_COMP_OR_NOT_CHK, 0);
        ASSERT_TRUE(prefs.flush());
    }
    open();
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("HomeScene", &error)) << error;
    step(30);
    session->input->keyDown("Escape");
    step();
    session->input->keyUp("Escape");
    step(30);
    ASSERT_TRUE(shown("Exit_Can"));
    ASSERT_TRUE(session->input->click("BT_Close_Exit"));
    step(30);
    EXPECT_FALSE(shown("Exit_Can"));
    EXPECT_FALSE(engine().quitRequested());

    session->input->keyDown("Escape");
    step();
    session->input->keyUp("Escape");
    step(30);
    ASSERT_TRUE(shown("Exit_Can"));
    ASSERT_TRUE(session->input->click("gameExit"));
    step();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(SceneFlowScenario, TheLoadingScreenLeadsIntoTheSelectedLevelsRouteWhenItsCounterIsFull) {
    // Level 1 selected (as the route screen leaves it after a next), no hand-over flag pending.
    {
        lp::PrefStore prefs(dir);
        prefs.setInt(Keys::CURRENT_SELECTED_LEVEL, 1);
        ASSERT_TRUE(prefs.flush());
    }
    open();
    GameManager::levelNo = 1;
    lp::log::Capture log;
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("Loading", &error)) << error;

    step(99);
    EXPECT_EQ(engine().sceneName(), "Loading") << "held back until the counter is full";
    step();
    ASSERT_EQ(engine().sceneName(), "level1");

    // The route of level 1, built from content/routes/level1.json, is the drive now running.
    step(10);
    EXPECT_NE(engine().find("Train"), nullptr);
    EXPECT_NE(GamePlayManager::instance, nullptr);
    EXPECT_EQ(engine().findObjectOfType<Loading_Script>(true), nullptr);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::levelNo, 1);
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

} // namespace
