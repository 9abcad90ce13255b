#pragma once
// The built-in driver: drives a level as a careful player would, with the player's controls
// only, through lp::Input: the speed lever (Input::slider), the brake pad held and let go
// (press / release), the turn, horn, wiper and continue buttons and the close buttons of the
// tutorial panels (click). It reads the track ahead as a driver does: where the train is, the
// limit shown on the display and the signs ahead, the next stopping point, the junction windows
// and the horn, wiper and rain stretches. It keeps a little under the upper limit (and above the
// lower one), plans each stop from the rate at which the lever changes the speed so that the
// train comes to stand in the middle of the stopping point, holds the brake only when the lever
// alone would overrun, presses continue at a station, takes each junction inside its window with
// the button of the side the route's turn code needs, sounds the horn in horn stretches and runs
// the wiper in rain. Nothing depends on a clock or on chance: the same drive is driven the same
// way every time.
//
// The track comes from the scene: from its "RouteInfo" object when the route builder made it,
// otherwise from the zones themselves (speed-limit signs, "TrainEndPoint", junction windows,
// bonus and rain zones) laid along the train's list `path`.
//
//   lp::content::Autopilot pilot(session.engine, *session.input);
//   lp::app::LoopHooks hooks;
//   hooks.beforeFrame = [&](int64_t, double) { pilot.beforeFrame(); };
//   lp::app::runFrames(session, frames, 1.0f / 60, hooks);
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace lp {
class Engine;
class Input;
class GameObject;
} // namespace lp

namespace lp::content {

// What the driver knows of the line, as track distances along the list `path` (scene units from
// its first waypoint). Zone positions are their centres; `half` values are half their length
// along the track.
struct TrackPlan {
    struct Stop {
        float centre = 0;
        float half = 0;
        std::string station; // name shown in the status line
    };
    struct Sign {
        float centre = 0;
        float half = 0;
        int limit = 0; // upper limit from the sign on
    };
    struct Window {
        float open = 0;  // centre of the zone that opens the window
        float close = 0; // centre of the zone that closes it
        float half = 0;
        std::string button; // "RBtn" or "LBtn"
    };
    struct Signal {
        float centre = 0;
        float half = 0;
        GameObject* greenLight = nullptr; // the lamp that shows the way is clear
    };
    struct LowerSign {
        float centre = 0;
        float half = 0;
        int lower = 0; // lower limit from the zone on
    };
    struct Stretch {
        float from = 0; // centre of the start zone
        float to = 0;   // centre of the stop zone
        float half = 0;
    };

    std::vector<Vec3> line;      // the waypoints of `path`
    std::vector<float> lineDist; // track distance of each waypoint
    std::vector<Stop> stops;     // in route order
    std::vector<Sign> signs;
    std::vector<Window> windows; // in the order of the turn code's turns
    std::vector<Stretch> horn, wiper, rain;
    std::vector<Signal> signals;       // signals that fail a train passing them at red
    std::vector<LowerSign> lowerSigns; // zones that set the lower limit
    std::string turnCode;
    bool fromRouteInfo = false;

    // The plan of the engine's current scene: from "RouteInfo" when the scene has one, else from
    // its zones. Empty `line` when the scene has no train.
    static TrackPlan of(Engine& engine);
    // The route data or the zones only, without the signals and lower-limit zones of the scene.
    static TrackPlan scan(Engine& engine);
    // Track distance of the point of the line nearest to `p`; `segment` is the hint and the
    // answer (the segment found), -1 to search the whole line.
    float distanceOf(Vec3 p, int& segment) const;
    // Direction of the line at a track distance (unit length).
    Vec3 directionAt(float distance) const;
};

struct AutopilotOptions {
    bool takeTurns = true;      // false: never press a turn button (the train runs on into the siding)
    bool stopAtStations = true; // false: never brake for a stopping point (the stop is overrun)
};

// What the driver is doing, for status lines and tests.
struct AutopilotStatus {
    float distance = 0;   // train's track distance
    int nextStop = -1;    // index into the plan's stops, -1 when none is left
    float toNextStop = 0; // track distance to its centre
    std::string nextStation;
    int leverTarget = 0;
    bool braking = false; // the brake pad is held
    int stopsMade = 0;
    int turnsPressed = 0; // turn button presses
    int hornPresses = 0;
    int wiperPresses = 0;
    int continues = 0;    // continue button presses
    int panelsClosed = 0; // tutorial panels closed
    int brakeApplications = 0;
};

class Autopilot {
  public:
    Autopilot(Engine& engine, Input& input, AutopilotOptions options = {});

    // Looks at the drive as the last frame left it and queues this frame's controls. Call once
    // before every step of the engine. The plan is read the first time.
    void beforeFrame();

    const TrackPlan& plan() const { return plan_; }
    const AutopilotStatus& status() const { return status_; }

    // Distance the train runs while the speed goes from `from` to `to` one step at a time: the
    // first step comes after `framesToFirst` frames, every further one after `framesPerStep`
    // frames of `dt` seconds. Scene units (0.5 per speed unit and second).
    static float rampDistance(int from, int to, int framesToFirst, int framesPerStep, float dt);
    // Frames until a delayed call `seconds` ahead runs, stepping `dt` at a time.
    static int framesFor(float seconds, float dt);
    // The speed the driver aims for under the limits `lower` to `upper` with a train whose top
    // speed is `top`.
    static int cruiseSpeed(int upper, int lower, int top);

  private:
    struct Controls; // the frame's readings

    void readPlan();
    bool handlePanels(double now);
    void drive(const Controls& c);
    void setLever(int value, const Controls& c);
    void holdBrake(bool on);
    bool clickButtonIn(GameObject* panel);
    void clickObject(GameObject* button);
    int neededTurn() const;
    float trainHalf() const;

    Engine* engine_;
    Input* input_;
    AutopilotOptions options_;
    TrackPlan plan_;
    bool planned_ = false;
    bool schedule_ = false; // the scene has a distance schedule of limits
    AutopilotStatus status_;

    GameObject* trainObj_ = nullptr;
    GameObject* brakePad_ = nullptr;
    GameObject* hornButton_ = nullptr;
    GameObject* wiperButton_ = nullptr;
    int64_t lastWiperPress_ = -1000000;
    std::vector<GameObject*> tutorialPanels_;
    int segment_ = -1;
    float trainHalf_ = 0;

    // Stops: which are done; the stop the train stands at.
    std::vector<bool> stopDone_;
    bool standing_ = false;  // a stop has been registered and the train is still released for it
    bool continued_ = false; // continue pressed for this stop
    double continuedAt_ = 0;
    bool mayGo_ = false;     // the signal has been given to drive
    int committedGoal_ = -1; // the lever is at 0 to stand at this stop (or signal)
    int committedSign_ = -1; // the lever is at the target of this sign
    bool brakeHeld_ = false;
    int lastSpeed_ = 0;
    int64_t lastSpeedChange_ = 0; // frame of the last speed change seen
    int64_t leverSetFrame_ = -1000000;
    int lastLeverSent_ = -1;
    std::vector<bool> hornDone_;
    bool wiperOn_ = false;
    int64_t lastTurnPress_ = -1000000;
    double panelSeenAt_ = -1;
    GameObject* panelSeen_ = nullptr;
    bool clickedThisFrame_ = false;
};

} // namespace lp::content
