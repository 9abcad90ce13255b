#pragma once
// The one interface between the game and its front ends: the window (and later the browser),
// the headless runner, the drive and campaign commands and the built-in driver and menu player.
//
// Front ends act on the game only through the input path (lp::Input: pointer and keys, and the
// HUD's widgets pressed, held or slid by object name, all delivered in the frame's input step)
// and read what they draw and report from the view below: plain values copied out of the game
// once a frame by readView(). No front end reads a script's members or includes a script
// header; the build gives them this header and the engine layer only.
//
//   lp::game::View v = lp::game::readView();
//   if (v.drive.present) hud.draw(v.drive.speed, v.drive.limitMax, ...);
//   input.slider(v.drive.lever.object, v.drive.lever.value + step); // the lever, as a finger
//   if (v.home.present && v.home.canPress("BT_BUY_Wash")) input.click("BT_BUY_Wash");
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace lp {
class GameObject;
} // namespace lp

namespace lp::game {

// The speed lever, for keys and sticks that move it as a finger would.
struct LeverView {
    bool present = false; // the lever is up and enabled
    std::string object;   // its object name, for lp::Input::slider
    float value = 0, min = 0, max = 0;
    bool wholeNumbers = false;
    bool interactable = false;
};

// The turn lever (three positions), for keys and sticks that throw it as a finger would.
struct TurnLeverView {
    bool present = false;                // the lever is up
    int position = 0;                    // 0 straight, 1 left, 2 right
    std::string leftButton, rightButton; // object names of its two buttons, for lp::Input::click
};

// A track: the parallel waypoint lists of one follower (the engine's), in the order
// path, firstRight, firstLeft, secondRight, secondLeft, thirdLeft, thirdRight, fourthRight.
struct TrackView {
    const GameObject* owner = nullptr; // the follower's object ("Train")
    std::array<const std::vector<Vec3>*, 8> lists{};
};

// The drive in progress (present only in a driving scene with its controller; the track and
// the train are filled in whenever the scene has a path follower).
struct DriveView {
    bool present = false;
    int level = 0;
    std::string from, to; // the route's end stations

    // Figures of the HUD.
    int speed = 0;                  // km/h
    int topSpeed = 0;               // the selected train's top speed rating, km/h
    int limitMax = 0, limitMin = 0; // km/h; limitMin 0: no lower limit
    int nextLimitMax = 0, nextLimitMin = 0;
    int nextLimitAtKm = 0; // where the next limits begin (distance schedule)
    float distanceKm = 0;  // driven so far
    float routeKm = 0;     // the whole route
    float kmPerUnit = 0;   // scene units → km along the route (0: unknown)
    int driveSeconds = 0;  // the drive timer
    int accuracy = 100;    // percent
    std::string banner;    // the in-drive banner text (may be hidden)
    bool bannerShown = false;

    // Where the drive stands.
    bool waitingToStart = true;     // before the start signal turns green
    bool standingAtStation = false; // stopped inside a stopping zone
    bool ended = false;             // failed or completed: nothing of the drive changes any more
    bool settled = false;           // the drive's money is settled (the result is final)
    bool completed = false;
    bool failed = false;
    std::string failReason; // "Train Crash", "Station Missed", "Signal Missed"
    bool paused = false;    // the pause panel is up (the clock stands still)
    bool completionPanelUp = false;
    bool failurePanelUp = false;
    bool continueOffered = false; // the continue button of a station stop is up

    // Earnings of a finished drive, coins.
    int accuracyEarn = 0, hornEarn = 0, wiperEarn = 0, totalEarn = 0;

    // The speed step: seconds from a lever change to the first step of 1 km/h, then steps at
    // controlRating per second.
    float firstStepDelay = 0;
    int controlRating = 1;

    LeverView lever;
    TrackView track;
    const GameObject* train = nullptr;      // the player's engine object
    const GameObject* pausePanel = nullptr; // while paused: the panel the window writes its key help on

    // The route's turns: its turn code, how many turns it has and how many are taken (in order).
    std::string turnCode;
    int turns = 0;
    int turnsTaken = 0;
    std::string turnsTakenSides; // the sides of the turns taken, as the turn code writes them ("LR")
    TurnLeverView turnLever;
    bool wiperOn = false;                     // the wiper is running
    const GameObject* openingPanel = nullptr; // the first drive's opening panel (up or not)
};

// A station's stopping zone, for a front end that draws a platform beside it when the scene
// gives the station no shape of its own.
struct StopView {
    const GameObject* zone = nullptr;    // the stopping zone
    const GameObject* station = nullptr; // the station object it belongs to (may be null)
    std::string name;                    // the station's name, for its board
};

// A person or a road vehicle of the scenery (they have no shape of their own: the front end
// draws them, many at once). Where it stands, which way it faces and how large it is are its
// object's transform; a figure walking back has its depth scale negated (mirrored).
struct FigureView {
    const GameObject* object = nullptr;
    std::string model;   // "person", "car", "autorickshaw" or "bus"
    std::string pose;    // the clip a person plays ("walk", "sitting", "talk_phone", ...); "" for a vehicle
    bool moving = false; // walking or driving
};

// How the world around the track looks (the route's `look`; absent in scenes without one).
// Stretches are pairs of track distances along the line's `path` list (waypoint i lies
// i × waypointSpacing from the departure station).
struct LookView {
    bool present = false;
    std::string setting = "suburban"; // "suburban" (city, many tracks) or "trunk" (farmland, villages)
    bool electrified = true;          // overhead wires on masts
    std::string time = "noon";        // "morning", "noon" or "dusk"
    float waypointSpacing = 4;
    std::vector<std::pair<float, float>> hills;   // ghat stretches
    std::vector<std::pair<float, float>> tunnels; // the line under the hills
    std::vector<std::pair<float, float>> water;   // rivers and creeks on bridges
    std::vector<float> stations;                  // stopping points (the departure's is 0)
    std::vector<float> crossings;                 // level crossings (a road across the line)
    std::vector<float> forks;                     // junction forks ...
    std::string forkSides;                        // ... and the side each branch leaves to ("L" / "R")
    int sideTracks = 0; // tracks the computer trains use on the line's left, kTrackGap apart
};

// What the scene shows besides its own shapes.
struct SceneryView {
    std::vector<StopView> stops;
    std::vector<FigureView> figures;
    bool raining = false;                       // the rain is on
    std::vector<const GameObject*> rainEffects; // rain effect objects (not explosions)
    // Degrees the sky has turned about the vertical: the "_Rotation" of the material of the
    // object that turns it (Sky_Rotation), kept while that object is hidden; 0 without one.
    float skyTurn = 0;
    // The tracks beside the line that the computer trains run on (their centre lines), drawn
    // with the line's own.
    std::vector<const std::vector<Vec3>*> sideTracks;
    LookView look;
};

// One train type as the menus offer it.
struct TrainTypeView {
    bool owned = false;
    int coaches = 0, coachMax = 0;
};

// The home scene's menus (present only in the home scene): the saved figures its screens show
// and the buttons a finger can press now.
struct HomeView {
    bool present = false;
    int loan = 0;          // outstanding bank loan, coins
    int unlockedLevel = 0; // the highest level card that is open
    int selectedLevel = 0; // the level the menus have selected
    int selectedTrain = 0; // the train type of the last or next drive
    bool repaired = false, washed = false;
    bool firstRunDone = false; // the first-run values (a new player's coins and train) are in
    bool pendingDrive = false; // a paid drive neither completed nor failed (refunded by the inventory)
    int savedStop = 0;         // a drive saved at a station (0: none) ...
    int savedLevel = 0;        // ... and its level
    int completedLevel = 0;    // the highest level recorded as completed
    std::array<TrainTypeView, 4> trains{}; // train types 1 to 4
    std::array<bool, 12> entryPaid{};      // the entry fee of level n has been paid
    // The fortune wheel: free spins left, whether it is turning, its angle (degrees, negative
    // as it turns clockwise) and the prize of the last spin (coins; 0 before any).
    struct Wheel {
        int spins = 0;
        bool spinning = false;
        float angle = 0;
        int lastPrize = 0;
    } wheel;
    // What the pre-drive inventory asks, coins (-1: the scene has no inventory to say so):
    // repair, wash, one coach, and the fuel of the drive it shows.
    int repairPrice = -1, washPrice = -1, coachPrice = -1, fuelPrice = -1;
    // Buttons that are shown, interactable and on top at their centre (a tap there reaches
    // them), by object name, in scene order.
    std::vector<std::string> buttons;
    bool canPress(const std::string& name) const;
    // The daily reward and the free-reward waits.
    struct Daily {
        bool available = false; // today's reward is not taken yet
        int cycleDay = 0;       // the day of the seven-day cycle the next claim pays (1 to 7)
        int boardReward = 0;    // coins the seven-day board pays for it
        int popupReward = 0;    // coins the daily popup pays for it
        float longWait = 0;     // seconds until the free spin and the shop's free coins
        float shortWait = 0;    // seconds until the inventory's free coins
    } daily;
    // The quest and rank screen.
    struct Quests {
        int claimable = 0;        // complete quests waiting to be claimed
        int rank = 0;             // the rank index now (0 to 9)
        int rankClaims = 0;       // quest claims ever made
        int rankTarget = 0;       // the claims the current rank's reward asks for
        bool rankOffered = false; // the rank reward dialog is up
        bool open = false;        // the screen is up
        int firstClaimable = -1;  // the lowest quest index waiting (-1: none)
    } quests;
};

struct View {
    std::string scene; // the current scene's name
    int64_t frame = 0;
    int coins = 0; // the coin balance
    DriveView drive;
    HomeView home;
    SceneryView scenery; // filled only when asked for (it walks the whole scene)
};

// What a view holds beyond the drive's figures.
enum class ViewParts { Drive, DriveAndScenery };

// A copy of what the front ends may see, taken from the current engine now. The scenery is
// for drawing: the window asks for it once a frame; the headless front ends do without.
View readView(ViewParts parts = ViewParts::Drive);

// The home scene's name.
inline constexpr const char* kHomeScene = "HomeScene";

// Names of the HUD's objects that the front ends press by the input path.
inline constexpr const char* kPauseButton = "PauseBtn";

} // namespace lp::game
