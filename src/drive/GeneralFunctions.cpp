/*
 * Carries out the game's button commands and settles the end of a drive: panels, pause, sound
 * switches, cameras, brake, stars, money, quests and the way to the next scene. Buttons and the
 * back key both end in buttonClicked, which compares a command name and acts on GameManager,
 * PlayerPrefs and the panels. A drive ends through either gameOver or levelCompleted; settled_
 * lets the first of them through and turns the other away, and it also blocks pausing and braking.
 * Choices that must outlive a scene change are written to PlayerPrefs as one-time flags and read
 * by Start in the next scene. Scene objects may be missing, so the helpers at the end check
 * indexes and pointers before use.
 */
#include "drive/GeneralFunctions.h"

#include <algorithm>
#include <cstdint>

#include "drive/Complete_Dialog.h"
#include "drive/GamePlayManager.h"
#include "drive/LevelTable.h"
#include "drive/SceneCalls.h"
#include "drive/Station_Distance_Count.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Media.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "presentation/Sound_Manager.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SavedNumbers.h"
#include "trackside/FirstTime_Tutorial.h"

using lp::PlayerPrefs;

namespace {

// Panels of popupBG.
constexpr size_t kHomeFirstPanel = 0;
constexpr size_t kHomeShopPanel = 1;
// Index 2 has two names: the route panel when Start opens it in the home scene, the failure panel
// when gameOver opens it in a drive. popupBG holds the panels of the scene it is in.
constexpr size_t kHomeRoutePanel = 2;
constexpr size_t kFailurePanel = 2;
constexpr size_t kCompletionPanel = 3;
constexpr size_t kPausePanel = 4;
constexpr size_t kExitPanel = 5;

// Pictures of changeSoundButtons.
constexpr size_t kSoundOnPicture = 0;
// Sound and music share one picture list, on before off in each pair, so a scene has to supply the
// four pictures in this order.
constexpr size_t kSoundOffPicture = 1;
constexpr size_t kMusicOnPicture = 2;
constexpr size_t kMusicOffPicture = 3;

// Driving camera of the tunnel view.
constexpr int kTunnelCamera = 2;

// Emergency brake: seconds between two brake steps.
constexpr double kBrakeStepSeconds = 0.6;

// Used for both starting and stopping, so that BreakRelease ends the run that BreakClicked began.
// It must equal the routine string in the Registry entry.
const char* const kBrakeRoutine = "waitForEmargencyBreak";

int selectedTrain() {
    return PlayerPrefs::GetInt(Keys::SELECTED_TRAIN);
}
// Both ends count as known. The quest code asks this before it builds a key from the train number,
// so an unset or odd selection writes no quest data.
bool knownTrain(int n) {
    return n >= Keys::kFirstTrain && n <= Keys::kLastTrain;
}

// Without an engine the result is an empty string, which equals none of the scene names it is
// compared with.
std::string currentSceneName() {
    lp::Engine* e = lp::Engine::current();
    return e ? e->sceneName() : std::string();
}

void loadScene(const std::string& name) {
    if (lp::Engine* e = lp::Engine::current()) e->loadScene(name);
}

void addInt(const std::string& key, int amount) {
    SavedNumbers::addInt(key, amount);
}

// The music player of the home scene (skipped when the scene has none).
void musicPlayer(const char* method) {
    SceneCalls::callOnType("MusicPlayer", method);
}

// The speed lever of the drive, or null.
lp::Slider* speedLever() {
    // Null before a GamePlayManager exists, as in the menus, and also when its slider is not set;
    // callers must test the result.
    return GamePlayManager::instance ? GamePlayManager::instance->speedUpSlider : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Start-up

void GeneralFunctions::Awake() {
    lp::Device::setKeepScreenAwake(true);
    instance = this;
    isBackBtnPressed = false;
    // Despite its name, true means that the next press of lightBtn switches the light on. The
    // light itself is still off at this point.
    isLightOn = true;
    isFirstRight = isSecondRight = isThirdRight = isFourthRight = false;
    isFirstLeft = isSecondLeft = isThirdLeft = false;
    // From here gameOver and levelCompleted are open again, once for this object's drive.
    settled_ = false;
    paused_ = false;
}

void GeneralFunctions::Start() {
    // Taken again after Awake, so that the object whose Start ran last is the one other code
    // reaches.
    instance = this;
    // Picture 0 is the one for light off, matching isLightOn, which waits for the first press.
    if (lightImg && !lightOnOff.empty()) lightImg->sprite = lightOnOff[0];
    onOffMusicSound();
    // A one-time flag left by nextBtn: it is cleared before the route panel opens, so a later
    // visit starts on the first panel again. The shop flag below is looked at only when this one
    // is not set; if both are set, the shop flag waits for the next Start.
    if (PlayerPrefs::GetInt(Keys::NEXT_LVL_CLICK) == 1) {
        PlayerPrefs::SetInt(Keys::NEXT_LVL_CLICK, 0);
        showPanel(kHomeFirstPanel, false);
        showPanel(kHomeRoutePanel, true);
        SceneCalls::callOnType("Route_Select_Info", "Unlock_Animation");
    } else if (PlayerPrefs::GetInt(Keys::Upgrade_SCR_CLICK) == 1) {
        PlayerPrefs::SetInt(Keys::Upgrade_SCR_CLICK, 0);
        showPanel(kHomeFirstPanel, false);
        showPanel(kHomeShopPanel, true);
    }
    SceneCalls::sound("Loading_SC_Sound_Stop");
    // The details belong to the level still in GameManager (level 0 after a cold start).
    nextLeveldetails();
    // Must come after nextLeveldetails. Restoring the saved level first would make that call look
    // up another level's row.
    GameManager::levelNo = PlayerPrefs::GetInt(Keys::CURRENT_SELECTED_LEVEL);
    // Pausing sets the volume to 0, and homeBtn restores the time scale but not the volume, so the
    // sound comes back here in the next scene.
    lp::AudioListener::setVolume(1);
}

void GeneralFunctions::Update() {
    const std::string scene = currentSceneName();
    if (scene == "LoadingScene" || scene == "HomeScene" || scene == "TrainScene") return;
    // One press gives one backKey call, and backKey closes at most one thing per call.
    if (lp::Input::getKeyDown("Escape")) backKey();
}

// Works down from the topmost layer to the drive itself and returns at the first one that takes
// the key. The order matters: a dialog lying over a result panel must be closed before settled_ is
// tested, or back would leave for the menus with the dialog still open.
void GeneralFunctions::backKey() {
    // A dialog of the sound manager (the paid retry, not enough coins) lies over everything:
    // back closes it first.
    if (Sound_Manager::instance && Sound_Manager::instance->closeOpenDialog()) return;
    // The rate dialog over a result panel: back means not now.
    if (_ratedialog && _ratedialog->activeInHierarchy()) {
        _ratedialog->setActive(false);
        return;
    }
    // The exit confirmation: back means stay.
    if (isBackBtnPressed) {
        // This also clears isBackBtnPressed, so the next press reaches the checks below.
        gameExit(false);
        return;
    }
    // A drive that has ended is not paused. In the second between a crash and its result the
    // result comes at once; over the failure or completion panel, back leaves for the menus as
    // the panel's home button does.
    GamePlayManager* gpm = GamePlayManager::instance;
    if (settled_) {
        buttonClicked("homeBtn");
        return;
    }
    // Ended but not yet settled: the result is brought forward, and only the next press, finding
    // settled_ set, goes home.
    if (gpm && gpm->driveEnded()) {
        gpm->settleEndedDrive();
        return;
    }
    if (paused_) {
        buttonClicked("resumeBtn");
        return;
    }
    // The first drive's opening panel closes as with its OK button, a hint panel as with its
    // continue button.
    if (gpm && gpm->closeOpeningPanel()) return;
    if (FirstTime_Tutorial::closeShownHint()) return;
    buttonClicked("pauseBtn");
}

// Clears the pointer only if it still points here. When a new scene's object has already claimed
// it, the end of the old object must not wipe it out.
GeneralFunctions::~GeneralFunctions() {
    if (instance == this) instance = nullptr;
}

void GeneralFunctions::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Commands

void GeneralFunctions::buttonClicked(std::string name) {
    // The names are compared exactly, upper and lower case included, and come from button bindings
    // and from backKey.
    if (name == "pauseBtn") {
        // A drive that has ended is settled, not paused: frozen time would hold back the
        // result of a crash, and the pause panel would cover the result panel.
        if (drivePauseRefused()) return;
        lp::Time::setTimeScale(0);
        lp::AudioListener::setVolume(0);
        lp::Ads::showInterstitial();
        showPanel(kPausePanel, true);
        paused_ = true;
    } else if (name == "resumeBtn") {
        // A first-drive hint that froze the game still waits for its own button.
        lp::Time::setTimeScale(FirstTime_Tutorial::freezingHintUp() ? 0 : 1);
        // Sound returns even when a hint keeps the time scale at 0.
        lp::AudioListener::setVolume(1);
        showPanel(kPausePanel, false);
        paused_ = false;
    } else if (name == "homeBtn") {
        lp::Ads::showInterstitial();
        // The time scale is not tied to a scene; leaving from the pause panel without this would
        // let the next scene start frozen.
        lp::Time::setTimeScale(1);
        PlayerPrefs::SetInt(Keys::HOME_BTN_CLICK, 1);
        loadScene("Loading");
    } else if (name == "nextBtn") {
        lp::Ads::showInterstitial();
        GameManager::isGameOver = false;
        // Moves on by one level only if a higher one is unlocked, and at most to level 8. With
        // level 1 and 2 unlocked, the level becomes 2; with level 2 and 2 unlocked, it stays.
        if (GameManager::levelNo < GameManager::getLevelUnlocked() && GameManager::levelNo <= 7) {
            ++GameManager::levelNo;
            PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, GameManager::levelNo);
        }
        GameManager::isTrainStop = false;
        loadScene("Loading");
        // Read by Start in the home scene, which then opens the route panel directly.
        PlayerPrefs::SetInt(Keys::NEXT_LVL_CLICK, 1);
    } else if (name == "retryBtn") {
        lp::Ads::showInterstitial();
        // No scene is loaded here; the request is passed on by name and the result panel stays
        // until that is answered.
        SceneCalls::sound("BT_XP_Require_For_LVL_OPEN");
    } else if (name == "upgradeBtn") {
        loadScene("HomeScene");
        PlayerPrefs::SetInt(Keys::Upgrade_SCR_CLICK, 1);
    } else if (name == "playBtn") {
        loadingSceneLoaded();
    } else if (name == "rateUsBtn") {
        lp::Device::openURL(GameManager::gameURL);
    } else if (name == "shareBtn") {
        // Nothing.
    } else if (name == "exitBtn") {
        isBackBtnPressed = true;
        showPanel(kExitPanel, true);
    } else if (name == "lightBtn") {
        // The flag holds what this press should do. First press: the light goes on with picture 1
        // and the flag turns false; second press: off, picture 0, flag true.
        const bool turnOn = isLightOn;
        const size_t icon = turnOn ? 1 : 0;
        if (lightImg && icon < lightOnOff.size()) lightImg->sprite = lightOnOff[icon];
        if (fogLight) fogLight->setActive(turnOn);
        isLightOn = !turnOn;
    } else if (name == "hornBtn") {
        if (GameManager::isSoundOnOff() && hornSound) hornSound->play();
    } else if (name == "BreakClicked") {
        if (GameManager::isSoundOnOff() && breakSound) breakSound->play();
        // One press starts a chain of brake steps that renews itself until BreakRelease or until
        // the train stands.
        StartCoroutine(kBrakeRoutine);
    } else if (name == "BreakRelease") {
        StopCoroutine(kBrakeRoutine);
    } else if (name == "cameraBtn") {
        if (variousTrainCamera.empty()) return;
        disableDrivingCameras();
        ++cameraCounter;
        // Wraps past the last camera: with three cameras, 2 becomes 3 and then 0. The lower test
        // covers a negative start value.
        if (cameraCounter < 0 || cameraCounter >= static_cast<int>(variousTrainCamera.size()))
            cameraCounter = 0;
        enableDrivingCamera(cameraCounter);
    } else if (name == "RBtn") {
        // One press takes at most one turn, in order. A turn needs its own flag raised and, from
        // the second on, the turn before it already taken. Taking it lowers the flag, so a second
        // press does not take it again, and saves it in PlayerPrefs. The left button below works
        // the same way with three turns.
        if (isFirstRight) {
            GameManager::isFirstRightTurn = true;
            isFirstRight = false;
            PlayerPrefs::SetInt(Keys::FIRST_RT, 1);
        } else if (isSecondRight && GameManager::isFirstRightTurn) {
            GameManager::isSecondRightTurn = true;
            isSecondRight = false;
            PlayerPrefs::SetInt(Keys::SECOND_RT, 1);
        } else if (isThirdRight && GameManager::isSecondRightTurn) {
            GameManager::isThridRightTurn = true;
            isThirdRight = false;
            PlayerPrefs::SetInt(Keys::THIRD_RT, 1);
        } else if (isFourthRight && GameManager::isThridRightTurn) {
            GameManager::isFourthRightTurn = true;
            isFourthRight = false;
            PlayerPrefs::SetInt(Keys::FORTH_RT, 1);
        }
    } else if (name == "LBtn") {
        if (isFirstLeft) {
            GameManager::isFirstLeftTurn = true;
            isFirstLeft = false;
            PlayerPrefs::SetInt(Keys::FIRST_LT, 1);
        } else if (GameManager::isFirstLeftTurn && isSecondLeft) {
            GameManager::isSecondLeftTurn = true;
            isSecondLeft = false;
            PlayerPrefs::SetInt(Keys::SECOND_LT, 1);
        } else if (isThirdLeft && GameManager::isSecondLeftTurn) {
            GameManager::isThirdLeftTurn = true;
            isThirdLeft = false;
            PlayerPrefs::SetInt(Keys::THIRD_LT, 1);
        }
    }
    // Any other name (the empty one included) does nothing.
}

// Does one brake step, moves the lever down, waits and starts itself anew. With a rating of 12 and
// leaving lever effects aside, speed 30 goes to 18, then 8, 6, 4, 2 and 0.
lp::Routine GeneralFunctions::waitForEmargencyBreak() {
    if (settled_ || GameManager::isGameOver) co_return; // the train stands where the drive ended
    // A reference, so each change below acts on the game's speed at once.
    int& speed = GameManager::speed;
    const int rating = SavedNumbers::trainRating(selectedTrain(), SavedNumbers::Rating::Brake);
    int leverDrop = 0;
    if (speed >= 21) {
        // Only this band uses the rating. Above 9 it also doubles the lever drop; a rating of 25
        // at speed 21 gives -4, which the limit below lifts to 0.
        speed -= rating;
        leverDrop = rating > 9 ? 20 : 10;
    } else if (speed >= 11) {
        speed -= 10;
        leverDrop = 10;
    } else if (speed >= 2) {
        speed -= 2;
        leverDrop = 10;
    } else {
        co_return; // standing (0 or 1): the brake has nothing left to do
    }
    // A brake rating above the speed must not leave the train with a negative speed.
    speed = std::max(speed, 0);
    // Moving the lever is a lever change: the controller's lever handler runs through the
    // lever's change event and the speed steps go on from the lowered speed.
    if (lp::Slider* lever = speedLever()) lever->setValue(lever->value() - static_cast<float>(leverDrop));
    co_await lp::WaitForSeconds(kBrakeStepSeconds);
    // A fresh start instead of a loop: the next step checks again for the end of the drive and
    // reads the rating anew. A release during the wait stops the run before it gets here.
    StartCoroutine(kBrakeRoutine);
}

// cameraCounter is left alone, so that Camera_Tunnel_Exit can return to the view the player had
// chosen. The camera button is switched off meanwhile, because a press would move that counter and
// leave the tunnel view.
void GeneralFunctions::Camera_Tunnel_Enter() {
    disableDrivingCameras();
    enableDrivingCamera(kTunnelCamera);
    if (lp::GameObject* btn = lp::findObject("CameraBtn"))
        if (auto* button = btn->getComponent<lp::Button>()) button->interactable = false;
}

void GeneralFunctions::Camera_Tunnel_Exit() {
    disableDrivingCameras();
    enableDrivingCamera(cameraCounter);
    if (lp::GameObject* btn = lp::findObject("CameraBtn"))
        if (auto* button = btn->getComponent<lp::Button>()) button->interactable = true;
}

void GeneralFunctions::soundOnOff() {
    if (GameManager::isSoundOnOff()) {
        // The stored number runs against the name: 1 is off, 0 is on.
        GameManager::setSoundOnOff(1);
        setSwitchImage(soundButton, kSoundOffPicture);
        SceneCalls::sound("Station_Sound_Stop");
        SceneCalls::sound("Rain_Sound_Stop");
    } else {
        GameManager::setSoundOnOff(0);
        setSwitchImage(soundButton, kSoundOnPicture);
    }
    // Comes after the switch, so turning the sound on is confirmed by a click and turning it off
    // is silent.
    buttonSoundOnOff();
}

// Plays the click at a point in the scene: at the main camera in HomeScene, elsewhere at the
// drive's otherSoundEffect object. If that object is missing, no click is heard.
void GeneralFunctions::buttonSoundOnOff() {
    if (!GameManager::isSoundOnOff() || buttonClip.empty()) return;
    if (currentSceneName() == "HomeScene") {
        if (lp::Camera* cam = lp::Camera::main())
            lp::playClipAtPoint(buttonClip, cam->transform().position());
    } else if (GamePlayManager::instance && GamePlayManager::instance->otherSoundEffect) {
        lp::playClipAtPoint(buttonClip, GamePlayManager::instance->otherSoundEffect->transform().position());
    }
}

void GeneralFunctions::musicOnOff() {
    if (GameManager::isMusicOnOff()) {
        GameManager::setMusicOnOff(1);
        setSwitchImage(musicButton, kMusicOffPicture);
        SceneCalls::sound("Game_PlaySound_Stop");
    } else {
        GameManager::setMusicOnOff(0);
        setSwitchImage(musicButton, kMusicOnPicture);
        const std::string scene = currentSceneName();
        // The drive's own music is started only outside the loading and home scenes; the home
        // scene's player gets its message from the call below.
        if (scene != "LoadingScene" && scene != "HomeScene") SceneCalls::sound("Game_PlaySound_Start");
    }
    musicPlayer("musicPlayerOnOff");
}

// Brings the two switch pictures in line with the saved settings. Both buttons must be set; with
// one missing, neither picture changes and the music player is not told.
void GeneralFunctions::onOffMusicSound() {
    if (!soundButton || !musicButton) return;
    setSwitchImage(soundButton, GameManager::isSoundOnOff() ? kSoundOnPicture : kSoundOffPicture);
    setSwitchImage(musicButton, GameManager::isMusicOnOff() ? kMusicOnPicture : kMusicOffPicture);
    musicPlayer("musicPlayerOnOff");
}

// ---------------------------------------------------------------------------------------------
// End of a drive

void GeneralFunctions::gameOver() {
    // The first result stands. A completion that arrives after a crash, or a second crash, pays
    // nothing and opens no panel.
    if (settled_) {
        lp::log::info("Drive already settled: failure ignored");
        return;
    }
    settled_ = true;
    GameManager::isFirstRightTurn = false;
    GameManager::isFirstLeftTurn = false;
    GameManager::isGameOver = true;
    hideBonusPopups();
    showPanel(kFailurePanel, true);
    PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 0);
    PlayerPrefs::SetInt(Keys::TRAIN_REPAIR, 0);
    PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 0);
    // The fuel money comes back in full, without bonus; the loan is not repaid.
    GameManager::Lvl_Acc_Earn = PlayerPrefs::GetInt(Keys::LAST_FUEL_VALUE);
    GameManager::Lvl_Total_Earning =
        SavedNumbers::add(SavedNumbers::add(GameManager::Lvl_Acc_Earn, GameManager::Lvl_Horn_Earn),
                          GameManager::Lvl_Wiper_Earn);
    // With 500 spent on fuel, 40 from the horn and 10 from the wiper, 550 go to the balance.
    addInt(Keys::TOTAL_XP, GameManager::Lvl_Total_Earning);
}

void GeneralFunctions::levelCompleted() {
    if (settled_) {
        lp::log::info("Drive already settled: completion ignored");
        return;
    }
    // Set before any reward is worked out, so a repeated call cannot pay the route twice.
    settled_ = true;
    PlayerPrefs::SetInt(Keys::SAVE_LAST_STOP, 0);
    PlayerPrefs::SetInt(Keys::ROUTE_COMP_OR_NOT_CHK, 0);

    // The stars of this drive are kept when they beat the level's best.
    const int level = GameManager::levelNo;
    const int stars = Complete_Dialog::starsForAccuracy(GameManager::accuracy);
    if (stars > GameManager::getStarCalculate(level)) GameManager::setStarCalculate(level, stars);
    // Must follow the star update above, since it adds up the stored stars of the levels.
    scoreCalculation();

    GameManager::isGameOver = true;
    hideBonusPopups();
    showPanel(kCompletionPanel, true);
    SceneCalls::sound("LVL_Complete_Sound");

    // Progress and unlocking count only the first two levels; the train shop opens the rest.
    if (level >= PlayerPrefs::GetInt(Keys::LVL_COMPLETE) && level <= 1)
        PlayerPrefs::SetInt(Keys::LVL_COMPLETE, level);
    const int train = selectedTrain();
    // Opens one more level when the best completed one has caught up with the count. With level 1
    // completed and 1 unlocked, the count becomes 2; completing level 1 again finds 1 below 2 and
    // changes nothing.
    const int unlocked = GameManager::getLevelUnlocked();
    if (PlayerPrefs::GetInt(Keys::LVL_COMPLETE) >= unlocked && unlocked <= 10 && level <= 1)
        GameManager::setLevelUnlocked(unlocked + 1);
    // Every completed route counts for the train's route quests. (Counted only with the unlocking
    // above, they would stop for good once the train shop opens every card, and those quests
    // could never be finished.)
    if (knownTrain(train)) {
        addInt(Keys::trainQuestRouteComplete(train), 1);
        addInt(Keys::trainQuestTotalDriveKM(train),
               SavedNumbers::clampToInt(static_cast<double>(Station_Distance_Count::TOTAL_Dist)));
        // Stored, not added: this quest value is the train's present number of coaches, unlike the
        // routes and kilometres above, which grow.
        PlayerPrefs::SetInt(Keys::trainQuestTotalCoach(train), PlayerPrefs::GetInt(Keys::trainCoach(train)));
    }

    // Has to run before the next assignment, because it works out Lvl_Total_Earning for this
    // drive.
    Business_Calculation();
    // The double reward of the completion panel pays this drive's earnings once more.
    GameManager::Lvl_XP = GameManager::Lvl_Total_Earning;
    StartCoroutine("Ratedialog");
}

// Adds up the stars from the first to the last level card afresh instead of raising a running
// total, so calling it again gives the same sum.
void GeneralFunctions::scoreCalculation() {
    int sum = 0;
    for (int i = Keys::kFirstLevelCard; i <= Keys::kLastLevelCard; ++i)
        sum = SavedNumbers::add(sum, GameManager::getStarCalculate(i));
    PlayerPrefs::SetInt(Keys::ALL_LVL_STAR, sum);
    lp::log::info("Total LVL Star :" + std::to_string(sum));
}

// Pays the fuel money back with a bonus and takes a loan repayment out of it. Example: fuel 300 at
// accuracy 80 gives 300 × 80 / 200 = 120 bonus, so 420 before horn and wiper money. With fuel 75
// at 90 the exact 33.75 becomes 33. The product is formed in 64 bits, so it cannot overflow before
// the division.
void GeneralFunctions::Business_Calculation() {
    const int fuel = PlayerPrefs::GetInt(Keys::LAST_FUEL_VALUE);
    const int accuracy = GameManager::accuracy;
    // Half the fuel price scaled by the accuracy, cut towards zero: fuel × 0.5 × accuracy / 100,
    // worked in whole numbers so that no rounding error of a fraction can take a coin off.
    const int bonus = SavedNumbers::clampToInt(static_cast<int64_t>(fuel) * accuracy / 200);
    using SavedNumbers::add;
    using SavedNumbers::sub;
    GameManager::Lvl_Acc_Earn = add(fuel, bonus);
    GameManager::Lvl_Total_Earning =
        add(add(GameManager::Lvl_Acc_Earn, GameManager::Lvl_Horn_Earn), GameManager::Lvl_Wiper_Earn);
    // The balance after the payment; the repayment below starts from it and writes the key again.
    const int balance = SavedNumbers::addInt(Keys::TOTAL_XP, GameManager::Lvl_Total_Earning);

    // A loan is repaid from the bonus, never from more than the bonus.
    const int loan = PlayerPrefs::GetInt(Keys::Total_Borrow_Money);
    // With a bonus of 120, a loan of 50 is cleared and 50 leave the balance; a loan of 200 takes
    // the whole 120 and 80 remain owed. An equal loan goes through the second branch and also ends
    // at 0.
    if (loan < bonus) {
        PlayerPrefs::SetInt(Keys::TOTAL_XP, sub(balance, loan));
        PlayerPrefs::SetInt(Keys::Total_Borrow_Money, 0);
    } else {
        PlayerPrefs::SetInt(Keys::TOTAL_XP, sub(balance, bonus));
        PlayerPrefs::SetInt(Keys::Total_Borrow_Money, sub(loan, bonus));
    }

    const int train = selectedTrain();
    // Whatever the key's name suggests, the stored value only rises: it keeps the best accuracy
    // reached with this train.
    if (knownTrain(train) && accuracy >= PlayerPrefs::GetInt(Keys::trainQuestMinAccuracy(train)))
        PlayerPrefs::SetInt(Keys::trainQuestMinAccuracy(train), accuracy);
}

// A level without a row in the table leaves the details in GameManager as they were.
void GeneralFunctions::nextLeveldetails() {
    const LevelDetails* row = LevelTable::find(GameManager::levelNo);
    if (row) LevelTable::applyToGameManager(*row);
}

// ---------------------------------------------------------------------------------------------
// Scene flow

void GeneralFunctions::levelSelect(int no) {
    // Set before nextLeveldetails, which looks up its row by this number.
    GameManager::levelNo = no;
    PlayerPrefs::SetInt(Keys::CURRENT_SELECTED_LEVEL, no);
    nextLeveldetails();
}

void GeneralFunctions::loadingSceneLoaded() {
    musicPlayer("loadingSceneMusic");
    lp::Time::setTimeScale(1);
    GameManager::speed = 0;
    // The load is asked for one frame later, so the rest of this frame still runs in the present
    // scene.
    StartCoroutine(loadLoadingNextFrame(), "loadLoadingNextFrame");
}

lp::Routine GeneralFunctions::loadLoadingNextFrame() {
    co_await lp::NextFrame();
    loadScene("Loading");
}

// True quits the program, false closes the confirmation. The flag is cleared either way, so back
// no longer counts as an answer to this panel.
void GeneralFunctions::gameExit(bool isFlag) {
    if (isFlag)
        lp::Device::quit();
    else
        showPanel(kExitPanel, false);
    isBackBtnPressed = false;
}

lp::Routine GeneralFunctions::Ratedialog() {
    co_await lp::WaitForSeconds(2);
    if (!_ratedialog) co_return;
    // Once RATE_CLICK is set the dialog stays away, and each completed route raises backclick by
    // one, starting from BACKCLICK_ABSENT if it was never saved.
    if (PlayerPrefs::GetInt(Keys::RATE_CLICK, 0) != 0) {
        PlayerPrefs::SetInt(
            Keys::backclick,
            SavedNumbers::add(PlayerPrefs::GetInt(Keys::backclick, Keys::BACKCLICK_ABSENT), 1));
        co_return;
    }
    PlayerPrefs::SetInt(Keys::backclick, 0);
    _ratedialog->setActive(true);
    const int shown = SavedNumbers::addInt(Keys::CHK_RATE_OPEN_Counting, 1);
    // Counting from 0, the fourth showing sets RATE_CLICK, so this routine does not open the
    // dialog a fifth time.
    if (shown >= 4) PlayerPrefs::SetInt(Keys::RATE_CLICK, 1);
}

void GeneralFunctions::Interstitial_ADS_Show() {
    lp::Ads::showInterstitial();
}

// Banner adverts and leaderboards are not part of the game; the buttons bound to these do nothing.
void GeneralFunctions::Hide_BannerADS() {}
void GeneralFunctions::Showleaderbord() {}
void GeneralFunctions::ShowAchievement() {}

// ---------------------------------------------------------------------------------------------
// Helpers

void GeneralFunctions::hideBonusPopups() {
    // A coin pop-up never shows over a result panel.
    SceneCalls::callOnType("AccuracyPlus_HornBT", "hidePopup");
    SceneCalls::callOnType("Wiper_On_Off", "hidePopup");
}

// More than a question: if the drive has ended but is not settled, it settles it on the spot and
// then refuses the pause.
bool GeneralFunctions::drivePauseRefused() {
    if (settled_) return true;
    GamePlayManager* gpm = GamePlayManager::instance;
    if (!gpm || !gpm->driveEnded()) return false;
    gpm->settleEndedDrive();
    return true;
}

// An index past the end or an empty slot is passed over, so scenes with fewer panels can share the
// same commands.
void GeneralFunctions::showPanel(size_t index, bool show) {
    if (index < popupBG.size() && popupBG[index]) popupBG[index]->setActive(show);
}

void GeneralFunctions::setSwitchImage(lp::GameObject* button, size_t picture) {
    if (!button || picture >= changeSoundButtons.size()) return;
    if (auto* image = button->getComponent<lp::Image>()) image->sprite = changeSoundButtons[picture];
}

// Paired with enableDrivingCamera: switching the old cameras off first keeps two driving views
// from being on together.
void GeneralFunctions::disableDrivingCameras() {
    for (lp::Camera* cam : variousTrainCamera)
        if (cam) cam->setEnabled(false);
}

void GeneralFunctions::enableDrivingCamera(int index) {
    if (index < 0 || index >= static_cast<int>(variousTrainCamera.size())) return;
    if (lp::Camera* cam = variousTrainCamera[static_cast<size_t>(index)]) cam->setEnabled(true);
}

// ---- Scene binding ----

void GeneralFunctions::bind() {
    // Ties the strings used by scenes and by StartCoroutine to the members above. The
    // GeneralFunctions entry in registerGameTypes holds the same list, so both need the same
    // change.
    lp::Registry::add<GeneralFunctions>("GeneralFunctions")
        .field("popupBG", &GeneralFunctions::popupBG)
        .field("lockLevel", &GeneralFunctions::lockLevel)
        .field("unlockLevel", &GeneralFunctions::unlockLevel)
        .field("starLevel", &GeneralFunctions::starLevel)
        .field("variousTrainCamera", &GeneralFunctions::variousTrainCamera)
        .field("detailsTxt", &GeneralFunctions::detailsTxt)
        .field("changeSoundButtons", &GeneralFunctions::changeSoundButtons)
        .field("levelCompleteStar", &GeneralFunctions::levelCompleteStar)
        .field("loadingSprite", &GeneralFunctions::loadingSprite)
        .field("lightOnOff", &GeneralFunctions::lightOnOff)
        .field("hornSound", &GeneralFunctions::hornSound)
        .field("travelSound", &GeneralFunctions::travelSound)
        .field("breakSound", &GeneralFunctions::breakSound)
        .field("trainBlastSound", &GeneralFunctions::trainBlastSound)
        .field("buttonClip", &GeneralFunctions::buttonClip)
        .field("soundButton", &GeneralFunctions::soundButton)
        .field("musicButton", &GeneralFunctions::musicButton)
        .field("_ratedialog", &GeneralFunctions::_ratedialog)
        .field("fogLight", &GeneralFunctions::fogLight)
        .field("levelStarImg", &GeneralFunctions::levelStarImg)
        .field("loadingImg", &GeneralFunctions::loadingImg)
        .field("lightImg", &GeneralFunctions::lightImg)
        .field("isFirstRight", &GeneralFunctions::isFirstRight)
        .field("isSecondRight", &GeneralFunctions::isSecondRight)
        .field("isFirstLeft", &GeneralFunctions::isFirstLeft)
        .field("isSecondLeft", &GeneralFunctions::isSecondLeft)
        .field("isThirdLeft", &GeneralFunctions::isThirdLeft)
        .field("isThirdRight", &GeneralFunctions::isThirdRight)
        .field("isFourthRight", &GeneralFunctions::isFourthRight)
        .field("cameraCounter", &GeneralFunctions::cameraCounter)
        .field("loadIndex", &GeneralFunctions::loadIndex)
        .field("isBackBtnPressed", &GeneralFunctions::isBackBtnPressed)
        .field("isLightOn", &GeneralFunctions::isLightOn)
        .method("buttonClicked", &GeneralFunctions::buttonClicked)
        .method("Camera_Tunnel_Enter", &GeneralFunctions::Camera_Tunnel_Enter)
        .method("Camera_Tunnel_Exit", &GeneralFunctions::Camera_Tunnel_Exit)
        .method("soundOnOff", &GeneralFunctions::soundOnOff)
        .method("musicOnOff", &GeneralFunctions::musicOnOff)
        .method("buttonSoundOnOff", &GeneralFunctions::buttonSoundOnOff)
        .method("onOffMusicSound", &GeneralFunctions::onOffMusicSound)
        .method("levelCompleted", &GeneralFunctions::levelCompleted)
        .method("gameOver", &GeneralFunctions::gameOver)
        .method("scoreCalculation", &GeneralFunctions::scoreCalculation)
        .method("Business_Calculation", &GeneralFunctions::Business_Calculation)
        .method("nextLeveldetails", &GeneralFunctions::nextLeveldetails)
        .method("levelSelect", &GeneralFunctions::levelSelect)
        .method("loadingSceneLoaded", &GeneralFunctions::loadingSceneLoaded)
        .method("gameExit", &GeneralFunctions::gameExit)
        .method("Interstitial_ADS_Show", &GeneralFunctions::Interstitial_ADS_Show)
        .method("Hide_BannerADS", &GeneralFunctions::Hide_BannerADS)
        .method("Showleaderbord", &GeneralFunctions::Showleaderbord)
        .method("ShowAchievement", &GeneralFunctions::ShowAchievement)
        .routine("waitForEmargencyBreak", &GeneralFunctions::waitForEmargencyBreak)
        .routine("Ratedialog", &GeneralFunctions::Ratedialog);
}
