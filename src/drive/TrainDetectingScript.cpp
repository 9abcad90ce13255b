#include "drive/TrainDetectingScript.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "drive/GamePlayManager.h"
#include "drive/GeneralFunctions.h"
#include "drive/SceneCalls.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "train/AITrainScript.h"

namespace {

constexpr std::string_view kTrain = "Train";
constexpr std::string_view kEngine = "Engine_New";
constexpr std::string_view kAITrain = "AITrain";
constexpr std::string_view kStopPoint = "TrainEndPoint";

// Bodies that crash when the player's engine runs into them.
constexpr std::array<std::string_view, 6> kCrashBodies = {"Engine_New", "Coach",   "Obstruct",
                                                          "Couch_body", "Engin 2", "Train_body"};

// One row of the zone-name table: what entering a zone of that name does.
using ZoneAction = std::function<void(TrainDetectingScript& zone, GamePlayManager* controller)>;
struct ZoneRow {
    std::string_view name;
    ZoneAction act;
};

ZoneAction speedLimit(int limit) {
    return [limit](TrainDetectingScript&, GamePlayManager*) { GameManager::speedLimit = limit; };
}
ZoneAction computerTrain(int isFlag) {
    return [isFlag](TrainDetectingScript&, GamePlayManager* g) {
        if (g) g->aiTrainTravels(isFlag);
    };
}
ZoneAction numberedComputerTrain(int isFlag, int train) {
    return [isFlag, train](TrainDetectingScript&, GamePlayManager* g) {
        if (g) g->aiTrainTravels2(isFlag, train);
    };
}
// A bonus window opens (1) or closes (0); an opening one pulses its button.
ZoneAction bonusWindow(const char* key, int open, const char* pulseRoutine = nullptr) {
    return [key, open, pulseRoutine](TrainDetectingScript& z, GamePlayManager*) {
        lp::PlayerPrefs::SetInt(key, open);
        if (!pulseRoutine) return;
        z.StopCoroutine(pulseRoutine); // a second entry starts the 4 s again
        z.StartCoroutine(pulseRoutine);
    };
}
// A junction window of the command handler opens or closes (each entry inverts it), and the
// turn lever goes back to straight ten seconds later.
ZoneAction junctionWindow(bool GeneralFunctions::*window, const char* logLine = nullptr) {
    return [window, logLine](TrainDetectingScript& z, GamePlayManager*) {
        if (GeneralFunctions* gf = GeneralFunctions::instance) gf->*window = !(gf->*window);
        if (logLine) lp::log::info(logLine);
        z.StartCoroutine("waitForTurnGearReset");
    };
}
ZoneAction mover(lp::GameObject* GamePlayManager::*object) {
    return [object](TrainDetectingScript&, GamePlayManager* g) {
        lp::GameObject* o = g ? g->*object : nullptr;
        if (auto* m = o ? o->getComponent<AITrainScript>() : nullptr) m->isAITrainStart = !m->isAITrainStart;
    };
}
ZoneAction handOn(const char* routine) {
    return [routine](TrainDetectingScript&, GamePlayManager* g) {
        if (g) g->StartCoroutine(routine);
    };
}
ZoneAction handOff(const char* routine, lp::GameObject* GamePlayManager::*hand) {
    return [routine, hand](TrainDetectingScript&, GamePlayManager* g) {
        if (!g) return;
        g->StopCoroutine(routine);
        if (g->*hand) (g->*hand)->setActive(false);
    };
}
ZoneAction soundManager(const char* method) {
    return [method](TrainDetectingScript&, GamePlayManager*) { SceneCalls::sound(method); };
}

// The zone names, top to bottom; the first equal name acts. A name on no row is a station's
// name (the zones at a station are named after it).
const std::vector<ZoneRow>& zoneTable() {
    static const std::vector<ZoneRow> rows = {
        {"180", speedLimit(180)},
        {"150", speedLimit(150)},
        {"120", speedLimit(120)},
        {"100", speedLimit(100)},
        {"80", speedLimit(80)},
        {"50", speedLimit(50)},
        {"20", speedLimit(20)},
        {"Complet", [](TrainDetectingScript&, GamePlayManager*) { GameManager::isGameCompleted = true; }},
        {"AITrainStart", computerTrain(1)},
        {"AITrainStop", computerTrain(2)},
        {"AITrainStart2", numberedComputerTrain(1, 1)},
        {"AITrainStop2", numberedComputerTrain(2, 1)},
        {"AITrainStart3", numberedComputerTrain(1, 2)},
        {"AITrainStop3", numberedComputerTrain(2, 2)},
        {"AITrainStart4", numberedComputerTrain(1, 3)},
        {"AITrainStop4", numberedComputerTrain(2, 3)},
        {"AITrainStart5", numberedComputerTrain(1, 4)},
        {"AITrainStop5", numberedComputerTrain(2, 4)},
        {"GameOver",
         [](TrainDetectingScript&, GamePlayManager*) {
             if (GeneralFunctions::instance) GeneralFunctions::instance->gameOver();
         }},
        {"ACCU_BONUS_START", bonusWindow(Keys::CROSSING_HORN, 1, "waitForHornBtnPulse")},
        {"ACCU_BONUS_STOP", bonusWindow(Keys::CROSSING_HORN, 0)},
        {"WIPER_BONUS_START", bonusWindow(Keys::WIPER_ON_BONUS, 1, "waitForWiperBtnPulse")},
        {"WIPER_BONUS_STOP", bonusWindow(Keys::WIPER_ON_BONUS, 0)},
        {"FirstRight", junctionWindow(&GeneralFunctions::isFirstRight, "Turn_Check_Right")},
        {"SecondRight", junctionWindow(&GeneralFunctions::isSecondRight)},
        {"ThirdRight", junctionWindow(&GeneralFunctions::isThirdRight)},
        {"FourthRight", junctionWindow(&GeneralFunctions::isFourthRight)},
        {"FirstLeft", junctionWindow(&GeneralFunctions::isFirstLeft, "Turn_Check_Left")},
        {"SecondLeft", junctionWindow(&GeneralFunctions::isSecondLeft)},
        {"ThirdLeft", junctionWindow(&GeneralFunctions::isThirdLeft)},
        {"BoatStart", mover(&GamePlayManager::boatObject)},
        {"PlaneStart", mover(&GamePlayManager::FlyingPlaneObj)},
        {"RightHandOn", handOn("waitForRightHandTutorial")},
        {"RightHandOff", handOff("waitForRightHandTutorial", &GamePlayManager::rightHandObject)},
        {"LeftHandOn", handOn("waitForLeftHandTutorial")},
        {"LeftHandOff", handOff("waitForLeftHandTutorial", &GamePlayManager::leftHandObject)},
        {"STATION_SOUND_ON", soundManager("Station_Sound_Start")},
        {"STATION_SOUND_OFF", soundManager("Station_Sound_Stop")},
    };
    return rows;
}

} // namespace

void TrainDetectingScript::OnTriggerEnter(lp::Collider& other) {
    const std::string& zone = gameObject().name();
    const std::string& who = other.name();
    GamePlayManager* gpm = GamePlayManager::instance;

    // Check 1: the player's train entering a zone acts by the zone's name.
    if (who == kTrain) {
        bool matched = false;
        for (const ZoneRow& row : zoneTable()) {
            if (row.name == zone) {
                row.act(*this, gpm);
                matched = true;
                break;
            }
        }
        if (!matched) GameManager::newStationName = zone;
    }

    // Check 2, for every entering object: a computer train clears the signal for the player...
    if (who == kAITrain && zone == "SignalOn" && gpm) gpm->aiTrainTravels(3);

    // ... and the player's engine crashes into the bodies of trains and obstacles.
    if (who == kEngine) {
        bool crashBody = false;
        for (std::string_view body : kCrashBodies)
            crashBody = crashBody || body == zone;
        // A drive that has already ended (the engine stands still) cannot crash again: a
        // second crash would end the drive, and pay out its fuel, a second time.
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

lp::Routine TrainDetectingScript::waitForHornBtnPulse() {
    return buttonPulse("HornBtn");
}
lp::Routine TrainDetectingScript::waitForWiperBtnPulse() {
    return buttonPulse("WiperBtn");
}

lp::Routine TrainDetectingScript::waitForTurnGearReset() {
    co_await lp::WaitForSeconds(10);
    lp::PlayerPrefs::SetInt(Keys::TURN_GEAR, 0);
}

// ---- Scene binding ----

void TrainDetectingScript::bind() {
    lp::Registry::add<TrainDetectingScript>("TrainDetectingScript")
        .field("isStopFlag", &TrainDetectingScript::isStopFlag)
        .routine("waitForHornBtnPulse", &TrainDetectingScript::waitForHornBtnPulse)
        .routine("waitForWiperBtnPulse", &TrainDetectingScript::waitForWiperBtnPulse)
        .routine("waitForTurnGearReset", &TrainDetectingScript::waitForTurnGearReset);
}
