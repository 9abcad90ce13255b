#pragma once
// GamePlayManager: the controller of one drive, on the driving scene's object "AllScripts".
//
// It prepares the drive when the scene starts (fresh start or resume from a save point),
// turns the speed lever into GameManager::speed one step of 1 at a time, keeps the drive
// timer, switches between the station cameras and the driving cameras, and runs the timed
// sequences of a drive: the start signal, station stops and departures, the speed watch,
// the warnings ahead, the green signal from a computer train, the crash and the blinking
// tutorial hands.
//
// Track zones, the in-drive commands and the station placement reach the live controller
// through GamePlayManager::instance.
#include <functional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

class GamePlayManager : public lp::ComponentOf<GamePlayManager, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // The live controller of the current driving scene (null outside a drive).
    static inline GamePlayManager* instance = nullptr;

    // ---- Scene fields, in the order the driving scenes list them ----
    lp::GameObject* continuePanel = nullptr;     // offered at a station stop; hidden at start
    bool firstLoad = false;                      // 8 s after start (or first stop): stops offer continuePanel
    std::vector<lp::Camera*> cameraObject;       // station cameras, one per stop in route order
    std::vector<std::string> signalSprite;       // signal pictures: 0 red (wait), 2 green (go)
    std::vector<lp::GameObject*> totalAITrain;   // the route's computer-driven trains
    lp::GameObject* All_Camera_Obj = nullptr;    // group of driving cameras (optional)
    lp::Slider* speedUpSlider = nullptr;         // the speed lever
    lp::Label* speedLabel = nullptr;             // shows GameManager::speed
    lp::Label* timerLbl = nullptr;               // drive time "mm:ss"
    lp::AudioSource* otherSoundEffect = nullptr; // where click sounds are played in a drive
    lp::GameObject* waitingObject = nullptr;     // overlay while waiting at a station or the start
    lp::GameObject* messageDisplayObject = nullptr; // banner showing GameManager::msgDisplay
    lp::GameObject* blastObject = nullptr;          // explosion template
    lp::GameObject* cylenderObject = nullptr;       // where the explosion appears
    lp::GameObject* boatObject = nullptr;           // boat with a computer-driven mover
    lp::GameObject* FlyingPlaneObj = nullptr;       // aeroplane with a computer-driven mover
    lp::GameObject* leftHandObject = nullptr;       // tutorial hand at the left turn button
    lp::GameObject* rightHandObject = nullptr;      // tutorial hand at the right turn button
    lp::Image* signalImg = nullptr;                 // signal icon of the display
    lp::GameObject* signalImg_BG_OBJ = nullptr;     // its background (optional)
    int timer = 0;                                  // drive time (s) the timer starts from
    int camindex = 0;                               // station camera shown during the start
    int secTimer = 0;                               // running drive time in seconds
    static inline int Total_Time = 0;               // copy of secTimer, refreshed every second
    int maxSpeed = 0;                               // target speed: the lever value cut to a whole number
    int cameraIndex = 0;                            // station camera last shown at a stop
    int aiIndex = 0;                                // computer train now handled
    float currentSliderValue = 0;                   // lever value seen at the last lever change
    float minutes = 0;                              // minutes part of the timer display
    float seconds = 0;                              // seconds part of the timer display
    static inline float Train_Slider_Val = 0;       // lever position in percent of its maximum
    lp::GameObject* StartTutorial_Obj = nullptr;    // first-drive opening panel (optional)
    float Accelerator_speed = 0;                    // seconds between two speed steps
    bool Last_Camera_CHK = true;                    // true until the first station stop

    // Declared by the driving scenes; nothing uses them.
    lp::Label* totalTimeLbl = nullptr;
    lp::Label* accuracyLbl = nullptr;
    lp::GameObject* trainObject = nullptr;
    int starEarn = 0;
    int accuCount = 0;
    std::string secondTimer;

    // ---- Banner texts ----
    static constexpr const char* kWaitingForPassengers = "Waiting for passengers";
    static constexpr const char* kYouCanDriveNow = "You can drive now";
    static constexpr const char* kTrainReachedSuccessfully = "Train Reached Successfully";
    static constexpr const char* kOverSpeeding = "Over Speeding";
    static constexpr const char* kLowerSpeeding = "Lower Speeding";
    static constexpr const char* kSignalAhead = "Signal Ahead";
    static constexpr const char* kLeftTurnAhead = "Left Turn Ahead";
    static constexpr const char* kRightTurnAhead = "Right Turn Ahead";

    // Speed label colours: within the limits, and outside them.
    static constexpr lp::Color kSpeedColourInLimits{1, 1, 1, 1};
    static constexpr lp::Color kSpeedColourOutOfLimits{1, 0.1411f, 0, 1};

    // Delay between a lever change and the first speed step, in seconds (scaled).
    static constexpr float kFirstStepDelay = 0.15f;

    // ---- Lifecycle ----
    void Awake() override;
    void Start() override; // the scene start: prepares a fresh or resumed drive
    void Update() override;
    void LateUpdate() override; // the speed label follows GameManager::speed, whatever changed it
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // ---- End of the drive ----
    // True once this drive has ended: crashed (its result comes a second later) or settled by
    // the level result (failure or completion). An ended drive never runs again.
    bool driveEnded() const;
    // A crash settles a second after the explosion; pausing, quitting or the back key in that
    // second settles it at once (failure panel, repair, refund), so that no ended drive is
    // left unsettled.
    void settleEndedDrive();

    // True from a station stop that offered the continue panel until Continue is pressed: the
    // lever sets the target, but the speed stays 0 at the platform.
    bool heldAtStation() const { return heldAtStation_; }

    // Closes the first drive's opening panel as its OK button does. False when it is not up.
    bool closeOpeningPanel();

    // ---- Speed lever ----
    void trainSpeedslider(); // bound to the lever's value-changed event
    void increaseOrDecreaseTrainSpeed();
    void waitForSpeedLabelIncrease(); // one speed step (runs as a delayed call)

    // ---- Drive timer and display ----
    void startTimer();
    lp::Routine waitForStartTimer(); // one second of drive time; restarts itself
    void lightHandling();            // waiting display at scene start
    void cameraReDeclaraction();     // station cameras off, driving cameras on
    lp::Routine setFlag();           // 8 s real time, then firstLoad

    // ---- Resume from a save point ----
    void Last_TurnCHECK();       // branch flags from the branch keys
    void Last_Save_Timer_CALL(); // drive time from "LAST_SAVE_TIMER"

    // ---- Start signal and tutorial hold ----
    lp::Routine waitForGreenLight();
    void TutorialEnd_To_Start_LEVEL(); // bound to the closing of StartTutorial_Obj
    lp::Routine waitForSignalLightOFF();

    // ---- Station stop and departure ----
    lp::Routine newStationStopSign();
    void continueToNextStation(); // bound to the button of continuePanel
    lp::Routine resumeNextStation();

    // ---- Speed watch ----
    lp::Routine waitForOverSpeed();

    // ---- Warnings ahead and signals ----
    void Signal_Ahead();
    void Turn_Left_Ahead();
    void Turn_Right_Ahead();
    lp::Routine waitFor_Delay_Messange();
    lp::Routine waitFor_Delay_Signal_On();

    // ---- Crash ----
    void trainAccedent();
    lp::Routine waitForTrainAccedent(lp::GameObject* blast);

    // ---- Tutorial hands ----
    lp::Routine waitForLeftHandTutorial();
    lp::Routine waitForRightHandTutorial();

    // ---- Computer trains (called by the track zones) ----
    // isFlag 1 starts, 2 stops the computer train totalAITrain[aiIndex]; 3 makes it clear its
    // signal for the player and shows the green icon for 3 s.
    void aiTrainTravels(int isFlag);
    // aiIndex = train; isFlag 1 starts totalAITrain[train], 2 stops it and switches it off.
    void aiTrainTravels2(int isFlag, int train);


    // ---- Helpers ----
    // "mm:ss" with at least two digits each: 65 → "01:05", 7500 → "125:00".
    static std::string formatDriveTime(int totalSeconds);
    // The speed label colour for the current speed and limits.
    static lp::Color speedColour(int speed, int limitMin, int limitMax);
    // Control rating of the selected train, used for the speed step; below 1 counts as 1.
    static int controlRating();

  private:
    void colourSpeedLabel();
    void showSpeed();
    void releaseFromStation();
    void showBanner(const std::string& text);
    void setBannerActive(bool on);
    bool bannerShowing() const;
    void showSignalIcon(int spriteIndex);
    void hideSignalIcon();
    void setSignalSprite(int spriteIndex);
    void enableStationCamera(int index);
    void enableDrivingCameraZero();
    void playHorn();

    bool crashed_ = false;
    bool heldAtStation_ = false;
    lp::ObjectRef crashBlast_; // the explosion of a crash not settled yet
};
