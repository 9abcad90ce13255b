// The timed sequences of a drive: the start signal and the first-drive hold, station stops and
// the departure after them, the speed watch and its accuracy penalty, the warnings ahead, the
// green signal from a computer train, the crash and the tutorial hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ControllerTestScene.h"
#include "drive/TrainDetectingScript.h"
#include "train/AITrainScript.h"
#include "platform/Triggers.h"

using drive_test::ControllerScene;

namespace {

// Past the start sequence: the green light at 5 s and its banner hidden 3 s later.
constexpr double kAfterStart = 8.2;

int countBlasts(lp::Engine& e) {
    int n = 0;
    e.forEachObject([&](lp::GameObject& o) {
        if (o.name() == "Blast" && !o.isDestroyed()) ++n;
    });
    return n;
}

} // namespace

// ---- Start signal -------------------------------------------------------------------------------

TEST(DriveStartSequence, GreenAfterFiveSecondsThenBannerAndIconOffThreeSecondsLater) {
    ControllerScene s({.withCommands = true});
    GameManager::isGameOver = true; // the start signal clears it
    s.step();

    s.runUntil(4.9);
    EXPECT_TRUE(s.bannerShows("Waiting for passengers"));
    EXPECT_TRUE(s.iconShows("signal_red"));
    EXPECT_TRUE(s.waiting->activeSelf());
    EXPECT_FALSE(s.horn->isPlaying());
    EXPECT_FALSE(s.gpm->isRoutineRunning("waitForStartTimer"));

    s.runUntil(5.1);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_TRUE(s.bannerShows("You can drive now"));
    EXPECT_TRUE(s.iconShows("signal_green"));
    EXPECT_TRUE(s.horn->isPlaying());
    EXPECT_FALSE(s.waiting->activeSelf());
    EXPECT_FALSE(s.station0->enabled());
    EXPECT_TRUE(s.drivingCameras->activeSelf());
    EXPECT_TRUE(s.drivingCamera0->enabled());
    EXPECT_TRUE(s.gpm->isRoutineRunning("waitForStartTimer"));
    EXPECT_FALSE(s.tutorialPanel->activeSelf());

    s.runUntil(7.9);
    EXPECT_TRUE(s.bannerShows("You can drive now"));
    s.runUntil(8.1);
    EXPECT_FALSE(s.banner->activeSelf());
    EXPECT_TRUE(s.iconHidden());
    EXPECT_EQ(s.timerLabel->text, "00:03");
}

TEST(DriveStartSequence, SoundOffKeepsTheHornSilent) {
    ControllerScene s({.withCommands = true});
    lp::PlayerPrefs::SetInt(Keys::SoundOnOff, 1);
    s.step();
    s.runUntil(5.1);
    EXPECT_TRUE(s.bannerShows("You can drive now"));
    EXPECT_FALSE(s.horn->isPlaying());
}

TEST(DriveStartSequence, FirstDriveEverHoldsTheClockUntilTheOpeningPanelCloses) {
    ControllerScene s({.withCommands = true, .firstDriveEver = true});
    s.step();
    s.runUntil(5.1);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::First_Tutorial), 100);
    EXPECT_TRUE(s.tutorialPanel->activeSelf());
    EXPECT_FALSE(s.gpm->isRoutineRunning("waitForStartTimer"));
    s.runFor(10);
    EXPECT_EQ(s.timerLabel->text, "00:00");

    s.horn->stop();
    s.gpm->TutorialEnd_To_Start_LEVEL();
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::First_Tutorial_START_TIME), 100);
    EXPECT_TRUE(s.horn->isPlaying());
    s.runFor(2.05);
    EXPECT_EQ(s.timerLabel->text, "00:02");

    // Closing it again (or on any later drive) changes nothing.
    s.horn->stop();
    s.gpm->TutorialEnd_To_Start_LEVEL();
    EXPECT_FALSE(s.horn->isPlaying());
    s.runFor(1.0);
    EXPECT_EQ(s.timerLabel->text, "00:03"); // one timer chain, not two
}

TEST(DriveStartSequence, LaterDrivesShowNoOpeningPanel) {
    ControllerScene s({.withCommands = true});
    s.step();
    s.runUntil(6.1);
    EXPECT_FALSE(s.tutorialPanel->activeSelf());
    EXPECT_EQ(s.timerLabel->text, "00:01");
}

// ---- Station stop and continue ------------------------------------------------------------------

TEST(DriveStationStop, StopWithinEightSecondsOfTheStartOffersNoContinuePanel) {
    ControllerScene s({.withCommands = true});
    s.step();
    s.runUntil(2.0);
    s.gpm->StartCoroutine("newStationStopSign");
    EXPECT_FALSE(s.continuePanel->activeSelf());
    EXPECT_TRUE(s.gpm->firstLoad); // a stop counts as the first load
    EXPECT_TRUE(s.bannerShows("Waiting for passengers"));
    EXPECT_TRUE(s.waiting->activeSelf());
    EXPECT_TRUE(s.station1->enabled()); // the next station's camera
    EXPECT_EQ(s.gpm->cameraIndex, 1);
    EXPECT_FALSE(s.gpm->Last_Camera_CHK);
}

TEST(DriveStationStop, LaterStopFreezesTheTimerSavesAndOffersTheContinuePanel) {
    ControllerScene s({.withCommands = true});
    s.step();
    s.gpm->aiIndex = 2;
    s.runUntil(5.0 + 20 + 0.1);
    ASSERT_EQ(s.timerLabel->text, "00:20");
    s.gpm->StartCoroutine("newStationStopSign");

    EXPECT_TRUE(s.continuePanel->activeSelf());
    EXPECT_TRUE(s.iconShows("signal_red"));
    EXPECT_TRUE(s.bannerShows("Waiting for passengers"));
    EXPECT_TRUE(s.waiting->activeSelf());
    EXPECT_FALSE(s.drivingCameras->activeSelf());
    EXPECT_TRUE(s.station1->enabled());
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::LAST_SAVE_TIMER), 20);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::SAVE_LAST_AI_TRAIN_RUN), 2);
    s.runFor(5);
    EXPECT_EQ(s.timerLabel->text, "00:20"); // frozen while standing

    // Continue: an advert, the passengers for 2 s, then the drive goes on with the horn.
    s.horn->stop();
    s.gpm->continueToNextStation();
    EXPECT_TRUE(s.bannerShows("Waiting for passengers"));
    s.runFor(1.9);
    EXPECT_TRUE(s.bannerShows("Waiting for passengers"));
    EXPECT_FALSE(s.horn->isPlaying());
    s.runFor(0.2);
    EXPECT_TRUE(s.bannerShows("You can drive now"));
    EXPECT_EQ(s.signal->sprite, "signal_green");
    EXPECT_TRUE(s.horn->isPlaying());
    EXPECT_FALSE(s.waiting->activeSelf());
    EXPECT_FALSE(s.station1->enabled());
    EXPECT_TRUE(s.drivingCameras->activeSelf());
    EXPECT_TRUE(s.drivingCamera0->enabled());
    s.runFor(1.0);
    EXPECT_EQ(s.timerLabel->text, "00:21"); // continues from the frozen time
    s.runFor(2.0);
    EXPECT_FALSE(s.banner->activeSelf());
    EXPECT_TRUE(s.iconHidden());
}

// A stop that offers the continue panel holds the train at the platform until Continue: the lever
// sets the target, the speed waits. A stand of a single frame (lever up in the very frame the
// train comes to 0 in the stopping point) is a full stop as well.
TEST(DriveStationStop, TheTrainIsHeldAtThePlatformUntilContinue) {
    struct Case {
        const char* name;
        double leverAfter; // seconds after the train stands in the stopping point
    };
    const Case cases[] = {{"lever up without Continue", 0.5}, {"touch and go", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerScene s({.withCommands = true});
        lp::GameObject* zone = s.engine.createObject("TrainEndPoint");
        zone->transform().setPosition({0, 0, 100});
        zone->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        zone->addComponent<TrainDetectingScript>();
        lp::GameObject* train = s.engine.createObject("Train");
        train->transform().setPosition({0, 0, -100});
        train->addComponent<lp::Rigidbody>();
        train->addComponent<lp::BoxCollider>();
        s.step();
        s.runUntil(kAfterStart + 2); // running, and past the first-load flag
        const std::string time = s.timerLabel->text;

        train->transform().setPosition({0, 0, 100}); // standing in the stopping point at 0
        if (c.leverAfter == 0) s.lever->setValue(80);
        s.step(2); // entering, then the first stay
        ASSERT_TRUE(GameManager::isTrainStop);
        ASSERT_TRUE(s.continuePanel->activeSelf());
        s.runFor(c.leverAfter);
        s.lever->setValue(80);
        s.runFor(3);
        EXPECT_EQ(GameManager::speed, 0);
        EXPECT_TRUE(s.gpm->heldAtStation());
        EXPECT_EQ(s.timerLabel->text, time);
        EXPECT_TRUE(s.bannerShows("Waiting for passengers"));

        // Continue ends the stop: the speed follows the lever again.
        s.gpm->continueToNextStation();
        s.continuePanel->setActive(false); // as its button does
        s.runFor(1);
        EXPECT_FALSE(s.gpm->heldAtStation());
        EXPECT_GT(GameManager::speed, 0);
        EXPECT_LE(GameManager::speed, 80);
    }
}

TEST(DriveStationStop, ContinueShowsAnInterstitialAdvert) {
    ControllerScene s({.withCommands = true});
    s.step();
    lp::Ads::requestInterstitial();
    const int before = lp::Ads::interstitialsShown();
    s.gpm->continueToNextStation();
    EXPECT_EQ(lp::Ads::interstitialsShown(), before + 1);
}

TEST(DriveStationStop, FirstStopOfAResumedDriveUsesTheSavedStationCamera) {
    ControllerScene s(
        {.withCommands = true, .beforeStart = [] { lp::PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 2); }});
    s.step();
    EXPECT_TRUE(s.station2->enabled()); // the start shows the saved station
    s.station2->setEnabled(false);
    s.gpm->StartCoroutine("newStationStopSign");
    EXPECT_EQ(s.gpm->cameraIndex, 2); // saved stop 2 → index 1, then the next one
    EXPECT_TRUE(s.station2->enabled());
    // A later stop just moves on; an index beyond the cameras is skipped.
    s.gpm->StartCoroutine("newStationStopSign");
    EXPECT_EQ(s.gpm->cameraIndex, 3);
}

TEST(DriveStationStop, FinalStationCompletesTheLevelWithoutSavingOrPanel) {
    ControllerScene s({.withCommands = true});
    s.step();
    s.runUntil(12);
    GameManager::isGameCompleted = true;
    s.gpm->StartCoroutine("newStationStopSign");
    EXPECT_EQ(GameManager::msgDisplay, "Train Reached Successfully");
    EXPECT_FALSE(s.banner->activeSelf());
    EXPECT_FALSE(s.continuePanel->activeSelf());
    EXPECT_FALSE(lp::PlayerPrefs::HasKey(Keys::LAST_SAVE_TIMER));
    EXPECT_FALSE(lp::PlayerPrefs::HasKey(Keys::SAVE_LAST_AI_TRAIN_RUN));
    EXPECT_TRUE(s.gf->driveSettled()); // the level result ran
}

// ---- Speed watch --------------------------------------------------------------------------------

TEST(DriveSpeedWatch, PenaltyPerCycleFromTheSpeedAndBothLimits) {
    struct Case {
        const char* name;
        int speed, limitMin, limitMax, accuracyBefore, accuracyAfter;
    };
    // Four cycles of about 2 s end in the first 8.5 s.
    const Case cases[] = {
        {"over the upper limit", 60, 0, 50, 100, 96}, {"under the lower limit", 20, 30, 50, 100, 96},
        {"on the limits", 50, 50, 50, 100, 100},      {"crossed limits cost two", 55, 60, 50, 100, 92},
        {"zero stays zero", 60, 0, 50, 0, 0},         {"never below zero", 55, 60, 50, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerScene s;
        s.step(); // the scene start resets accuracy and the lower limit
        GameManager::speed = c.speed;
        GameManager::speedLimit_Min = c.limitMin;
        GameManager::speedLimit = c.limitMax;
        GameManager::accuracy = c.accuracyBefore;
        std::vector<double> drops;
        int last = GameManager::accuracy;
        while (s.engine.time() < 8.5) {
            s.step();
            ASSERT_GE(GameManager::accuracy, 0);
            if (GameManager::accuracy != last) {
                drops.push_back(s.engine.time());
                last = GameManager::accuracy;
            }
        }
        EXPECT_EQ(GameManager::accuracy, c.accuracyAfter);
        for (size_t i = 1; i < drops.size(); ++i)
            EXPECT_NEAR(drops[i] - drops[i - 1], 2.0, 0.05);
    }
}

TEST(DriveSpeedWatch, OverSpeedingShowsForTwoSecondsAndCostsOnePerCycle) {
    ControllerScene s;
    s.step();
    s.runUntil(kAfterStart);
    GameManager::speed = 60;
    ASSERT_TRUE(s.runUntil([&] { return s.bannerShows("Over Speeding"); }, 2.2));
    const double shown = s.engine.time();
    const int accuracy = GameManager::accuracy;
    ASSERT_TRUE(s.runUntil([&] { return !s.banner->activeSelf(); }, 2.2));
    EXPECT_NEAR(s.engine.time() - shown, 2.0, 0.05);
    EXPECT_EQ(GameManager::accuracy, accuracy - 1);
    s.runFor(3 * 2.0 + 0.2);
    EXPECT_EQ(GameManager::accuracy, accuracy - 4);

    // Within the limit again: no more penalties.
    GameManager::speed = 50;
    s.runFor(2.1);
    const int settled = GameManager::accuracy;
    s.runFor(6);
    EXPECT_EQ(GameManager::accuracy, settled);
    EXPECT_FALSE(s.banner->activeSelf());
}

TEST(DriveSpeedWatch, BackUnderTheLimitJustBeforeTheEndCostsNothing) {
    ControllerScene s;
    s.step();
    s.runUntil(kAfterStart);
    GameManager::speed = 60;
    ASSERT_TRUE(s.runUntil([&] { return s.bannerShows("Over Speeding"); }, 2.2));
    const double shown = s.engine.time();
    const int accuracy = GameManager::accuracy;
    s.runUntil(shown + 1.9);
    GameManager::speed = 50;
    s.runUntil(shown + 2.1);
    EXPECT_EQ(GameManager::accuracy, accuracy);
    EXPECT_FALSE(s.banner->activeSelf()); // the warning itself still ends
}

TEST(DriveSpeedWatch, AnOccupiedBannerHidesTheWarningButNotThePenalty) {
    ControllerScene s;
    s.step();
    s.runUntil(kAfterStart);
    const int accuracy = GameManager::accuracy;
    GameManager::speed = 60;
    const double start = s.engine.time();
    double nextWarning = start;
    bool sawOverSpeeding = false;
    while (s.engine.time() < start + 6.1) {
        if (s.engine.time() >= nextWarning) { // keep "Signal Ahead" on the banner
            s.gpm->Signal_Ahead();
            nextWarning += 3.0;
        }
        s.step();
        sawOverSpeeding |= GameManager::msgDisplay == "Over Speeding";
    }
    EXPECT_FALSE(sawOverSpeeding);
    EXPECT_EQ(GameManager::accuracy, accuracy - 3);
}

TEST(DriveSpeedWatch, EndsForGoodWhenTheDriveIsOver) {
    ControllerScene s;
    s.step();
    s.runUntil(kAfterStart);
    GameManager::speed = 60;
    GameManager::isGameOver = true;
    s.runFor(2.2); // the running cycle still takes its penalty at its end
    const int accuracy = GameManager::accuracy;
    EXPECT_FALSE(s.gpm->isRoutineRunning("waitForOverSpeed"));
    s.runFor(6);
    EXPECT_EQ(GameManager::accuracy, accuracy);
}

// ---- Warnings ahead -----------------------------------------------------------------------------

TEST(DriveWarnings, SecondWarningReplacesTheFirstAndLastsFromItsOwnStart) {
    ControllerScene s;
    s.step();
    s.runUntil(kAfterStart);
    const double t0 = s.engine.time();
    s.gpm->Turn_Left_Ahead();
    EXPECT_TRUE(s.bannerShows("Left Turn Ahead"));
    EXPECT_TRUE(s.iconHidden()); // only the signal warning shows the icon
    s.runUntil(t0 + 1.0);
    s.gpm->Turn_Right_Ahead();
    EXPECT_TRUE(s.bannerShows("Right Turn Ahead"));
    s.runUntil(t0 + 3.6); // the first warning's end passes without effect
    EXPECT_TRUE(s.bannerShows("Right Turn Ahead"));
    s.runUntil(t0 + 1.0 + 3.4);
    EXPECT_TRUE(s.bannerShows("Right Turn Ahead"));
    s.runUntil(t0 + 1.0 + 3.6);
    EXPECT_FALSE(s.banner->activeSelf());
}

TEST(DriveWarnings, SignalAheadLeavesTheRedIconUntilAGreenSignal) {
    ControllerScene s;
    s.step();
    s.runUntil(kAfterStart);
    s.gpm->Signal_Ahead();
    EXPECT_TRUE(s.bannerShows("Signal Ahead"));
    EXPECT_TRUE(s.iconShows("signal_red"));
    s.runFor(3.6);
    EXPECT_FALSE(s.banner->activeSelf());
    EXPECT_TRUE(s.iconShows("signal_red"));

    // The computer train clears the signal: green for 3 s, then the icon goes.
    s.gpm->StartCoroutine("waitFor_Delay_Signal_On");
    EXPECT_TRUE(s.iconShows("signal_green"));
    s.runFor(2.9);
    EXPECT_TRUE(s.iconShows("signal_green"));
    s.runFor(0.2);
    EXPECT_TRUE(s.iconHidden());
}

// ---- Computer trains ----------------------------------------------------------------------------

TEST(DriveComputerTrains, ZonesStartStopAndSignalThroughTheMover) {
    ControllerScene s;
    std::vector<lp::GameObject*> trains;
    std::vector<AITrainScript*> movers;
    for (int i = 0; i < 3; ++i) {
        trains.push_back(s.engine.createObject("AITrain" + std::to_string(i)));
        movers.push_back(trains.back()->addComponent<AITrainScript>());
    }
    lp::GameObject* green = s.engine.createObject("Green");
    green->setActive(false);
    movers[1]->greenLight = green;
    s.gpm->totalAITrain = trains;
    s.step();
    s.runUntil(kAfterStart);
    auto running = [&] {
        return std::vector<bool>{movers[0]->isAITrainStart, movers[1]->isAITrainStart,
                                 movers[2]->isAITrainStart};
    };

    s.gpm->aiTrainTravels(1); // the current train (index 0)
    EXPECT_EQ(running(), (std::vector<bool>{true, false, false}));
    s.gpm->aiTrainTravels2(1, 2); // train 2 becomes the current one
    s.gpm->aiTrainTravels(2);     // so the unnumbered stop halts train 2, which stays visible
    EXPECT_EQ(running(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(trains[2]->activeSelf());
    s.gpm->aiTrainTravels2(1, 1);
    s.gpm->aiTrainTravels2(2, 1); // a numbered stop halts its train and switches it off
    EXPECT_FALSE(movers[1]->isAITrainStart);
    EXPECT_FALSE(trains[1]->activeSelf());
    s.gpm->aiTrainTravels(3); // clears the signal of the current train (1)
    s.gpm->aiTrainTravels(7); // nothing
    EXPECT_EQ(movers[1]->signal_index, 2);
    EXPECT_EQ(movers[0]->signal_index, 1);
    EXPECT_TRUE(green->activeSelf());
    EXPECT_EQ(s.gpm->aiIndex, 1);
    EXPECT_TRUE(s.iconShows("signal_green"));
    s.gpm->aiTrainTravels2(1, 9); // no such train: only the index moves
    EXPECT_EQ(s.gpm->aiIndex, 9);
}

// ---- Crash --------------------------------------------------------------------------------------

TEST(DriveCrash, ExplosionAtTheMarkerForOneSecondThenTheDriveFails) {
    ControllerScene s({.withCommands = true});
    auto* blast = s.engine.createObject("Blast");
    blast->setActive(false); // a template, as the scene keeps it
    auto* marker = s.engine.createObject("Cylender");
    marker->transform().setPosition({3, 1, 40});
    auto* bang = s.engine.createObject("BlastSound")->addComponent<lp::AudioSource>();
    bang->clip = "blast";
    s.gf->trainBlastSound = bang;
    s.gpm->blastObject = blast;
    s.gpm->cylenderObject = marker;
    s.step();
    s.runUntil(kAfterStart);

    s.gpm->trainAccedent();
    EXPECT_TRUE(GameManager::isGameOver);
    EXPECT_TRUE(bang->isPlaying());
    lp::GameObject* copy = nullptr;
    s.engine.forEachObject([&](lp::GameObject& o) {
        if (o.name() == "Blast" && &o != blast) copy = &o;
    });
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(lp::approx(copy->transform().position(), lp::Vec3{3, 1, 40}));
    EXPECT_FALSE(s.gf->driveSettled());

    s.runFor(0.9);
    EXPECT_EQ(countBlasts(s.engine), 2);
    s.runFor(0.2);
    EXPECT_EQ(countBlasts(s.engine), 1); // only the template is left
    EXPECT_TRUE(s.gf->driveSettled());   // gameOver ran
}

TEST(DriveCrash, WithoutTemplateOrSoundTheDriveStillFails) {
    ControllerScene s({.withCommands = true});
    lp::PlayerPrefs::SetInt(Keys::SoundOnOff, 1);
    auto* bang = s.engine.createObject("BlastSound")->addComponent<lp::AudioSource>();
    bang->clip = "blast";
    s.gf->trainBlastSound = bang;
    s.step();
    s.gpm->trainAccedent();
    EXPECT_FALSE(bang->isPlaying());
    s.runFor(1.1);
    EXPECT_TRUE(s.gf->driveSettled());
}

// ---- Tutorial hands -----------------------------------------------------------------------------

TEST(DriveTutorialHands, HandBlinksUntilStoppedByName) {
    ControllerScene s;
    auto* hand = s.engine.createObject("LeftHand");
    hand->setActive(false);
    s.gpm->leftHandObject = hand;
    s.step();
    const double t0 = s.engine.time();
    s.gpm->StartCoroutine("waitForLeftHandTutorial");
    std::vector<std::pair<double, bool>> samples = {{0.7, true},  {0.8, false},  {1.2, false}, {1.3, true},
                                                    {1.95, true}, {2.05, false}, {2.55, true}};
    for (auto [t, shown] : samples) {
        s.runUntil(t0 + t);
        EXPECT_EQ(hand->activeSelf(), shown) << "at " << t;
    }
    s.gpm->StopCoroutine("waitForLeftHandTutorial");
    hand->setActive(false); // the "...HandOff" zone hides it
    s.runFor(3);
    EXPECT_FALSE(hand->activeSelf());
}
