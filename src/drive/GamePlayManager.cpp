/*
 * Runs a drive through named coroutines and delayed calls that meet in shared state: GameManager's
 * speed, limits, message and end flags, the saved keys, and the private crash and hold flags. The
 * lever sets a target and a self-repeating delayed call walks the speed towards it; the clock and
 * the speed watch restart themselves in the same way. Start resets this state and puts up the
 * waiting display, which leads to the green signal and the clock. A station stop halts the clock
 * and may hold the train until Continue. A crash or a level result makes these loops end.
 */
#include "drive/GamePlayManager.h"

#include <cstdio>

#include "drive/GeneralFunctions.h"
#include "drive/SceneCalls.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Watch.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"
#include "train/AITrainScript.h"

using lp::PlayerPrefs;

namespace {

// Sprites of signalSprite.
constexpr int kRedSprite = 0;
constexpr int kGreenSprite = 2;

int selectedTrain() {
    return PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
}

// Scene references may be unset; a null object is skipped, so callers need no check of their own.
void setActive(lp::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// The persistent sound manager lives on the object "SOUND" and is reached by the names of its
// operations ("Game_PlaySound_Start", "SliderDrag_Sound", ...): it plugs in by registering them.
// Without a "SOUND" object the call is skipped; a "SOUND" without the operation is reported.
void soundManager(const char* method) {
    if (!SceneCalls::sound(method) && lp::findObject(SceneCalls::kSoundObject))
        lp::log::warn(std::string("SOUND has no operation '") + method + "'");
}

// The coach checker (type "Train_Coach_CHECK") sets the coaches back in line behind the engine
// at a station stop; it is reached by its registered operation "Coach_POS_Reset". Skipped when
// the scene has none.
void resetCoachPositions() {
    lp::Engine* e = lp::Engine::current();
    if (!e) return;
    lp::GameObject* holder = nullptr;
    // The callback has no result with which to end the walk, so the test of holder keeps the first
    // match and ignores later ones.
    e->forEachObject([&](lp::GameObject& o) {
        if (!holder && o.activeInHierarchy() && o.getComponentByType("Train_Coach_CHECK")) holder = &o;
    });
    if (holder) {
        // The component is known here by its type name alone, so the cast and the lookup of the
        // operation must both succeed before it is called by name.
        auto* b = dynamic_cast<lp::Behaviour*>(holder->getComponentByType("Train_Coach_CHECK"));
        if (b && b->type() && b->type()->findMethod("Coach_POS_Reset")) b->callMethod("Coach_POS_Reset");
    }
}

} // namespace

// ---- Helpers --------------------------------------------------------------------------------------

std::string GamePlayManager::formatDriveTime(int totalSeconds) {
    // Negative input shows as 00:00. Minutes are not carried into hours: 3725 s gives 62 and 5,
    // shown as "62:05".
    if (totalSeconds < 0) totalSeconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", totalSeconds / 60, totalSeconds % 60);
    return buf;
}

lp::Color GamePlayManager::speedColour(int speed, int limitMin, int limitMax) {
    // Both limits count as inside: with limits 20 and 60, the speeds 20 and 60 get the in-limits
    // colour, 19 and 61 the other one.
    return (limitMin <= speed && speed <= limitMax) ? kSpeedColourInLimits : kSpeedColourOutOfLimits;
}

int GamePlayManager::controlRating() {
    // An unset rating (0) would make the step interval infinite and leave the speed stuck
    // after its first step: a rating below 1 counts as 1.
    return SavedNumbers::trainRating(selectedTrain(), SavedNumbers::Rating::Control);
}

void GamePlayManager::colourSpeedLabel() {
    if (speedLabel)
        speedLabel->color =
            speedColour(GameManager::speed, GameManager::speedLimit_Min, GameManager::speedLimit);
}

void GamePlayManager::showSpeed() {
    if (!speedLabel) return;
    std::string shown = std::to_string(GameManager::speed);
    // The text is written when the number differs, but the colour is refreshed on each call,
    // because the limits can change while the speed stays the same.
    if (speedLabel->text != shown) speedLabel->text = std::move(shown);
    colourSpeedLabel();
}

bool GamePlayManager::bannerShowing() const {
    return messageDisplayObject && messageDisplayObject->activeSelf();
}

void GamePlayManager::setBannerActive(bool on) {
    setActive(messageDisplayObject, on);
}

void GamePlayManager::showBanner(const std::string& text) {
    // The text is set before the banner comes up and stays in msgDisplay after the banner is
    // hidden. waitForOverSpeed compares it to recognise its own messages.
    GameManager::msgDisplay = text;
    setBannerActive(true);
}

void GamePlayManager::setSignalSprite(int spriteIndex) {
    // An index without a picture leaves the previous one in place.
    if (signalImg && spriteIndex >= 0 && spriteIndex < static_cast<int>(signalSprite.size()))
        signalImg->sprite = signalSprite[static_cast<size_t>(spriteIndex)];
}

void GamePlayManager::showSignalIcon(int spriteIndex) {
    setActive(signalImg_BG_OBJ, true);
    if (signalImg) signalImg->setEnabled(true);
    setSignalSprite(spriteIndex);
}

void GamePlayManager::hideSignalIcon() {
    setActive(signalImg_BG_OBJ, false);
    if (signalImg) signalImg->setEnabled(false);
}

void GamePlayManager::enableStationCamera(int index) {
    // Callers count their index upwards without knowing how many cameras the scene has; past the
    // end, no station camera is enabled.
    if (index >= 0 && index < static_cast<int>(cameraObject.size()) &&
        cameraObject[static_cast<size_t>(index)])
        cameraObject[static_cast<size_t>(index)]->setEnabled(true);
}

void GamePlayManager::enableDrivingCameraZero() {
    GeneralFunctions* gf = GeneralFunctions::instance;
    if (gf && !gf->variousTrainCamera.empty() && gf->variousTrainCamera[0])
        gf->variousTrainCamera[0]->setEnabled(true);
}

void GamePlayManager::playHorn() {
    GeneralFunctions* gf = GeneralFunctions::instance;
    if (GameManager::isSoundOnOff() && gf && gf->hornSound) gf->hornSound->play();
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void GamePlayManager::Awake() {
    instance = this;
}

void GamePlayManager::Start() {
    // 1.
    instance = this;
    setActive(continuePanel, false);

    // 2. Branch flags: restored on a resume, cleared (with their keys) on a fresh drive.
    const int saveLastStop = PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP);
    // A saved stop above 0 marks a resume. A fresh drive clears the keys as well as the flags,
    // otherwise a later resume would bring back turns taken in an earlier drive.
    if (saveLastStop > 0) {
        Last_TurnCHECK();
    } else {
        GameManager::isFirstRightTurn = GameManager::isSecondRightTurn = GameManager::isThridRightTurn =
            GameManager::isFourthRightTurn = false;
        GameManager::isFirstLeftTurn = GameManager::isSecondLeftTurn = GameManager::isThirdLeftTurn =
            GameManager::isFourthLeftTurn = false;
        for (const char* key : {Keys::FIRST_RT, Keys::FIRST_LT, Keys::SECOND_RT, Keys::SECOND_LT,
                                Keys::THIRD_RT, Keys::THIRD_LT, Keys::FORTH_RT, Keys::FORTH_LT})
            PlayerPrefs::SetInt(key, 0);
    }

    // 3.
    GameManager::isGameCompleted = false;
    // A fresh drive begins with computer train 0; step 12 replaces this with the saved train on a
    // resume.
    aiIndex = 0;
    // lightHandling picks its station camera from this value and then moves it on, so it must be
    // set before step 7.
    camindex = saveLastStop;

    // 4.
    GameManager::accuracy = saveLastStop != 0 ? PlayerPrefs::GetInt(Keys::SAVE_LAST_Accuracy) : 100;

    // 5.
    GameManager::speedLimit_Min = 0;
    // The earnings belong to GameManager, not to this object, so those of the previous drive would
    // carry over without this reset.
    GameManager::Lvl_XP = 0;
    GameManager::Lvl_Acc_Earn = 0;
    GameManager::Lvl_Horn_Earn = 0;
    GameManager::Lvl_Total_Earning = 0;
    GameManager::Lvl_Wiper_Earn = 0;

    // 6. Both bonus windows closed.
    PlayerPrefs::SetInt(Keys::CROSSING_HORN, 0);
    PlayerPrefs::SetInt(Keys::WIPER_ON_BONUS, 0);

    // 7.
    Last_Camera_CHK = true;
    // Starts the five-second wait for the green signal as well as the display. The clock is
    // started from there, after the resets of step 10.
    lightHandling();

    // 8.
    StartCoroutine("waitForOverSpeed");

    // 9. Loading-screen sound off, in-drive music and station ambience on.
    soundManager("Loading_SC_Sound_Stop");
    soundManager("Game_PlaySound_Start");
    soundManager("Station_Sound_Start");

    // 10.
    minutes = 0;
    // The clock is zeroed on a resume too. Last_Save_Timer_CALL therefore has to run after this
    // point, or the restored time is lost.
    timer = 0;
    seconds = 0;
    if (timerLbl) timerLbl->text = formatDriveTime(0);
    Total_Time = 0;

    // 11.
    Accelerator_speed = 1.0f / static_cast<float>(controlRating());

    // 12.
    if (saveLastStop >= 1) aiIndex = PlayerPrefs::GetInt(Keys::SAVE_LAST_AI_TRAIN_RUN);

    // 13.
    StartCoroutine("setFlag");
}

void GamePlayManager::Update() {
    // An ended drive's lever no longer moves (its position and percent stay as they were).
    if (speedUpSlider && speedUpSlider->interactable && driveEnded()) speedUpSlider->interactable = false;
    if (speedUpSlider) {
        const float max = speedUpSlider->maxValue;
        // A lever with maximum 0 reads as 0 percent instead of dividing by zero. Value 30 of 120
        // gives 25.
        Train_Slider_Val = max != 0 ? speedUpSlider->value() / max * 100.0f : 0.0f;
    }
    colourSpeedLabel();
}

void GamePlayManager::LateUpdate() {
    // The speed steps are not the only writer of the speed (the emergency brake, leaving the
    // drive): the label shows whatever the speed is once the frame's changes are done.
    showSpeed();
}

void GamePlayManager::OnApplicationQuit() {
    settleEndedDrive();
}

void GamePlayManager::OnDestroy() {
    // Clears the pointer only if it is still this object's: when the next scene's controller has
    // already registered itself, the end of the old one must not remove it.
    if (instance == this) instance = nullptr;
}

// ---- Speed lever --------------------------------------------------------------------------------

void GamePlayManager::trainSpeedslider() {
    soundManager("SliderDrag_Sound");
    if (!speedUpSlider) return;
    // The range has to fit the selected train before the value is read as the target. A lever at
    // 47.9 then gives the target 47.
    speedUpSlider->setMaxValue(
        static_cast<float>(SavedNumbers::trainRating(selectedTrain(), SavedNumbers::Rating::Speed)));
    maxSpeed = static_cast<int>(speedUpSlider->value()); // cut towards zero
    increaseOrDecreaseTrainSpeed();
}

void GamePlayManager::increaseOrDecreaseTrainSpeed() {
    if (!speedUpSlider) return;
    const float v = speedUpSlider->value();
    // An event that brings the same value leaves a running step chain in its rhythm instead of
    // delaying it again.
    if (v != currentSliderValue) {
        // At most one step chain: a lever that keeps moving postpones the next step.
        CancelInvoke("waitForSpeedLabelIncrease");
        Invoke("waitForSpeedLabelIncrease", kFirstStepDelay);
    }
    currentSliderValue = v;
}

void GamePlayManager::waitForSpeedLabelIncrease() {
    // Each call makes one step and books the next, so a return without booking ends the chain.
    // From speed 10 with target 12, two calls give 11 and 12, and the third returns here. A lever
    // move or releaseFromStation starts a new chain.
    if (GameManager::isGameOver || driveEnded() || GameManager::speed == maxSpeed) return;
    // Standing at the platform until Continue: the lever keeps its target, the speed waits.
    // The release starts the steps again.
    if (heldAtStation_) return;
    if (GameManager::speed < maxSpeed)
        ++GameManager::speed;
    else
        --GameManager::speed;
    showSpeed();
    Invoke("waitForSpeedLabelIncrease", Accelerator_speed);
}

void GamePlayManager::releaseFromStation() {
    if (!heldAtStation_) return;
    heldAtStation_ = false;
    // During the hold a step call returns without booking another, so the chain must be started
    // anew. A step still pending from a recent lever move is cancelled first, to keep to one
    // chain. With the speed already on target nothing is booked.
    if (GameManager::speed != maxSpeed) {
        CancelInvoke("waitForSpeedLabelIncrease");
        Invoke("waitForSpeedLabelIncrease", kFirstStepDelay);
    }
}

// ---- Drive timer and display --------------------------------------------------------------------

void GamePlayManager::startTimer() {
    // Reloads the running count from timer, so this is for the start of a drive and not for going
    // on after a stop. The old routine is stopped first, as two running at once would count each
    // second twice.
    secTimer = timer;
    StopCoroutine("waitForStartTimer");
    StartCoroutine("waitForStartTimer");
}

lp::Routine GamePlayManager::waitForStartTimer() {
    co_await lp::WaitForSeconds(1);
    if (GameManager::isGameOver || driveEnded()) co_return; // the clock stands still once the drive is over
    secTimer = SavedNumbers::add(secTimer, 1);
    minutes = static_cast<float>(secTimer / 60);
    seconds = static_cast<float>(secTimer % 60);
    if (timerLbl) timerLbl->text = formatDriveTime(secTimer);
    const int train = selectedTrain();
    // The driven seconds are added to the selected train's quest total one at a time, so a drive
    // that is broken off still counts. A selection outside the known trains adds nothing.
    if (train >= Keys::kFirstTrain && train <= Keys::kLastTrain) {
        SavedNumbers::addInt(Keys::trainQuestTotalDriveSec(train), 1);
    }
    Total_Time = secTimer;
    // One run covers one second and starts its successor by name, so StopCoroutine with that name
    // halts the clock while secTimer keeps what was counted. A count still at or below 0 here ends
    // the clock: -5 would become -4 and go no further.
    if (secTimer > 0 && !GameManager::isGameOver) StartCoroutine("waitForStartTimer");
}

void GamePlayManager::lightHandling() {
    showBanner(kWaitingForPassengers);
    // The driving cameras go off as a group before a single station camera takes over.
    setActive(All_Camera_Obj, false);
    if (PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP) <= 0) {
        enableStationCamera(0);
    } else {
        enableStationCamera(camindex);
        // A resume at stop 2 shows camera 2 and leaves 3 here. Station stops do not use this
        // count; they keep their own in cameraIndex.
        camindex = SavedNumbers::add(camindex, 1);
    }
    setActive(waitingObject, true);
    showSignalIcon(kRedSprite);
    StartCoroutine("waitForGreenLight");
}

void GamePlayManager::cameraReDeclaraction() {
    // Every station camera is switched off, whichever was last shown, so that none stays on beside
    // the driving group.
    for (lp::Camera* c : cameraObject)
        if (c) c->setEnabled(false);
    setActive(All_Camera_Obj, true);
}

lp::Routine GamePlayManager::setFlag() {
    // Real time, so the eight seconds also pass while game time is paused or slowed.
    co_await lp::WaitForSecondsRealtime(8);
    firstLoad = true;
}

// ---- Resume from a save point -------------------------------------------------------------------

void GamePlayManager::Last_TurnCHECK() {
    // A turn counts as taken at exactly 1; any other stored number reads as not taken.
    auto taken = [](const char* key) { return PlayerPrefs::GetInt(key) == 1; };
    GameManager::isFirstRightTurn = taken(Keys::FIRST_RT);
    GameManager::isFirstLeftTurn = taken(Keys::FIRST_LT);
    GameManager::isSecondRightTurn = taken(Keys::SECOND_RT);
    GameManager::isSecondLeftTurn = taken(Keys::SECOND_LT);
    GameManager::isThridRightTurn = taken(Keys::THIRD_RT);
    GameManager::isThirdLeftTurn = taken(Keys::THIRD_LT);
    GameManager::isFourthRightTurn = taken(Keys::FORTH_RT);
    GameManager::isFourthLeftTurn = taken(Keys::FORTH_LT);
}

void GamePlayManager::Last_Save_Timer_CALL() {
    int t = PlayerPrefs::GetInt(Keys::LAST_SAVE_TIMER);
    // A negative drive time would stop the clock for good: the save is damaged, the clock starts at 0.
    if (t < 0) {
        lp::log::warn("saved \"" + std::string(Keys::LAST_SAVE_TIMER) + "\" is damaged (" +
                      std::to_string(t) + ", expected seconds from 0 up): the drive clock starts at 00:00");
        t = 0;
    }
    // Both counters are needed: startTimer copies timer into secTimer at the green signal, and a
    // station stop before that saves secTimer back to the same key.
    secTimer = t;
    timer = t;
    minutes = static_cast<float>(t / 60);
    seconds = static_cast<float>(t % 60);
    if (timerLbl) timerLbl->text = formatDriveTime(t);
    lp::log::info("TTTTT :" + std::to_string(t));
}

// ---- Start signal and tutorial hold -------------------------------------------------------------

lp::Routine GamePlayManager::waitForGreenLight() {
    co_await lp::WaitForSeconds(5);
    // A drive that ended while it waited (a crash, a missed station) stays ended.
    if (driveEnded()) co_return;
    playHorn();
    // Left set, this flag would end the clock after its first wait and refuse each speed step, so
    // it is cleared before the drive is released.
    GameManager::isGameOver = false;
    showBanner(kYouCanDriveNow);
    showSignalIcon(kGreenSprite);
    startTimer();
    setActive(waitingObject, false);
    cameraReDeclaraction();
    enableDrivingCameraZero();
    StartCoroutine("waitForSignalLightOFF");
    // The very first drive holds the clock while the opening tutorial panel shows.
    if (PlayerPrefs::GetInt(Keys::First_Tutorial) == 0) {
        PlayerPrefs::SetInt(Keys::First_Tutorial, 100);
        // startTimer has just launched the clock, so it is stopped again before its first second
        // is counted. TutorialEnd_To_Start_LEVEL launches it when the panel closes. The key set
        // above keeps later drives out of this block.
        StopCoroutine("waitForStartTimer");
        setActive(StartTutorial_Obj, true);
    }
}

void GamePlayManager::TutorialEnd_To_Start_LEVEL() {
    // This key makes the release a one-time action. Nothing is stopped here before the clock is
    // started, so a second pass would set another clock running beside the first.
    if (PlayerPrefs::GetInt(Keys::First_Tutorial_START_TIME) != 0) return;
    PlayerPrefs::SetInt(Keys::First_Tutorial_START_TIME, 100);
    StartCoroutine("waitForStartTimer");
    playHorn();
}

lp::Routine GamePlayManager::waitForSignalLightOFF() {
    co_await lp::WaitForSeconds(3);
    setBannerActive(false);
    hideSignalIcon();
}

// ---- Station stop and departure -----------------------------------------------------------------

lp::Routine GamePlayManager::newStationStopSign() {
    // The clock stands during the stop and secTimer keeps its value; resumeNextStation goes on
    // from it.
    StopCoroutine("waitForStartTimer");
    showSignalIcon(kRedSprite);
    // isGameCompleted must be set before this routine is started: it picks the text here and the
    // ending further down. The final stop saves neither time nor computer train.
    if (GameManager::isGameCompleted) {
        GameManager::msgDisplay = kTrainReachedSuccessfully;
    } else {
        GameManager::msgDisplay = kWaitingForPassengers;
        // These two values are what a resume reads back, the time in Last_Save_Timer_CALL and the
        // computer train in step 12 of Start.
        PlayerPrefs::SetInt(Keys::LAST_SAVE_TIMER, secTimer);
        PlayerPrefs::SetInt(Keys::SAVE_LAST_AI_TRAIN_RUN, aiIndex);
        resetCoachPositions();
    }
    setBannerActive(true);

    const int saveLastStop = PlayerPrefs::GetInt(Keys::SAVE_LAST_STOP);
    // The first stop takes its place from the save, one lower because one is added below: saved
    // stop 2 gives 1, then 2, the same camera lightHandling chose on a resume. With no saved stop,
    // cameraIndex goes from its default 0 to 1, as camera 0 served the start. Later stops count on
    // from there.
    if (Last_Camera_CHK && saveLastStop >= 1) cameraIndex = saveLastStop - 1;
    Last_Camera_CHK = false;

    setActive(All_Camera_Obj, false);
    cameraIndex = SavedNumbers::add(cameraIndex, 1);
    enableStationCamera(cameraIndex);

    // At the final station the banner raised above is taken down again and the level result takes
    // over, with no continue panel and no hold.
    if (GameManager::isGameCompleted) {
        setBannerActive(false);
        if (GeneralFunctions::instance) GeneralFunctions::instance->levelCompleted();
    } else {
        // A stop in the first 8 s (a resumed drive standing in its station) offers no panel:
        // the start signal releases the train.
        if (firstLoad) {
            setActive(continuePanel, true);
            // Standing at the platform until Continue; a stop of a single frame at 0 (touch and
            // go) is a full stop too, and holds the train the same way.
            heldAtStation_ = true;
        }
        // After one stop the next ones offer the panel, even if the eight seconds of setFlag are
        // not over yet.
        firstLoad = true;
    }
    setActive(waitingObject, true);
    co_await lp::WaitForSeconds(1);
}

void GamePlayManager::continueToNextStation() {
    releaseFromStation(); // Continue ends the stop: the lever drives the train again
    lp::Ads::showInterstitial();
    StartCoroutine("resumeNextStation");
}

lp::Routine GamePlayManager::resumeNextStation() {
    showBanner(kWaitingForPassengers);
    co_await lp::WaitForSeconds(2);
    // Only the text changes: the banner has been up since the start of this routine, and
    // waitForSignalLightOFF hides it three seconds after departure.
    GameManager::msgDisplay = kYouCanDriveNow;
    setSignalSprite(kGreenSprite); // the icon stays enabled from the stop
    // The clock is restarted without startTimer, which would jump back to the value in timer.
    // Stopped at 95 s, it next shows 01:36.
    StopCoroutine("waitForStartTimer");
    StartCoroutine("waitForStartTimer");
    playHorn();
    setActive(waitingObject, false);
    cameraReDeclaraction();
    enableDrivingCameraZero();
    StartCoroutine("waitForSignalLightOFF");
}

// ---- Speed watch --------------------------------------------------------------------------------

lp::Routine GamePlayManager::waitForOverSpeed() {
    co_await lp::NextFrame();
    if (GameManager::isGameOver) co_return; // the drive is over: no restart

    // A banner that already shows another message is left alone.
    if (GameManager::speed > GameManager::speedLimit && !bannerShowing()) showBanner(kOverSpeeding);
    if (GameManager::speed < GameManager::speedLimit_Min && !bannerShowing()) showBanner(kLowerSpeeding);

    co_await lp::WaitForSeconds(2);

    // Hides the watch's own messages and no others. If a warning such as "Signal Ahead" replaced
    // the text within the two seconds, the banner stays for that warning's own routine to hide.
    if (GameManager::msgDisplay == kOverSpeeding || GameManager::msgDisplay == kLowerSpeeding)
        setBannerActive(false);
    if (GameManager::isGameOver || driveEnded()) co_return; // ended during the window: no penalty

    // The penalty follows the speed at the end of the window, whatever the banner showed.
    if (GameManager::speed > GameManager::speedLimit && GameManager::accuracy > 0) --GameManager::accuracy;
    // A window costs one point at most while the minimum is not above the maximum, and accuracy
    // stops at 0. Holding 70 against a limit of 60 through five windows takes 100 down to 95.
    if (GameManager::speed < GameManager::speedLimit_Min && GameManager::accuracy > 0)
        --GameManager::accuracy;

    StartCoroutine("waitForOverSpeed");
}

// ---- Warnings ahead and signals -----------------------------------------------------------------

void GamePlayManager::Signal_Ahead() {
    // The hide timer of an earlier warning must go first, or it would cut this one short. With
    // warnings at 0 s and 2 s, the old timer would hide the second after 1.5 s; restarted, it
    // hides the banner at 5.5 s.
    StopCoroutine("waitFor_Delay_Messange");
    showSignalIcon(kRedSprite);
    showBanner(kSignalAhead);
    StartCoroutine("waitFor_Delay_Messange");
}

void GamePlayManager::Turn_Left_Ahead() {
    // Restarts the shared hide timer as Signal_Ahead does, but leaves the signal icon as it is.
    StopCoroutine("waitFor_Delay_Messange");
    showBanner(kLeftTurnAhead);
    StartCoroutine("waitFor_Delay_Messange");
}

void GamePlayManager::Turn_Right_Ahead() {
    StopCoroutine("waitFor_Delay_Messange");
    showBanner(kRightTurnAhead);
    StartCoroutine("waitFor_Delay_Messange");
}

lp::Routine GamePlayManager::waitFor_Delay_Messange() {
    co_await lp::WaitForSeconds(3.5);
    // The red icon set by Signal_Ahead is not hidden with the banner; it stays until another
    // sequence, such as waitFor_Delay_Signal_On, changes or hides it.
    setBannerActive(false);
}

lp::Routine GamePlayManager::waitFor_Delay_Signal_On() {
    showSignalIcon(kGreenSprite);
    co_await lp::WaitForSeconds(3);
    hideSignalIcon();
}

// ---- Crash --------------------------------------------------------------------------------------

void GamePlayManager::trainAccedent() {
    // isGameOver stops the speed steps, the clock and the speed watch. crashed_ belongs to this
    // controller and is not reset, so driveEnded stays true and waitForGreenLight cannot bring a
    // crashed drive back.
    GameManager::isGameOver = true;
    crashed_ = true;
    lp::GameObject* blast = nullptr;
    lp::Engine* e = lp::Engine::current();
    // Without an engine, a template or a place there is no explosion, but the result still follows
    // through the routine below.
    if (e && blastObject && cylenderObject) {
        blast = e->instantiate(*blastObject, cylenderObject->transform().position(), lp::Quat::identity());
        // A template the scene keeps hidden still gives a visible explosion.
        if (blast) blast->setActive(true);
    }
    GeneralFunctions* gf = GeneralFunctions::instance;
    if (GameManager::isSoundOnOff() && gf && gf->trainBlastSound) gf->trainBlastSound->play();
    // Kept so that settleEndedDrive can remove the explosion when it stops the routine that would
    // have done so.
    crashBlast_ = blast;
    // This routine takes an argument, so it is started as an object; the name passed with it lets
    // settleEndedDrive stop it.
    StartCoroutine(waitForTrainAccedent(blast), "waitForTrainAccedent");
}

lp::Routine GamePlayManager::waitForTrainAccedent(lp::GameObject* blast) {
    // The explosion may be gone by the end of the wait, so it is held through a reference and
    // tested again before it is destroyed.
    lp::ObjectRef ref(blast);
    co_await lp::WaitForSeconds(1);
    if (lp::GameObject* b = ref.get()) b->engine().destroy(b);
    if (GeneralFunctions::instance) GeneralFunctions::instance->gameOver();
}

bool GamePlayManager::driveEnded() const {
    // isGameOver is not consulted: it may still be set from before the green signal clears it, and
    // a drive that has not begun would then count as ended.
    return crashed_ || (GeneralFunctions::instance && GeneralFunctions::instance->driveSettled());
}

void GamePlayManager::settleEndedDrive() {
    GeneralFunctions* gf = GeneralFunctions::instance;
    // Acts only between a crash and its result. Without a crash, or once the drive is settled, the
    // call does nothing.
    if (!crashed_ || !gf || gf->driveSettled()) return;
    // The waiting routine is stopped first, otherwise it would call gameOver a second time when
    // its second is up.
    StopCoroutine("waitForTrainAccedent");
    if (lp::GameObject* b = crashBlast_.get()) b->engine().destroy(b);
    gf->gameOver();
}

bool GamePlayManager::closeOpeningPanel() {
    if (!StartTutorial_Obj || !StartTutorial_Obj->activeSelf()) return false;
    // Hiding the panel does not start the held clock, so it is released here explicitly.
    TutorialEnd_To_Start_LEVEL();
    StartTutorial_Obj->setActive(false);
    return true;
}

// ---- Tutorial hands -----------------------------------------------------------------------------

lp::Routine GamePlayManager::waitForLeftHandTutorial() {
    // The hand blinks in a cycle of 1.25 s until the routine is stopped by name. A stop during the
    // first 0.75 s leaves the hand visible, so whoever stops it must also hide it.
    setActive(leftHandObject, true);
    co_await lp::WaitForSeconds(0.75);
    setActive(leftHandObject, false);
    co_await lp::WaitForSeconds(0.5);
    StartCoroutine("waitForLeftHandTutorial");
}

lp::Routine GamePlayManager::waitForRightHandTutorial() {
    // Same cycle as the left hand, under its own name, so each hand can be started and stopped
    // alone.
    setActive(rightHandObject, true);
    co_await lp::WaitForSeconds(0.75);
    setActive(rightHandObject, false);
    co_await lp::WaitForSeconds(0.5);
    StartCoroutine("waitForRightHandTutorial");
}

// ---- Computer trains ----------------------------------------------------------------------------

namespace {
// Null stands for a missing train as well as for a train without a mover, so callers test one
// result.
AITrainScript* moverOf(lp::GameObject* t) {
    return t ? t->getComponent<AITrainScript>() : nullptr;
}
} // namespace

void GamePlayManager::aiTrainTravels(int isFlag) {
    // aiIndex can come from a save or a track zone, so it is checked against the list. Without a
    // train, flags 1 and 2 do nothing, while flag 3 still shows the green icon.
    lp::GameObject* t = (aiIndex >= 0 && aiIndex < static_cast<int>(totalAITrain.size()))
                            ? totalAITrain[static_cast<size_t>(aiIndex)]
                            : nullptr;
    switch (isFlag) {
    case 1:
    case 2:
        if (AITrainScript* m = moverOf(t)) m->isAITrainStart = isFlag == 1;
        break;
    case 3:
        if (AITrainScript* m = moverOf(t)) m->signalOnForUserTrain();
        StartCoroutine("waitFor_Delay_Signal_On");
        break;
    default:
        break;
    }
}

void GamePlayManager::aiTrainTravels2(int isFlag, int train) {
    // The choice is remembered: later aiTrainTravels calls act on this train, and the next station
    // stop before the end saves it.
    aiIndex = train;
    lp::GameObject* t = (train >= 0 && train < static_cast<int>(totalAITrain.size()))
                            ? totalAITrain[static_cast<size_t>(train)]
                            : nullptr;
    if (!t) return;
    if (isFlag == 1) {
        if (AITrainScript* m = moverOf(t)) m->isAITrainStart = true;
    } else if (isFlag == 2) {
        // The start flag is cleared before the object goes off, so that the train does not carry
        // on by itself when it is switched on again.
        if (AITrainScript* m = moverOf(t)) m->isAITrainStart = false;
        t->setActive(false);
    }
}

// ---- Scene binding ----

void GamePlayManager::bind() {
    // The names tie three places together: the scene files, this list, and the strings given to
    // Invoke, StartCoroutine and StopCoroutine above. A renamed entry must change in all of them.
    // waitForTrainAccedent is not listed, because it is started as an object with its argument.
    lp::Registry::add<GamePlayManager>("GamePlayManager")
        .field("continuePanel", &GamePlayManager::continuePanel)
        .field("firstLoad", &GamePlayManager::firstLoad)
        .field("cameraObject", &GamePlayManager::cameraObject)
        .field("signalSprite", &GamePlayManager::signalSprite)
        .field("totalAITrain", &GamePlayManager::totalAITrain)
        .field("All_Camera_Obj", &GamePlayManager::All_Camera_Obj)
        .field("speedUpSlider", &GamePlayManager::speedUpSlider)
        .field("speedLabel", &GamePlayManager::speedLabel)
        .field("timerLbl", &GamePlayManager::timerLbl)
        .field("otherSoundEffect", &GamePlayManager::otherSoundEffect)
        .field("waitingObject", &GamePlayManager::waitingObject)
        .field("messageDisplayObject", &GamePlayManager::messageDisplayObject)
        .field("blastObject", &GamePlayManager::blastObject)
        .field("cylenderObject", &GamePlayManager::cylenderObject)
        .field("boatObject", &GamePlayManager::boatObject)
        .field("FlyingPlaneObj", &GamePlayManager::FlyingPlaneObj)
        .field("leftHandObject", &GamePlayManager::leftHandObject)
        .field("rightHandObject", &GamePlayManager::rightHandObject)
        .field("signalImg", &GamePlayManager::signalImg)
        .field("signalImg_BG_OBJ", &GamePlayManager::signalImg_BG_OBJ)
        .field("timer", &GamePlayManager::timer)
        .field("camindex", &GamePlayManager::camindex)
        .field("secTimer", &GamePlayManager::secTimer)
        .field("maxSpeed", &GamePlayManager::maxSpeed)
        .field("cameraIndex", &GamePlayManager::cameraIndex)
        .field("aiIndex", &GamePlayManager::aiIndex)
        .field("currentSliderValue", &GamePlayManager::currentSliderValue)
        .field("minutes", &GamePlayManager::minutes)
        .field("seconds", &GamePlayManager::seconds)
        .field("StartTutorial_Obj", &GamePlayManager::StartTutorial_Obj)
        .field("Accelerator_speed", &GamePlayManager::Accelerator_speed)
        .field("Last_Camera_CHK", &GamePlayManager::Last_Camera_CHK)
        .field("totalTimeLbl", &GamePlayManager::totalTimeLbl)
        .field("accuracyLbl", &GamePlayManager::accuracyLbl)
        .field("trainObject", &GamePlayManager::trainObject)
        .field("starEarn", &GamePlayManager::starEarn)
        .field("accuCount", &GamePlayManager::accuCount)
        .field("secondTimer", &GamePlayManager::secondTimer)
        .method("trainSpeedslider", &GamePlayManager::trainSpeedslider)
        .method("increaseOrDecreaseTrainSpeed", &GamePlayManager::increaseOrDecreaseTrainSpeed)
        .method("waitForSpeedLabelIncrease", &GamePlayManager::waitForSpeedLabelIncrease)
        .method("startTimer", &GamePlayManager::startTimer)
        .method("lightHandling", &GamePlayManager::lightHandling)
        .method("cameraReDeclaraction", &GamePlayManager::cameraReDeclaraction)
        .method("Last_TurnCHECK", &GamePlayManager::Last_TurnCHECK)
        .method("Last_Save_Timer_CALL", &GamePlayManager::Last_Save_Timer_CALL)
        .method("TutorialEnd_To_Start_LEVEL", &GamePlayManager::TutorialEnd_To_Start_LEVEL)
        .method("continueToNextStation", &GamePlayManager::continueToNextStation)
        .method("Signal_Ahead", &GamePlayManager::Signal_Ahead)
        .method("Turn_Left_Ahead", &GamePlayManager::Turn_Left_Ahead)
        .method("Turn_Right_Ahead", &GamePlayManager::Turn_Right_Ahead)
        .method("trainAccedent", &GamePlayManager::trainAccedent)
        .method("aiTrainTravels", &GamePlayManager::aiTrainTravels)
        .routine("waitForStartTimer", &GamePlayManager::waitForStartTimer)
        .routine("setFlag", &GamePlayManager::setFlag)
        .routine("waitForGreenLight", &GamePlayManager::waitForGreenLight)
        .routine("waitForSignalLightOFF", &GamePlayManager::waitForSignalLightOFF)
        .routine("newStationStopSign", &GamePlayManager::newStationStopSign)
        .routine("resumeNextStation", &GamePlayManager::resumeNextStation)
        .routine("waitForOverSpeed", &GamePlayManager::waitForOverSpeed)
        .routine("waitFor_Delay_Messange", &GamePlayManager::waitFor_Delay_Messange)
        .routine("waitFor_Delay_Signal_On", &GamePlayManager::waitFor_Delay_Signal_On)
        .routine("waitForLeftHandTutorial", &GamePlayManager::waitForLeftHandTutorial)
        .routine("waitForRightHandTutorial", &GamePlayManager::waitForRightHandTutorial);
    // These two are static, so their addresses are plain pointers and not member pointers like the
    // fields above; they are published by name through Watch.
    lp::Watch::addInt("GamePlayManager.Total_Time", &GamePlayManager::Total_Time);
    lp::Watch::addFloat("GamePlayManager.Train_Slider_Val", &GamePlayManager::Train_Slider_Val);
}
