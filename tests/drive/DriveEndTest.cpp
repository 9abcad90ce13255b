// The end of a drive: whatever the player does after a crash, a failure or a completion, the
// drive is settled once and stays ended; the start signal does not set it going again; none of
// its figures move any more; and the back key answers every panel of a drive that waits for
// the player.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControllerTestScene.h"
#include "platform/Input.h"
#include "trackside/AccuracyPlus_HornBT.h"

using drive_test::ControllerScene;
using lp::PlayerPrefs;

namespace {

constexpr int kCoins = 5000;
constexpr int kFuel = 1500;
constexpr double kRunning = 9.0; // past the start signal (5 s) and the first-load flag (8 s)

// A paid drive with the command handler, its panels and a crash explosion template.
struct EndScene : ControllerScene {
    lp::Input input{engine};
    lp::GameObject* blastTemplate = nullptr;

    explicit EndScene(Options o = {.withCommands = true, .withPanels = true}) : ControllerScene(o) {
        PlayerPrefs::SetInt(Keys::TOTAL_XP, kCoins);
        PlayerPrefs::SetInt(Keys::LAST_FUEL_VALUE, kFuel);
        PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 1);
        PlayerPrefs::SetInt(Keys::TRAIN_REPAIR, 1);
        blastTemplate = engine.createObject("BlastTemplate");
        blastTemplate->setActive(false);
        gpm->blastObject = blastTemplate;
        gpm->cylenderObject = engine.createObject("Cylender");
        step(); // Start
        // An earlier station stop of this drive left its save point.
        PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 2);
    }

    // Whole frames, so that the steps go on while the drive is paused.
    void frames(double seconds) { step(static_cast<int>(seconds / kStep + 0.5)); }
    void pressBack() {
        input.keyDown("Escape");
        step();
        input.keyUp("Escape");
        step();
    }
    void crash() {
        gpm->trainAccedent();
        GameManager::failReason = "Train Crash";
    }
    int liveBlasts() {
        int n = 0;
        engine.forEachObject([&](lp::GameObject& o) {
            if (o.name() == "BlastTemplate" && &o != blastTemplate && !o.isDestroyed()) ++n;
        });
        return n;
    }
};

// How a drive ends, for the tables below.
struct End {
    const char* name;
    std::function<void(EndScene&)> end;
    bool completed;
};
const std::vector<End>& ends() {
    static const std::vector<End> list = {
        {"crash", [](EndScene& s) { s.crash(); }, false},
        {"missed station",
         [](EndScene& s) {
             GameManager::isGameOver = true;
             GameManager::failReason = "Station Missed";
             s.gf->gameOver();
         },
         false},
        {"completion",
         [](EndScene& s) {
             GameManager::isGameCompleted = true;
             s.gpm->StartCoroutine("newStationStopSign");
         },
         true},
    };
    return list;
}

} // namespace

// A crash is settled a second after the explosion. Whatever comes in that second, the drive is
// settled at once and once only, and it is never paused.
TEST(DriveEnd, ACrashIsSettledOnceWhateverThePlayerDoesNext) {
    struct Case {
        const char* name;
        std::function<void(EndScene&)> act;
    };
    const Case cases[] = {
        {"back key", [](EndScene& s) { s.pressBack(); }},
        {"pause button (or the window losing focus)", [](EndScene& s) { s.gf->buttonClicked("pauseBtn"); }},
        {"quit", [](EndScene& s) { s.engine.quit(); }},
        {"back key, then quit",
         [](EndScene& s) {
             s.pressBack();
             s.engine.quit();
         }},
        {"nothing", [](EndScene& s) { s.frames(1.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndScene s;
        s.runUntil(kRunning);
        s.crash();
        s.frames(0.25);
        ASSERT_FALSE(s.gf->driveSettled()) << "the result comes a second after the crash";

        c.act(s);
        EXPECT_TRUE(s.gf->driveSettled());
        EXPECT_TRUE(s.failurePanel->activeSelf());
        EXPECT_FALSE(s.pausePanel->activeSelf());
        EXPECT_FALSE(s.gf->drivePaused());
        EXPECT_EQ(lp::Time::timeScale(), 1.0f);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TRAIN_REPAIR), 0);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP), 0);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::ROUTE_COMP_OR_NOT_CHK), 0) << "no drive left to refund";
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), kCoins + kFuel);
        EXPECT_EQ(s.liveBlasts(), 0);
        if (s.engine.quitRequested()) continue;
        s.frames(2.0);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), kCoins + kFuel) << "settled once";
        EXPECT_FALSE(s.pausePanel->activeSelf());
    }
}

// A drive that ends while it waits for the start signal stays ended when the signal's time
// comes: no green light, no clock, no train running on.
TEST(DriveEnd, TheStartSignalDoesNotSetAnEndedDriveGoingAgain) {
    for (const End& e : ends()) {
        SCOPED_TRACE(e.name);
        EndScene s;
        s.lever->setValue(40);
        s.runUntil(2.0);
        const int speed = GameManager::speed;
        ASSERT_GT(speed, 0) << "the lever acts during the wait";
        e.end(s);
        s.horn->stop();
        s.runUntil(7.0);
        EXPECT_TRUE(GameManager::isGameOver);
        EXPECT_FALSE(GameManager::msgDisplay == "You can drive now" && s.banner->activeSelf());
        EXPECT_FALSE(s.horn->isPlaying());
        EXPECT_FALSE(s.gpm->isRoutineRunning("waitForStartTimer"));
        EXPECT_EQ(s.timerLabel->text, "00:00");
        EXPECT_EQ(GameManager::speed, speed);
        EXPECT_TRUE(s.gf->driveSettled());
        EXPECT_TRUE((e.completed ? s.completionPanel : s.failurePanel)->activeSelf());
    }
}

// From the end on, nothing of the drive's figures moves: not the accuracy (the train was over
// the limit when it ended), the clock, the drive-time quest, the speed and its label, nor the
// earnings, even with a horn bonus claimed just before the end and the horn and the brake
// pressed after it.
TEST(DriveEnd, NothingOfTheDriveChangesAfterItHasEnded) {
    for (const End& e : ends()) {
        SCOPED_TRACE(e.name);
        EndScene s;
        lp::GameObject* hornButton = s.engine.createObject("HornBtn");
        auto* hornBonus = hornButton->addComponent<AccuracyPlus_HornBT>();
        s.runUntil(kRunning + 0.5);
        GameManager::speedLimit = 50;
        s.lever->setValue(70);
        GameManager::speed = 69; // one step short of the lever: the step chain is running
        s.runFor(0.2);
        ASSERT_EQ(GameManager::speed, 70);

        PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
        hornBonus->HornPress_Acuuracy(); // its coins arrive a tenth of a second later
        e.end(s);
        const int accuracy = GameManager::accuracy, secTimer = s.gpm->secTimer, speed = GameManager::speed;
        const std::string timerText = s.timerLabel->text, speedText = s.speedLabel->text;
        const int questSec = PlayerPrefs::GetInt(Keys::trainQuestTotalDriveSec(1));
        EXPECT_EQ(accuracy, 100) << "no full watch cycle over the limit before the end";
        EXPECT_EQ(speedText, "70");
        if (!s.gf->driveSettled()) s.frames(1.1); // a crash is settled a second later
        ASSERT_TRUE(s.gf->driveSettled());
        const int horn = GameManager::Lvl_Horn_Earn, total = GameManager::Lvl_Total_Earning;
        const int coins = PlayerPrefs::GetInt(Keys::TOTAL_XP);

        PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
        hornBonus->HornPress_Acuuracy();
        s.gf->buttonClicked("BreakClicked");
        s.lever->setValue(120);
        s.frames(5);

        EXPECT_EQ(GameManager::accuracy, accuracy);
        EXPECT_EQ(s.gpm->secTimer, secTimer);
        EXPECT_EQ(s.timerLabel->text, timerText);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::trainQuestTotalDriveSec(1)), questSec);
        EXPECT_EQ(GameManager::speed, speed);
        EXPECT_EQ(s.speedLabel->text, speedText);
        EXPECT_EQ(GameManager::Lvl_Horn_Earn, horn);
        EXPECT_EQ(GameManager::Lvl_Total_Earning, total);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::TOTAL_XP), coins);
        EXPECT_EQ(PlayerPrefs::GetInt(Keys::CROSSING_HORN), 1) << "no bonus claimed after the end";
        EXPECT_FALSE(s.lever->interactable) << "the lever stays where the drive ended";
    }
}

// The back key (Escape; the window sends it for the controller's back buttons too) over each
// panel of a drive that waits for the player.
TEST(DriveBackKey, AnswersEveryPanelOfADrive) {
    struct Case {
        const char* name;
        std::function<void(EndScene&)> setUp;
        std::function<void(EndScene&)> check;
    };
    const Case cases[] = {
        {"driving: pauses", [](EndScene&) {},
         [](EndScene& s) {
             EXPECT_TRUE(s.pausePanel->activeSelf());
             EXPECT_EQ(lp::Time::timeScale(), 0.0f);
         }},
        {"paused: resumes", [](EndScene& s) { s.gf->buttonClicked("pauseBtn"); },
         [](EndScene& s) {
             EXPECT_FALSE(s.pausePanel->activeSelf());
             EXPECT_EQ(lp::Time::timeScale(), 1.0f);
         }},
        {"exit confirmation: closes it, the drive goes on",
         [](EndScene& s) { s.gf->buttonClicked("exitBtn"); },
         [](EndScene& s) {
             EXPECT_FALSE(s.exitPanel->activeSelf());
             EXPECT_FALSE(s.gf->isBackBtnPressed);
             EXPECT_FALSE(s.pausePanel->activeSelf());
             EXPECT_EQ(lp::Time::timeScale(), 1.0f);
         }},
        {"continue at a station: pauses over it",
         [](EndScene& s) { s.gpm->StartCoroutine("newStationStopSign"); },
         [](EndScene& s) {
             EXPECT_TRUE(s.pausePanel->activeSelf());
             EXPECT_TRUE(s.continuePanel->activeSelf());
         }},
        {"first drive's opening panel: closes as its OK button does",
         [](EndScene& s) {
             PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 0);
             s.tutorialPanel->setActive(true);
             s.gpm->StopCoroutine("waitForStartTimer");
         },
         [](EndScene& s) {
             EXPECT_FALSE(s.tutorialPanel->activeSelf());
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::First_Tutorial_START_TIME), 100);
             EXPECT_TRUE(s.gpm->isRoutineRunning("waitForStartTimer")) << "the clock runs";
             EXPECT_FALSE(s.pausePanel->activeSelf());
         }},
        {"failure panel: home, as its home button",
         [](EndScene& s) {
             GameManager::failReason = "Station Missed";
             s.gf->gameOver();
         },
         [](EndScene& s) {
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::HOME_BTN_CLICK), 1);
             EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"Loading"});
         }},
        {"completion panel: home, as its home button", [](EndScene& s) { s.gf->levelCompleted(); },
         [](EndScene& s) {
             EXPECT_EQ(PlayerPrefs::GetInt(Keys::HOME_BTN_CLICK), 1);
             EXPECT_EQ(s.scenesLoaded, std::vector<std::string>{"Loading"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndScene s;
        s.runUntil(kRunning);
        c.setUp(s);
        s.step();
        // The pause panel must not come over a result panel: look before the scene is left.
        bool pausedOverResult = false;
        s.input.keyDown("Escape");
        s.step();
        if (s.engine.sceneName() != "Loading")
            pausedOverResult = s.gf->driveSettled() && s.pausePanel->activeSelf();
        s.input.keyUp("Escape");
        EXPECT_FALSE(pausedOverResult);
        if (s.engine.sceneName() != "Loading") s.step();
        c.check(s);
    }
}
