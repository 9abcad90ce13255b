// The sound manager on real content, in the game's own session: the one "SOUND" object made at
// game start from prefabs/sound.json through home → loading → drive → home, the loading sound
// started in the loading scene and stopped from the drive, the driving music by the setting, and
// the paid retry of a failed drive through the failure panel's RETRY, its dialog's keys and the
// loading scene back into the same level.
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "drive/GeneralFunctions.h"
#include "drive/Loading_Script.h"
#include "game/Autopilot.h"
#include "game/GameView.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/PrefStore.h"
#include "presentation/MusicPlayer.h"
#include "presentation/Sound_Manager.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using lp::PlayerPrefs;

constexpr float kStep = 1.0f / 60;

class SoundScenario : public ::testing::Test {
  protected:
    fs::path dir;
    std::unique_ptr<lp::app::GameSession> session;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("lp_sound_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A player with train type 1, level 0 selected, the first drive's tutorial behind them.
        lp::PrefStore prefs(dir);
        prefs.setInt(Keys::SELECTED_TRAIN, 1);
        prefs.setInt(Keys::trainSpeed(1), 100);
        prefs.setInt(Keys::trainControl(1), 6);
        prefs.setInt(Keys::trainBrake(1), 5);
        prefs.setInt(Keys::TOTAL_XP, 5000);
        prefs.setInt(Keys::LAST_FUEL_VALUE, 1000);
        prefs.setInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
        prefs.setInt(Keys::TRAIN_REPAIR, 1);
        prefs.setInt(Keys::First_Tutorial, 100);
        prefs.setInt(Keys::First_Tutorial_START_TIME, 100);
        prefs.setInt(Keys::CURRENT_SELECTED_LEVEL, 0);
        ASSERT_TRUE(prefs.flush());
        GameManager::resetAll();
        Loading_Script::tipDraw = nullptr;
        lp::app::SessionOptions so;
        so.profileDir = dir;
        std::string error;
        session = lp::app::makeSession(so, &error);
        ASSERT_TRUE(session) << error;
    }
    void TearDown() override {
        if (session) session->engine.quit();
        session.reset();
        fs::remove_all(dir);
    }
    lp::Engine& engine() { return session->engine; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine().step(kStep);
    }
    // Steps until the scene is `name` (at most 10 s).
    bool stepUntilScene(const std::string& name) {
        for (int i = 0; i < 600 && engine().sceneName() != name; ++i)
            step();
        return engine().sceneName() == name;
    }
    void key(const std::string& k) {
        session->input->keyDown(k);
        step();
        session->input->keyUp(k);
        step();
    }
    int soundObjects() {
        int n = 0;
        engine().forEachObject([&](lp::GameObject& o) { n += o.name() == "SOUND"; });
        return n;
    }
    static bool shown(const lp::GameObject* o) { return o && o->activeInHierarchy(); }
};

TEST_F(SoundScenario, OneSoundObjectFromGameStartThroughHomeLoadingDriveAndHome) {
    lp::log::Capture log;
    ASSERT_EQ(soundObjects(), 1) << "made at game start, before any scene";
    Sound_Manager* sm = Sound_Manager::instance;
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->gameObject().scene(), &engine().persistentScene());

    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("HomeScene", &error)) << error;
    step();
    ASSERT_NE(MusicPlayer::instance, nullptr);
    EXPECT_TRUE(MusicPlayer::instance->source()->isPlaying()) << "the menu music";

    // Play: the loading scene starts its sound, which plays on into the drive...
    GameManager::levelNo = 0;
    engine().loadScene("Loading");
    ASSERT_TRUE(stepUntilScene("Loading"));
    step(2);
    EXPECT_TRUE(sm->Loading_Sound->isPlaying());
    ASSERT_TRUE(stepUntilScene("level0"));
    // ...until the drive's controller stops it; the drive's music and station ambience start.
    step(2);
    EXPECT_FALSE(sm->Loading_Sound->isPlaying());
    EXPECT_TRUE(sm->Playarea_BG->isPlaying());
    EXPECT_FLOAT_EQ(sm->Playarea_BG->volume, Sound_Manager::kDrivingMusicVolume);
    EXPECT_TRUE(sm->Station_Sou->isPlaying());
    EXPECT_EQ(soundObjects(), 1);
    EXPECT_EQ(Sound_Manager::instance, sm);

    // Home: through the loading scene, which stops the driving music.
    ASSERT_NE(GeneralFunctions::instance, nullptr);
    GeneralFunctions::instance->buttonClicked("homeBtn");
    ASSERT_TRUE(stepUntilScene("Loading"));
    step(2);
    EXPECT_FALSE(sm->Playarea_BG->isPlaying());
    ASSERT_TRUE(stepUntilScene("HomeScene"));
    step(2);
    EXPECT_EQ(soundObjects(), 1);
    EXPECT_EQ(Sound_Manager::instance, sm);
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

TEST_F(SoundScenario, MusicSwitchedOffKeepsTheDriveSilentAndTheHudSwitchBringsItBackAtTwoTenths) {
    PlayerPrefs::SetInt(Keys::MusicOnOff, 1);
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("level0", &error)) << error;
    step(3);
    Sound_Manager* sm = Sound_Manager::instance;
    ASSERT_NE(sm, nullptr);
    EXPECT_FALSE(sm->Playarea_BG->isPlaying());
    key("M"); // the HUD's music switch, from the key table
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::MusicOnOff), 0);
    EXPECT_TRUE(sm->Playarea_BG->isPlaying());
    EXPECT_FLOAT_EQ(sm->Playarea_BG->volume, Sound_Manager::kDrivingMusicVolume);
    // Sound effects off: the station ambience stops at once, the music plays on.
    ASSERT_TRUE(sm->Station_Sou->isPlaying());
    key("N");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::SoundOnOff), 1);
    EXPECT_FALSE(sm->Station_Sou->isPlaying());
    EXPECT_TRUE(sm->Playarea_BG->isPlaying());
}

TEST_F(SoundScenario, TheStationAmbienceEndsPastThePlatformAndComesBackAtTheNextStop) {
    std::string error;
    ASSERT_TRUE(engine().loadSceneNow("level0", &error)) << error;
    lp::game::Autopilot pilot(engine(), *session->input);
    step(2);
    Sound_Manager* sm = Sound_Manager::instance;
    ASSERT_NE(sm, nullptr);
    EXPECT_TRUE(sm->Station_Sou->isPlaying()) << "at the departure";
    bool quietOnTheLine = false, heardAtTheStop = false;
    int frame = 0;
    for (; frame < 60 * 240 && !heardAtTheStop; ++frame) {
        pilot.beforeFrame();
        step();
        const lp::game::View v = lp::game::readView();
        if (!sm->Station_Sou->isPlaying() && v.drive.speed > 0) quietOnTheLine = true;
        if (quietOnTheLine && v.drive.standingAtStation) heardAtTheStop = sm->Station_Sou->isPlaying();
    }
    EXPECT_TRUE(quietOnTheLine);
    EXPECT_TRUE(heardAtTheStop);
    EXPECT_GT(frame, 600) << "the stop heard is one the train drove to";
}

TEST_F(SoundScenario, RetryAfterAFailurePaysTheFuelAgainAndDrivesTheSameLevelAgain) {
    std::string error;
    GameManager::levelNo = 0;
    ASSERT_TRUE(engine().loadSceneNow("level0", &error)) << error;
    step(30);
    ASSERT_NE(GeneralFunctions::instance, nullptr);
    GeneralFunctions::instance->gameOver(); // as a crash ends the drive: the fuel comes back
    step();
    ASSERT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 6000);
    ASSERT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 0);

    Sound_Manager* sm = Sound_Manager::instance;
    ASSERT_NE(sm, nullptr);
    ASSERT_TRUE(session->input->click("RetryBtn"));
    step();
    ASSERT_TRUE(shown(sm->LVL_Require_XP_Canvas));
    // The back key closes the offer without paying; the failure panel is still there.
    key("Escape");
    EXPECT_FALSE(shown(sm->LVL_Require_XP_Canvas));
    EXPECT_EQ(engine().sceneName(), "level0");
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 6000);

    ASSERT_TRUE(session->input->click("RetryBtn"));
    step();
    ASSERT_TRUE(shown(sm->LVL_Require_XP_Canvas));
    key("Return"); // Enter pays, as the dialog's pay button does
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), 5000);
    EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 1);
    EXPECT_EQ(engine().sceneName(), "Loading");
    step(20);
    EXPECT_FALSE(shown(sm->LVL_Require_XP_Canvas)) << "hidden once the loading scene is there";
    ASSERT_TRUE(stepUntilScene("level0"));
    step(3);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::levelNo, 0);
    EXPECT_EQ(soundObjects(), 1);
}

} // namespace
