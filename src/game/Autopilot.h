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
// Like the window, it is a front end of the game: it reads the drive from the game's view
// (lp::game::readView: speed, limits, the lever, standing, banner, turns taken, ...) and acts
// through the input path only. The track ahead (TrackPlan) comes from the scene once, as a
// driver learns the route.
//
//   lp::game::Autopilot pilot(session.engine, *session.input);
//   lp::app::LoopHooks hooks;
//   hooks.beforeFrame = [&](int64_t, double) { pilot.beforeFrame(); };
//   lp::app::runFrames(session, frames, 1.0f / 60, hooks);
#include <cstdint>
#include <string>
#include <vector>

#include "game/TrackPlan.h"
#include "platform/Math.h"

namespace lp {
class Engine;
class Input;
class GameObject;
} // namespace lp

namespace lp::game {

struct DriveView;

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
    int leverThrows = 0;  // turn lever button presses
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
    struct Goal;     // where the train must come to stand

    void readPlan();
    void noteStop(const DriveView& d);
    bool readControls(const DriveView& d, Controls& c);
    bool handlePanels(double now);
    bool pressContinue(const DriveView& d);
    // The frame's driving: the lever's target from the limits ahead and the place to stand,
    // the brake, then one button (turn, horn or wiper).
    void drive(Controls& c);
    int scheduleTarget(const Controls& c, int target) const;
    int lowerLimitTarget(const Controls& c, int target) const;
    int signTarget(const Controls& c, int cruise, int target, bool& brake);
    Goal nextGoal(const Controls& c) const;
    int standTarget(const Controls& c, int target, bool& brake);
    bool pressTurn(const Controls& c);
    // The turn lever, thrown to the side of the next turn before its window opens.
    bool throwTurnLever(const Controls& c);
    bool soundHorn(const Controls& c);
    void runWiper(const Controls& c);
    // Distance to slow from the present speed to `v` if the lever is set to it now, or (when it
    // is already there) as the speed steps are going.
    float slowing(const Controls& c, int v, bool leverThere) const;
    void setLever(int value, const Controls& c);
    void holdBrake(bool on);
    bool clickButtonIn(const GameObject* panel);
    static const GameObject* buttonIn(const GameObject* panel);
    void clickObject(const GameObject* button);
    int neededTurn(const Controls& c) const;
    float trainHalf() const;

    Engine* engine_;
    Input* input_;
    AutopilotOptions options_;
    TrackPlan plan_;
    bool planned_ = false;
    bool schedule_ = false; // the scene has a distance schedule of limits
    AutopilotStatus status_;

    GameObject* brakePad_ = nullptr;
    GameObject* hornButton_ = nullptr;
    GameObject* wiperButton_ = nullptr;
    int64_t lastWiperPress_ = -1000000;
    std::vector<const GameObject*> tutorialPanels_;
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
    int64_t lastLeverThrow_ = -1000000;
    double panelSeenAt_ = -1;
    const GameObject* panelSeen_ = nullptr;
    bool clickedThisFrame_ = false;
};

} // namespace lp::game
