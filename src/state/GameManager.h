#pragma once
// GameManager: the state of the current drive and a few player settings, shared by the
// scripts of every scene. It is never instantiated and belongs to no scene; its fields keep
// their values for the whole run of the game, across every scene change. Scripts read and
// write the fields directly (GameManager::speed); nothing here decides anything.
//
// The operations are thin wrappers over one saved key each (see state/Keys.h). The sound
// and music settings are stored inverted: 0 means on.
#include <string>

class GameManager {
  public:
    GameManager() = delete;

    // Package identifier used for the product page until the device reports the real one.
    static constexpr const char* kDefaultPackageId = "com.locopilot.game";
    // Host of the store whose product page the rate button opens. A placeholder until the
    // release build sets the real store.
    static constexpr const char* kStoreHost = "store.example.invalid";

    // ---- Drive flags ----
    static inline bool isGameOver = false;      // the drive has ended (failure or completion)
    static inline bool isGamePause = false;     // holds off the running sounds; nothing sets it
    static inline bool isTrainStop = false;     // standing inside the station's stopping point
    static inline bool isGameCompleted = false; // past the completion zone

    // ---- Branch flags: the turns taken on this drive (see train/BranchTable.h) ----
    static inline bool isFirstRightTurn = false;
    static inline bool isSecondRightTurn = false;
    static inline bool isThridRightTurn = false;
    static inline bool isFourthRightTurn = false;
    static inline bool isFirstLeftTurn = false;
    static inline bool isSecondLeftTurn = false;
    static inline bool isThirdLeftTurn = false;
    static inline bool isFourthLeftTurn = false; // only a resumed drive sets it

    // ---- Speed and limits (km/h as shown to the driver) ----
    static inline int speed = 0;
    static inline int levelNo = 0;
    static inline int speedLimit = 50;
    static inline int speedLimit_Min = 0;

    // ---- The selected level and the drive's result ----
    static inline int totalStartion = 50; // station stops of the level
    static inline int totalSignal = 0;
    static inline int accuracy = 0; // percent, 0 to 100
    static inline int Lvl_XP = 0;   // double-reward amount
    static inline int totalHorn_Wiper = 0;
    static inline int Lvl_Acc_Earn = 0;
    static inline int Lvl_Horn_Earn = 0;
    static inline int Lvl_Total_Earning = 0;
    static inline int Lvl_Wiper_Earn = 0;
    static inline int NXT_speedLimit = 50;
    static inline int NXT_speedLimit_Min = 0;
    static inline int NXT_speed_AT_KM = 0;

    // ---- Texts ----
    static inline std::string newStationName;
    static inline std::string fromStationName;
    static inline std::string toStationName;
    static inline std::string failReason;       // "Signal Missed", "Station Missed", "Train Crash"
    static inline std::string msgDisplay;       // in-drive banner
    static inline std::string totalTimeDisplay; // "mm:ss"

    // The product page of this game in the store, opened by the rate button.
    static std::string productPageURL(const std::string& packageId, const std::string& host);
    static inline std::string gameURL = productPageURL(kDefaultPackageId, kStoreHost);
    // The store's page of a developer (the company name), opened by the more-games button.
    static std::string developerPageURL(const std::string& company, const std::string& storeHost);
    // The store's host, as initialise() was given it.
    static inline std::string storeHost = kStoreHost;
    // The game's name in the store, in the share text.
    static constexpr const char* kProductName = "Loco Pilot";

    // Called once at start-up with the package identifier the device reports.
    static void initialise(const std::string& packageId = kDefaultPackageId,
                           const std::string& host = kStoreHost);

    // ---- Saved settings and progress ----
    static void setFirstTimeRun(); // marks the first run as done (writes 1 once)
    static bool isFirstTimeRun();  // true until setFirstTimeRun has been called
    static void setLevelUnlocked(int val);
    static int getLevelUnlocked();
    static void setStarCalculate(int lvlNo, int star);
    static int getStarCalculate(int lvlNo);
    static bool isMusicOnOff();         // true = music on
    static void setMusicOnOff(int val); // 0 on, 1 off
    static bool isSoundOnOff();         // true = sound effects on
    static void setSoundOnOff(int val); // 0 on, 1 off

    // Makes every field visible to the headless runner's trace as "GameManager.<field>".
    static void registerWatches();

    // Test support only: puts every field back to its value at the start of the game
    // (gameURL included, formed with the default package and host). The game never calls it.
    static void resetAll();
};
