#pragma once
// GeneralFunctions: the command handler of a scene's buttons. One lives on "AllScripts" in every
// driving scene (and one in the home scene). Nearly every in-drive button calls buttonClicked with
// its command name ("pauseBtn", "hornBtn", "RBtn", ...). The class also ends a drive: gameOver on
// failure, levelCompleted on success, and both settle the drive's money exactly once.
//
// The junction windows (isFirstRight ... isFourthRight) are opened and closed by the track zones;
// a turn command acts only while its window is open.
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Routine.h"

namespace lp {
class GameObject;
class Camera;
class Label;
class Image;
class AudioSource;
} // namespace lp

class GeneralFunctions : public lp::ComponentOf<GeneralFunctions, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The live handler of the current scene.
    static inline GeneralFunctions* instance = nullptr;

    // Panels. Drive: 2 failure, 3 completion, 4 pause, 5 exit confirmation.
    // Home: 0 first panel, 1 train shop, 2 route screen, 5 exit confirmation.
    std::vector<lp::GameObject*> popupBG;
    std::vector<lp::GameObject*> lockLevel;   // not used
    std::vector<lp::GameObject*> unlockLevel; // not used
    std::vector<lp::GameObject*> starLevel;   // not used
    // Driving cameras: 0 the default view, 2 the tunnel view.
    std::vector<lp::Camera*> variousTrainCamera;
    std::vector<lp::Label*> detailsTxt; // not used
    // Pictures (asset names): 0 sound on, 1 sound off, 2 music on, 3 music off.
    std::vector<std::string> changeSoundButtons;
    std::vector<std::string> levelCompleteStar; // not used
    std::vector<std::string> loadingSprite;     // not used
    // Light button icon: 0 while the fog light is off, 1 while it is on.
    std::vector<std::string> lightOnOff;
    lp::AudioSource* hornSound = nullptr;
    lp::AudioSource* travelSound = nullptr; // not used
    lp::AudioSource* breakSound = nullptr;
    lp::AudioSource* trainBlastSound = nullptr;
    std::string buttonClip; // click sound of the sound and music switches (asset name)
    lp::GameObject* soundButton = nullptr;
    lp::GameObject* musicButton = nullptr;
    lp::GameObject* _ratedialog = nullptr;
    lp::GameObject* fogLight = nullptr;
    lp::Image* levelStarImg = nullptr; // not used
    lp::Image* loadingImg = nullptr;   // not used
    lp::Image* lightImg = nullptr;     // icon of the light button

    // Junction windows: true while the train is inside the window of that junction.
    bool isFirstRight = false;
    bool isSecondRight = false;
    bool isFirstLeft = false;
    bool isSecondLeft = false;
    bool isThirdLeft = false;
    bool isThirdRight = false;
    bool isFourthRight = false;

    int cameraCounter = 0;         // driving camera chosen with the camera button
    int loadIndex = 0;             // not used
    bool isBackBtnPressed = false; // the exit confirmation is open
    bool isLightOn = false;        // true while the fog light is off (set true at start-up)

    // ---- lifecycle ----
    // The engine tears a scene down without OnDestroy: the instance is cleared here as well.
    ~GeneralFunctions() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- commands (buttons) ----
    // The back key (Escape) in a drive: closes the rate dialog or the exit confirmation, leaves a finished drive
    // for the menus (settling a crash first), resumes a paused drive, closes the opening
    // tutorial panel, or else pauses.
    void backKey();
    // Runs the command of that name; an empty or unknown name does nothing.
    void buttonClicked(std::string name);
    void Camera_Tunnel_Enter(); // tunnel zones
    void Camera_Tunnel_Exit();
    void soundOnOff();       // sound switch
    void musicOnOff();       // music switch
    void buttonSoundOnOff(); // click sound of the switches
    void onOffMusicSound();  // show the switch states
    // Emergency brake: one step, then 0.6 s later the next (started again by name).
    lp::Routine waitForEmargencyBreak();

    // ---- end of a drive ----
    // Both settle the drive once: whichever comes first pays and records; later calls of either
    // in the same drive change nothing.
    void levelCompleted();
    void gameOver();
    void scoreCalculation();     // sum of the stored stars of levels 0 to 9 into "ALL_LVL_STAR"
    void Business_Calculation(); // fuel back with the accuracy bonus, loan repaid from the bonus
    void nextLeveldetails();     // route details of GameManager::levelNo

    // ---- scene flow ----
    void levelSelect(int no);
    void loadingSceneLoaded(); // "playBtn"
    void gameExit(bool isFlag);
    lp::Routine Ratedialog();
    void Interstitial_ADS_Show();
    void Hide_BannerADS();  // no behaviour
    void Showleaderbord();  // no behaviour
    void ShowAchievement(); // no behaviour

    // True once this drive's money has been settled by gameOver or levelCompleted.
    bool driveSettled() const { return settled_; }
    // True between "pauseBtn" and "resumeBtn".
    bool drivePaused() const { return paused_; }

  private:
    // True when the drive has ended and must not be paused; a crash still waiting for its
    // result is settled here.
    bool drivePauseRefused();
    void hideBonusPopups();
    lp::Routine loadLoadingNextFrame();
    void showPanel(size_t index, bool show);
    void setSwitchImage(lp::GameObject* button, size_t picture);
    void disableDrivingCameras();
    void enableDrivingCamera(int index);

    bool settled_ = false;
    bool paused_ = false;
};
