// The track event dispatcher: what each zone name does when the train enters, the signal
// zone and the crash bodies, the station stop and departure, and its two timed effects.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/TrainDetectingScript.h"
#include "train/AITrainScript.h"
#include "game/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"
#include "presentation/Scalling.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

// Stands in for the sound manager on "SOUND": records the calls it gets by name.
class SoundProbe : public lp::ComponentOf<SoundProbe, lp::Behaviour> {
  public:
    // Filled in call order and compared as a whole vector, so a repeated or additional station
    // sound call fails the check just as a missing one does.
    std::vector<std::string> calls;
    // Bound to the sound names the tests don't care about, so that those calls still find a target
    // by name but leave no trace in the record.
    void ignored() {}
    void Station_Sound_Start() { calls.push_back("Station_Sound_Start"); }
    void Station_Sound_Stop() { calls.push_back("Station_Sound_Stop"); }
};

// One frame at 60 frames per second, which makes every wait in these tests a whole number of
// frames.
constexpr float kStep = 1.0f / 60;

// A driving scene reduced to what the zones talk to: the controller and the command handler
// on "AllScripts" (with five computer trains, a boat, a plane, the two tutorial hands and a
// failure panel), and a train volume that can be put into and out of zones.
struct DriveScene {
    lp::Engine e;
    GamePlayManager* gpm = nullptr;
    GeneralFunctions* gf = nullptr;
    lp::GameObject* failurePanel = nullptr;
    // The computer trains whose mover has cleared its signal.
    std::vector<lp::GameObject*> signalsCleared() const {
        // A mover counts as cleared when its signal_index is 2. The result keeps the order of
        // aiTrains, so a test can compare it directly with a list of the expected trains. The boat
        // and the plane are not looked at.
        std::vector<lp::GameObject*> v;
        for (lp::GameObject* t : aiTrains)
            if (t->getComponent<AITrainScript>()->signal_index == 2) v.push_back(t);
        return v;
    }
    // Reads the mover without a null check, so the object passed in must carry an AITrainScript.
    static bool runs(lp::GameObject* o) { return o->getComponent<AITrainScript>()->isAITrainStart; }

    DriveScene() {
        // Preferences and the GameManager fields are static and outlive a scene. Both are cleared
        // before any component exists, so that neither Start nor a check sees values from the test
        // before.
        lp::PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        lp::registerGameTypes();
        // The sound manager is called by method name, so each name has to be tied to a probe
        // method here, before the component is used.
        lp::Registry::add<SoundProbe>("SoundProbe")
            .method("Station_Sound_Start", &SoundProbe::Station_Sound_Start)
            .method("Station_Sound_Stop", &SoundProbe::Station_Sound_Stop)
            .method("Loading_SC_Sound_Stop", &SoundProbe::ignored)
            .method("Game_PlaySound_Start", &SoundProbe::ignored);


        lp::GameObject* all = e.createObject("AllScripts");
        for (int i = 0; i < 5; ++i) {
            lp::GameObject* t = e.createObject("AI" + std::to_string(i));
            // Parked at x = -1000, far from the zones, which the tests place at x = 0.
            t->transform().setPosition({-1000, 0, 0});
            t->addComponent<AITrainScript>();
            aiTrains.push_back(t);
        }
        boat = e.createObject("Boat");
        plane = e.createObject("Plane");
        boat->addComponent<AITrainScript>();
        plane->addComponent<AITrainScript>();
        leftHand = e.createObject("LeftHand");
        rightHand = e.createObject("RightHand");
        leftHand->setActive(false);
        rightHand->setActive(false);
        // The handler picks its panels by position in popupBG, so six are supplied. They start
        // hidden, so that an active panel proves that something opened it.
        lp::GameObject* panels[6];
        for (int i = 0; i < 6; ++i) {
            panels[i] = e.createObject("Panel" + std::to_string(i));
            panels[i]->setActive(false);
        }
        // Index 2 is the panel that the failed drives below are expected to open.
        failurePanel = panels[2];

        // The references are handed over before the first step, because Start of both components
        // runs in that step and should find them in place.
        gpm = all->addComponent<GamePlayManager>();
        gpm->totalAITrain = aiTrains;
        gpm->boatObject = boat;
        gpm->FlyingPlaneObj = plane;
        gpm->leftHandObject = leftHand;
        gpm->rightHandObject = rightHand;
        gf = all->addComponent<GeneralFunctions>();
        gf->popupBG.assign(panels, panels + 6);
        sound = e.createObject("SOUND")->addComponent<SoundProbe>();
        e.step(kStep); // Start of both (the controller turns the station ambience on)
        // Start has already made a station sound call by now. Without this clear, the
        // STATION_SOUND_ON row would find more than its own single call.
        sound->calls.clear();
        // Added after the first step and far down the track at z = -500, so it begins outside
        // every zone and its first move into one is a real enter.
        train = makeBody("Train", {0, 0, -500});
    }

    ~DriveScene() {
    }

    // A moving body (trigger volume with a kinematic Rigidbody) named `name`.
    lp::GameObject* makeBody(const std::string& name, lp::Vec3 at) {
        // The body is 1 unit wide and a zone 10, so along one axis they overlap while their
        // centres are less than 5.5 units apart.
        lp::GameObject* o = e.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<lp::Rigidbody>();
        o->addComponent<lp::BoxCollider>()->size = {1, 1, 1};
        return o;
    }

    // A static zone of 10 units with the dispatcher, centred at `at`.
    TrainDetectingScript* makeZone(const std::string& name, lp::Vec3 at = {0, 0, 0}) {
        // A zone reaches 5 units to each side of its centre. Tests that need several put them 40
        // units apart, so a body is in one at a time.
        lp::GameObject* z = e.createObject(name);
        z->transform().setPosition(at);
        z->addComponent<lp::BoxCollider>()->size = {10, 10, 10};
        return z->addComponent<TrainDetectingScript>();
    }

    void stepFor(float seconds) {
        // Adding 0.5 rounds to the nearest frame, since the float division can land just below a
        // whole number and the cast would then drop a frame. For example, 3.5 s gives 210 frames.
        int n = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < n; ++i)
            e.step(kStep);
    }

    // Puts `body` into the zone centre and runs one frame (the enter).
    void moveInto(lp::GameObject* body, const TrainDetectingScript* zone) {
        // The body jumps straight to the centre without crossing the space between, so zones on
        // the way are not triggered. Its old zone, if it was in one, sees it leave in the same
        // frame.
        body->transform().setPosition(zone->transform().position());
        e.step(kStep);
    }
    // Returns the body to the train's starting place and runs the one frame in which the zone
    // notices the exit.
    void moveAway(lp::GameObject* body) {
        body->transform().setPosition({0, 0, -500});
        e.step(kStep);
    }

    std::vector<lp::GameObject*> aiTrains;
    lp::GameObject* boat = nullptr;
    lp::GameObject* plane = nullptr;
    lp::GameObject* leftHand = nullptr;
    lp::GameObject* rightHand = nullptr;
    lp::GameObject* train = nullptr;
    SoundProbe* sound = nullptr;
};

// The test framework builds a new fixture object for each test, so each TEST_F gets its own
// freshly reset scene and can use the scene's members directly.
class Zones : public ::testing::Test, public DriveScene {};

// One row per zone name the train can enter, with the effect it must have. Every row also
// checks that a listed name is not taken for a station's name (the first matching row acts
// and the table is not read further).
TEST(ZoneTable, EachZoneNameHasItsEffectWhenTheTrainEnters) {
    // The before step is optional and prepares a state the zone has to change. The check runs
    // after the single frame in which the train enters.
    struct Case {
        std::string zone;
        std::function<void(DriveScene&)> before;
        std::function<void(DriveScene&)> check;
    };
    // The zone's name is the limit itself. The lower limit is set to 90 first, a value the zone
    // would have to overwrite if it touched both limits.
    auto limit = [](int v) {
        return Case{std::to_string(v), [](DriveScene&) { GameManager::speedLimit_Min = 90; },
                    [v](DriveScene&) {
                        EXPECT_EQ(GameManager::speedLimit, v);
                        EXPECT_EQ(GameManager::speedLimit_Min, 90) << "the lower limit is left as it is";
                    }};
    };
    // Takes a pointer to the flag, so one helper serves all the junction zones. The lever value of
    // 2 comes from the loop below and must survive the entry frame, because the reset is delayed.
    auto window = [](const char* zone, bool GeneralFunctions::*flag) {
        return Case{zone, nullptr, [flag](DriveScene& z) {
                        EXPECT_TRUE(z.gf->*flag);
                        EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TURN_GEAR), 2) << "lever reset waits 10 s";
                    }};
    };
    // The train number counts from 0 while the zone names count from 1, with no number for the
    // first: AITrainStop3 acts on index 2 and also makes it the current train.
    auto computerTrain = [](const char* zone, int train, bool run, int aiIndex) {
        return Case{zone,
                    [=](DriveScene& z) {
                        // Every train starts in the opposite state, so the check can tell that
                        // exactly one changed. For AITrainStop3 all five run before the entry, and
                        // afterwards only index 2 stands.
                        for (lp::GameObject* t : z.aiTrains)
                            t->getComponent<AITrainScript>()->isAITrainStart = !run;
                    },
                    [=](DriveScene& z) {
                        for (size_t i = 0; i < z.aiTrains.size(); ++i)
                            EXPECT_EQ(DriveScene::runs(z.aiTrains[i]), i == size_t(train) ? run : !run) << i;
                        EXPECT_EQ(z.gpm->aiIndex, aiIndex);
                    }};
    };
    std::vector<Case> cases = {
        limit(180),
        limit(150),
        limit(120),
        limit(100),
        limit(80),
        limit(50),
        limit(20),
        {"Complet", nullptr, [](DriveScene&) { EXPECT_TRUE(GameManager::isGameCompleted); }},
        computerTrain("AITrainStart", 0, true, 0),
        computerTrain("AITrainStop", 0, false, 0),
        computerTrain("AITrainStart2", 1, true, 1),
        computerTrain("AITrainStop2", 1, false, 1),
        computerTrain("AITrainStart3", 2, true, 2),
        computerTrain("AITrainStop3", 2, false, 2),
        computerTrain("AITrainStart4", 3, true, 3),
        computerTrain("AITrainStop4", 3, false, 3),
        computerTrain("AITrainStart5", 4, true, 4),
        computerTrain("AITrainStop5", 4, false, 4),
        {"GameOver", [](DriveScene&) { GameManager::failReason = "Signal Missed"; },
         [](DriveScene& z) {
             // The reason is set beforehand, so this shows that the zone ends the drive while
             // keeping the text that an earlier event left.
             EXPECT_TRUE(GameManager::isGameOver);
             EXPECT_EQ(GameManager::failReason, "Signal Missed") << "the fail text is not changed";
             EXPECT_TRUE(z.failurePanel->activeSelf());
         }},
        {"ACCU_BONUS_START", nullptr,
         [](DriveScene&) { EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::CROSSING_HORN), 1); }},
        {"ACCU_BONUS_STOP", [](DriveScene&) { lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1); },
         [](DriveScene&) { EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::CROSSING_HORN), 0); }},
        {"WIPER_BONUS_START", nullptr,
         [](DriveScene&) { EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), 1); }},
        {"WIPER_BONUS_STOP", [](DriveScene&) { lp::PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 1); },
         [](DriveScene&) { EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), 0); }},
        window("FirstRight", &GeneralFunctions::isFirstRight),
        window("SecondRight", &GeneralFunctions::isSecondRight),
        window("ThirdRight", &GeneralFunctions::isThirdRight),
        window("FourthRight", &GeneralFunctions::isFourthRight),
        window("FirstLeft", &GeneralFunctions::isFirstLeft),
        window("SecondLeft", &GeneralFunctions::isSecondLeft),
        window("ThirdLeft", &GeneralFunctions::isThirdLeft),
        {"BoatStart", nullptr,
         [](DriveScene& z) {
             EXPECT_TRUE(DriveScene::runs(z.boat));
             EXPECT_FALSE(DriveScene::runs(z.plane));
         }},
        {"PlaneStart", nullptr,
         [](DriveScene& z) {
             EXPECT_TRUE(DriveScene::runs(z.plane));
             EXPECT_FALSE(DriveScene::runs(z.boat));
         }},
        {"RightHandOn", nullptr,
         [](DriveScene& z) {
             // The routine shows the hand as soon as it starts, so both are visible within the
             // entry frame.
             EXPECT_TRUE(z.gpm->isRoutineRunning("waitForRightHandTutorial"));
             EXPECT_TRUE(z.rightHand->activeSelf());
         }},
        {"RightHandOff",
         [](DriveScene& z) {
             // Starts the blinking and shows the hand, so the zone has two things to undo.
             // Stopping the routine alone would leave the hand visible, and hiding the hand alone
             // would let it blink back on.
             z.gpm->StartCoroutine("waitForRightHandTutorial");
             z.rightHand->setActive(true);
         },
         [](DriveScene& z) {
             EXPECT_FALSE(z.gpm->isRoutineRunning("waitForRightHandTutorial"));
             EXPECT_FALSE(z.rightHand->activeSelf());
         }},
        {"LeftHandOn", nullptr,
         [](DriveScene& z) {
             EXPECT_TRUE(z.gpm->isRoutineRunning("waitForLeftHandTutorial"));
             EXPECT_TRUE(z.leftHand->activeSelf());
         }},
        {"LeftHandOff",
         [](DriveScene& z) {
             z.gpm->StartCoroutine("waitForLeftHandTutorial");
             z.leftHand->setActive(true);
         },
         [](DriveScene& z) {
             EXPECT_FALSE(z.gpm->isRoutineRunning("waitForLeftHandTutorial"));
             EXPECT_FALSE(z.leftHand->activeSelf());
         }},
        {"STATION_SOUND_ON", nullptr,
         [](DriveScene& z) { EXPECT_EQ(z.sound->calls, std::vector<std::string>{"Station_Sound_Start"}); }},
        {"STATION_SOUND_OFF", nullptr,
         [](DriveScene& z) { EXPECT_EQ(z.sound->calls, std::vector<std::string>{"Station_Sound_Stop"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("zone " + c.zone);
        // A fresh scene per row: nothing is left over from the row before.
        DriveScene s;
        // Set after the scene is built, because its constructor deletes all preferences. The
        // junction rows rely on this value.
        lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, 2);
        if (c.before) c.before(s);
        s.moveInto(s.train, s.makeZone(c.zone));
        c.check(s);
        // An unlisted name is stored as the station's name, so an empty string here shows that the
        // lookup ended at the matching row.
        EXPECT_EQ(GameManager::newStationName, "") << "a listed name is not a station's name";
    }
}

TEST_F(Zones, ZonesOtherThanTheSignalReactToTheTrainOnly) {
    // Has the same kind of volume as the player's train, so only its name can make the zones
    // ignore it.
    lp::GameObject* ai = makeBody("AITrain", {0, 0, -300});
    moveInto(ai, makeZone("180", {0, 0, 0}));
    moveInto(ai, makeZone("CHURCHGATE", {0, 0, 40}));
    // 50 is the limit the reset scene starts with, so the "180" zone had no effect.
    EXPECT_EQ(GameManager::speedLimit, 50);
    EXPECT_EQ(GameManager::newStationName, "");
    EXPECT_TRUE(signalsCleared().empty());

    // A name on no row is the station's name.
    moveInto(train, makeZone("CHURCHGATE", {0, 0, 80}));
    EXPECT_EQ(GameManager::newStationName, "CHURCHGATE");
}

TEST_F(Zones, AComputerTrainInTheSignalZoneClearsTheCurrentTrainsSignal) {
    TrainDetectingScript* signal = makeZone("SignalOn");
    moveInto(train, signal);
    EXPECT_TRUE(signalsCleared().empty()) << "the player's train does not clear the signal";
    // For the player's train this zone has no effect of its own, so its name is treated like that
    // of a station.
    EXPECT_EQ(GameManager::newStationName, "SignalOn");

    // The cleared signal belongs to the train the controller regards as current, here index 2, and
    // not to the body that entered, which has no mover at all.
    gpm->aiIndex = 2;
    moveInto(makeBody("AITrain", {0, 0, -300}), signal);
    EXPECT_EQ(signalsCleared(), std::vector<lp::GameObject*>{aiTrains[2]});
    EXPECT_TRUE(gpm->isRoutineRunning("waitFor_Delay_Signal_On"));
}

TEST_F(Zones, AJunctionZoneTogglesItsWindowAndEachEntryResetsTheLeverTenSecondsLater) {
    // Has to exist before the entry, since the message is written in that frame.
    lp::log::Capture log;
    TrainDetectingScript* zone = makeZone("FirstRight");
    lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, 2);
    moveInto(train, zone);
    EXPECT_TRUE(gf->isFirstRight);
    EXPECT_TRUE(log.contains("Turn_Check_Right"));

    stepFor(5);
    moveAway(train);
    moveInto(train, zone); // passed again without pressing the right button
    // Each entry flips the flag, so a second pass closes the window that the first one opened.
    EXPECT_FALSE(gf->isFirstRight);

    stepFor(4.5f); // about 9.6 s after the first entry
    // Counted from the first entry, 300 + 2 + 270 frames have passed, which is still short of the
    // 600 that make 10 s. The next 36 frames bring it to 608, just past the reset.
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TURN_GEAR), 2);
    stepFor(0.6f);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TURN_GEAR), 0);

    // The second entry's reset was not cancelled by the first one.
    lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, 1);
    stepFor(5);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::TURN_GEAR), 0);
}

TEST_F(Zones, BonusStartPulsesItsButtonForFourSecondsAndReentryRestartsThem) {
    lp::GameObject* horn = e.createObject("HornBtn");
    // This button has no pulse component, so its scale stays at 1.3 until the end of the 4 s sets
    // it back to one. That makes the end of the effect easy to detect.
    horn->transform().setLocalScale({1.3f, 1.3f, 1.3f});
    TrainDetectingScript* zone = makeZone("ACCU_BONUS_START");
    moveInto(train, zone);
    stepFor(3);
    moveAway(train);
    moveInto(train, zone); // again within the 4 s
    // This is about 6.5 s after the first entry but 3.5 s after the second. Had the first
    // countdown kept running, the scale would already be back at one.
    stepFor(3.5f);
    EXPECT_FLOAT_EQ(horn->transform().localScale().x, 1.3f) << "the 4 s began again at the second entry";
    stepFor(0.6f);
    EXPECT_EQ(horn->transform().localScale(), lp::Vec3::one());

    // Without the wiper button the wiper window still opens.
    moveInto(train, makeZone("WIPER_BONUS_START", {0, 0, 40}));
    // Waits past the 4 s, so that the end of the effect also runs without a button to reset.
    stepFor(5);
    EXPECT_EQ(lp::PlayerPrefs::GetInt(Keys::WIPER_ON_BONUS), 1);
}

TEST_F(Zones, TheHornButtonsOwnPulseRunsForFourSecondsThenStopsAtScaleOne) {
    lp::GameObject* horn = e.createObject("HornBtn");
    auto* pulse = horn->addComponent<Scalling>();
    pulse->setEnabled(false); // as the HUD has it until a bonus window opens
    // While the component is disabled the scale must not move, otherwise the growth checked later
    // would prove nothing about the zone.
    stepFor(1);
    EXPECT_EQ(horn->transform().localScale(), lp::Vec3::one());
    moveInto(train, makeZone("ACCU_BONUS_START"));
    stepFor(0.5f);
    EXPECT_TRUE(pulse->enabled());
    EXPECT_GT(horn->transform().localScale().x, 1.05f);
    // Together with the 0.5 s before, this makes 4.1 s, just past the end of the pulse.
    stepFor(3.6f);
    EXPECT_FALSE(pulse->enabled());
    EXPECT_EQ(horn->transform().localScale(), lp::Vec3::one());
    // One more second shows that the pulse has really stopped and was not merely caught while
    // passing through scale one.
    stepFor(1);
    EXPECT_EQ(horn->transform().localScale(), lp::Vec3::one());
}

TEST(CrashBodies, TheEngineRunningIntoATrainOrObstacleEndsTheDriveWithTrainCrash) {
    for (const char* body : {"Engine_New", "Coach", "Obstruct", "Couch_body", "Engin 2", "Train_body"}) {
        SCOPED_TRACE(body);
        DriveScene s;
        TrainDetectingScript* zone = s.makeZone(body);
        // The train stays inside while the engine enters next, so the crash depends on the
        // entering body's name and not on the zone being occupied.
        s.moveInto(s.train, zone); // the train's volume is no crash
        EXPECT_FALSE(GameManager::isGameOver);
        s.moveInto(s.makeBody("Engine_New", {0, 0, -300}), zone);
        EXPECT_TRUE(GameManager::isGameOver);
        EXPECT_EQ(GameManager::failReason, "Train Crash");
        // The explosion lasts 1 s before the drive fails, so the panel is checked shortly after
        // that.
        s.stepFor(1.1f);
        EXPECT_TRUE(s.failurePanel->activeSelf()) << "the failure panel follows the explosion";
    }
}

TEST_F(Zones, OtherBodiesAndEndedDrivesDoNotCrash) {
    lp::GameObject* engine = makeBody("Engine_New", {0, 0, -300});
    // The name merely begins like a crash body's. It has to match in full, so the engine passes
    // without a crash.
    moveInto(engine, makeZone("Obstruct2"));
    // Here the zone is a crash body but the one entering is not the engine, so both sides of the
    // collision have to fit.
    moveInto(makeBody("Coach", {0, 0, -300}), makeZone("Obstruct", {0, 0, 40}));
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::failReason, "");

    // A drive that has already failed is not ended a second time by a later collision.
    GameManager::isGameOver = true;
    GameManager::failReason = "Station Missed";
    moveInto(engine, makeZone("Coach", {0, 0, 80}));
    EXPECT_EQ(GameManager::failReason, "Station Missed");
}

TEST_F(Zones, StandingInTheStoppingPointStartsTheStationStopOnce) {
    TrainDetectingScript* stop = makeZone("TrainEndPoint");
    // The tests place the train by hand, so this value does not move it. The zone reads it to tell
    // a standing train from a rolling one.
    GameManager::speed = 3;
    moveInto(train, stop);
    stepFor(0.5f);
    EXPECT_FALSE(GameManager::isTrainStop) << "no stop while the train still moves";
    EXPECT_FALSE(stop->isStopFlag);

    GameManager::speed = 0;
    // The zone sees the standing train in each of these 300 frames, and isStopFlag keeps it from
    // starting the stop again.
    stepFor(5); // many physics steps standing
    EXPECT_TRUE(GameManager::isTrainStop);
    EXPECT_TRUE(stop->isStopFlag);
    // Each station stop moves on to the next camera, so a second run would have raised the index
    // above 1.
    EXPECT_EQ(gpm->cameraIndex, 1) << "the station stop ran once";

    // Leaving after the stop is the departure: ready for the next station.
    GameManager::speed = 10;
    // The exit finds the stop already made, so it clears both flags instead of failing the drive.
    // Compare the next test, which leaves without having stood.
    moveAway(train);
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_FALSE(GameManager::isTrainStop);
    EXPECT_FALSE(stop->isStopFlag);
    EXPECT_FALSE(failurePanel->activeSelf());
}

TEST_F(Zones, RollingThroughTheStoppingPointFailsWithStationMissed) {
    TrainDetectingScript* stop = makeZone("TrainEndPoint");
    // Even the slowest roll is no stop, because the speed has to be 0 while the train is inside.
    GameManager::speed = 1;
    moveInto(train, stop);
    stepFor(1);
    moveAway(train);
    EXPECT_TRUE(GameManager::isGameOver);
    EXPECT_EQ(GameManager::failReason, "Station Missed");
    // No explosion comes first here, so the panel is already open in the frame of the exit, unlike
    // after a crash.
    EXPECT_TRUE(failurePanel->activeSelf());
}

TEST_F(Zones, AStoppingPointOnlyCountsTheTrain) {
    TrainDetectingScript* stop = makeZone("TrainEndPoint");
    lp::GameObject* ai = makeBody("AITrain", {0, 0, -300});
    moveInto(ai, stop);
    stepFor(0.5f);
    // Leaving without a stop fails the drive for the player's train, so the exit of the computer
    // train is tested as well as its stay.
    ai->transform().setPosition({0, 0, -300});
    e.step(kStep);
    EXPECT_FALSE(GameManager::isTrainStop);
    EXPECT_FALSE(GameManager::isGameOver);

    // Standing in a zone of another name is no station stop.
    moveInto(train, makeZone("Stop", {0, 0, 40}));
    // Stays well beyond the entry frame, because a station stop is started by standing inside and
    // not by entering.
    stepFor(0.5f);
    EXPECT_FALSE(GameManager::isTrainStop);
}

} // namespace
