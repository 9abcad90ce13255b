#include "drive/TrainDetectingScript.h"

#include <array>
#include <string_view>

#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "state/Keys.h"

namespace {

constexpr std::string_view kTrain = "Train";
constexpr std::string_view kEngine = "Engine_New";
constexpr std::string_view kAITrain = "AITrain";
constexpr std::string_view kStopPoint = "TrainEndPoint";

// Calls a method of the sound manager on "SOUND" by name, when that object is in the scene
// and one of its scripts has the method.
void callSoundManager(const std::string& method) {
    lp::GameObject* sound = lp::findObject("SOUND");
    if (!sound) return;
    for (auto& c : sound->components()) {
        auto* b = dynamic_cast<lp::Behaviour*>(c.get());
        if (b && b->type() && b->type()->findMethod(method)) {
            b->callMethod(method);
            return;
        }
    }
}

void toggleMover(lp::GameObject* moverObject) {
    if (moverObject && TrainDetectingScript::toggleMoverStart) TrainDetectingScript::toggleMoverStart(*moverObject);
}

// Junction windows of the command handler, toggled by the zones of the same name.
void toggleWindow(bool GeneralFunctions::*window) {
    if (GeneralFunctions* gf = GeneralFunctions::instance) gf->*window = !(gf->*window);
}

// Bodies that crash when the player's engine runs into them.
constexpr std::array<std::string_view, 6> kCrashBodies = {"Engine_New", "Coach",       "Obstruct",
                                                          "Couch_body", "Engin 2", "Train_body"};

} // namespace

void TrainDetectingScript::OnTriggerEnter(lp::Collider& other) {
    const std::string& zone = gameObject().name();
    const std::string& who = other.name();
    GamePlayManager* gpm = GamePlayManager::instance;

    // Check 1: the player's train entering a zone. The zone's name picks one row; the first
    // equal name acts and the rest are skipped. A name on no row is a station's name.
    if (who == kTrain) {
        using Action = void (*)(TrainDetectingScript&, GamePlayManager*);
        struct Row {
            std::string_view name;
            Action act;
        };
        static const Row rows[] = {
            {"180", [](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = 180; }},
            {"150", [](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = 150; }},
            {"120", [](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = 120; }},
            {"100", [](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = 100; }},
            {"80", [](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = 80; }},
            {"50", [](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = 50; }},
            {"20", [](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = 20; }},
            {"Complet", [](TrainDetectingScript&, GamePlayManager*) { GameManager::isGameCompleted = true; }},
            {"AITrainStart", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels(1); }},
            {"AITrainStop", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels(2); }},
            {"AITrainStart2", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(1, 1); }},
            {"AITrainStop2", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(2, 1); }},
            {"AITrainStart3", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(1, 2); }},
            {"AITrainStop3", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(2, 2); }},
            {"AITrainStart4", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(1, 3); }},
            {"AITrainStop4", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(2, 3); }},
            {"AITrainStart5", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(1, 4); }},
            {"AITrainStop5", [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->aiTrainTravels2(2, 4); }},
            {"GameOver",
             [](TrainDetectingScript&, GamePlayManager*) {
                 if (GeneralFunctions::instance) GeneralFunctions::instance->gameOver();
             }},
            {"ACCU_BONUS_START",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 1);
                 z.StopCoroutine("waitForHornBtnPulse");
                 z.StartCoroutine("waitForHornBtnPulse");
             }},
            {"ACCU_BONUS_STOP",
             [](TrainDetectingScript&, GamePlayManager*) { lp::PlayerPrefs::SetInt(Keys::CROSSING_HORN, 0); }},
            {"WIPER_BONUS_START",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 lp::PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 1);
                 z.StopCoroutine("waitForWiperBtnPulse");
                 z.StartCoroutine("waitForWiperBtnPulse");
             }},
            {"WIPER_BONUS_STOP",
             [](TrainDetectingScript&, GamePlayManager*) { lp::PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 0); }},
            {"FirstRight",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 toggleWindow(&GeneralFunctions::isFirstRight);
                 lp::log::info("Turn_Check_Right");
                 z.StartCoroutine("waitForTurnGearReset");
             }},
            {"SecondRight",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 toggleWindow(&GeneralFunctions::isSecondRight);
                 z.StartCoroutine("waitForTurnGearReset");
             }},
            {"ThirdRight",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 toggleWindow(&GeneralFunctions::isThirdRight);
                 z.StartCoroutine("waitForTurnGearReset");
             }},
            {"FourthRight",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 toggleWindow(&GeneralFunctions::isFourthRight);
                 z.StartCoroutine("waitForTurnGearReset");
             }},
            {"FirstLeft",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 toggleWindow(&GeneralFunctions::isFirstLeft);
                 z.StartCoroutine("waitForTurnGearReset");
                 lp::log::info("Turn_Check_Left");
             }},
            {"SecondLeft",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 toggleWindow(&GeneralFunctions::isSecondLeft);
                 z.StartCoroutine("waitForTurnGearReset");
             }},
            {"ThirdLeft",
             [](TrainDetectingScript& z, GamePlayManager*) {
                 toggleWindow(&GeneralFunctions::isThirdLeft);
                 z.StartCoroutine("waitForTurnGearReset");
             }},
            {"BoatStart", [](TrainDetectingScript&, GamePlayManager* g) { if (g) toggleMover(g->boatObject); }},
            {"PlaneStart", [](TrainDetectingScript&, GamePlayManager* g) { if (g) toggleMover(g->FlyingPlaneObj); }},
            {"RightHandOn",
             [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->StartCoroutine("waitForRightHandTutorial"); }},
            {"RightHandOff",
             [](TrainDetectingScript&, GamePlayManager* g) {
                 if (!g) return;
                 g->StopCoroutine("waitForRightHandTutorial");
                 if (g->rightHandObject) g->rightHandObject->setActive(false);
             }},
            {"LeftHandOn",
             [](TrainDetectingScript&, GamePlayManager* g) { if (g) g->StartCoroutine("waitForLeftHandTutorial"); }},
            {"LeftHandOff",
             [](TrainDetectingScript&, GamePlayManager* g) {
                 if (!g) return;
                 g->StopCoroutine("waitForLeftHandTutorial");
                 if (g->leftHandObject) g->leftHandObject->setActive(false);
             }},
            {"STATION_SOUND_ON", [](TrainDetectingScript&, GamePlayManager*) { callSoundManager("Station_Sound_Start"); }},
            {"STATION_SOUND_OFF", [](TrainDetectingScript&, GamePlayManager*) { callSoundManager("Station_Sound_Stop"); }},
        };
        bool matched = false;
        for (const Row& row : rows) {
            if (row.name == zone) {
                row.act(*this, gpm);
                matched = true;
                break;
            }
        }
        if (!matched) GameManager::newStationName = zone;
    }

    // Check 2, for every entering object.
    if (who == kAITrain && zone == "SignalOn" && gpm) gpm->aiTrainTravels(3);

    if (who == kEngine) {
        bool crashBody = false;
        for (std::string_view body : kCrashBodies) crashBody = crashBody || body == zone;
        // A drive that has already ended (the engine stands still) cannot crash again: a
        // second crash would end and pay out the drive a second time.
        if (crashBody && !GameManager::isGameOver) {
            if (gpm) gpm->trainAccedent();
            GameManager::failReason = "Train Crash";
        }
    }
}

void TrainDetectingScript::OnTriggerStay(lp::Collider& other) {
    if (gameObject().name() != kStopPoint || other.name() != kTrain) return;
    if (GameManager::speed > 0) return;
    if (isStopFlag) return; // this stand is registered already
    GameManager::isTrainStop = true;
    isStopFlag = true;
    if (GamePlayManager* gpm = GamePlayManager::instance) gpm->StartCoroutine("newStationStopSign");
}

void TrainDetectingScript::OnTriggerExit(lp::Collider& other) {
    if (gameObject().name() != kStopPoint || other.name() != kTrain) return;
    if (!GameManager::isTrainStop) {
        // Rolled through the stopping point without coming to a stand.
        GameManager::isGameOver = true;
        GameManager::failReason = "Station Missed";
        if (GeneralFunctions::instance) GeneralFunctions::instance->gameOver();
        return;
    }
    isStopFlag = false;
    GameManager::isTrainStop = false;
}

lp::Routine TrainDetectingScript::buttonPulse(const char* buttonName) {
    lp::ObjectRef button = lp::findObject(buttonName);
    if (!button) co_return;
    // The pulse is the button's Scalling effect, when the button carries one.
    if (lp::Component* pulse = button->getComponentByType("Scalling")) pulse->setEnabled(true);
    co_await lp::WaitForSeconds(4);
    if (!button) co_return;
    if (lp::Component* pulse = button->getComponentByType("Scalling")) pulse->setEnabled(false);
    button->transform().setLocalScale(lp::Vec3::one());
}

lp::Routine TrainDetectingScript::waitForHornBtnPulse() { return buttonPulse("HornBtn"); }
lp::Routine TrainDetectingScript::waitForWiperBtnPulse() { return buttonPulse("WiperBtn"); }

lp::Routine TrainDetectingScript::waitForTurnGearReset() {
    co_await lp::WaitForSeconds(10);
    lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, 0);
}
