#pragma once
// The headless runner: loads a scene, steps it with a fixed time step as fast as the machine
// goes, plays timed player actions from an input file and writes a trace of watched values.
//
// Input file: one JSON object per line, in non-decreasing `t` (seconds of unscaled time since
// the start), each with exactly one action:
//   {"t": 0.5, "click": "PlayBtn"}              press and release on the object's widget
//   {"t": 1.0, "press": "HornBtn"}              hold it ...
//   {"t": 2.0, "release": "HornBtn"}            ... and let go
//   {"t": 1.5, "slider": "Lever", "value": 40}  move a slider as a finger would
//   {"t": 3.0, "key": "Escape"}                 key down in that frame, up in the next
//   {"t": 4.0, "drag": "TouchPad", "dx": 20, "dy": -5}
// Blank lines are skipped. An action is queued into the input system just before the first
// frame whose unscaled time reaches its `t` (within a microsecond, so that t = k × dt lands on
// frame k despite rounding), and is delivered in that frame's input step.
//
// Trace file: one JSON object per traced frame, written after the frame:
//   {"t":0.016667,"frame":1,"scene":"level0","GameManager.speed":0,"text:SpeedLbl":"0"}
// `t` is the frame's unscaled time rounded to the microsecond.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSetup.h"

namespace lp::app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the command ran and found problems (validate)
inline constexpr int kExitUsage = 2;  // bad arguments, bad input file, scene did not load

inline constexpr float kDefaultStep = 1.0f / 60.0f;
inline constexpr double kDefaultSeconds = 10.0;

// ---- input files ----

struct InputAction {
    enum class Kind { Click, Press, Release, Slider, Key, Drag };
    double t = 0;
    Kind kind = Kind::Click;
    std::string target;   // object name, or the key name for Key
    float value = 0;      // Slider
    float dx = 0, dy = 0; // Drag
    int line = 0;         // line in the input file, for messages
};

struct InputScript {
    std::string file; // as named on the command line, for messages
    std::vector<InputAction> actions;
};

// Parses input-file text. False with `error` = "FILE:LINE: what is wrong".
bool parseInputScript(const std::string& text, const std::string& fileLabel, InputScript& out,
                      std::string& error);
// Reads and parses an input file ("FILE: cannot open ..." when it cannot be read).
bool loadInputScript(const std::filesystem::path& file, InputScript& out, std::string& error);

// Feeds an input script to the input system frame by frame.
class InputPlayer {
  public:
    // `engine`: the one the input drives (unset: the current one), asked whether a missing
    // target exists at all.
    explicit InputPlayer(const InputScript& script, const lp::Engine* engine = nullptr)
        : script_(&script), engine_(engine) {}
    // Call just before stepping the frame whose unscaled time will be `frameTime`: queues every
    // action due by then, and the key releases of keys pressed in the previous frame. An action
    // whose object is in the scene but not up (a hidden panel's button) does nothing, as a tap
    // on an empty spot, and is logged as a warning (naming the file and line) and counted; one
    // naming an object the scene does not have is a mistake in the file: error() says which,
    // and the caller stops.
    void beforeFrame(lp::Input& input, double frameTime);
    bool finished() const { return next_ >= script_->actions.size() && keysUp_.empty(); }
    // "FILE:LINE: no active object named 'X' for click at t=T" for every action that found
    // its object hidden.
    const std::vector<std::string>& missed() const { return missed_; }
    // "FILE:LINE: the scene 'S' has no object named 'X' (for click at t=T)"; empty while none.
    const std::string& error() const { return error_; }

  private:
    const InputScript* script_;
    const lp::Engine* engine_;
    std::size_t next_ = 0;
    std::vector<std::string> keysUp_;
    std::vector<std::string> missed_;
    std::string error_;
};

// ---- the frame loop ----

struct LoopHooks {
    // Before frame `frame` (1-based) is stepped; `frameTime` is its unscaled time.
    std::function<void(int64_t frame, double frameTime)> beforeFrame;
    // After the frame; return false to end the loop there.
    std::function<bool(int64_t frame)> afterFrame;
};

// Steps the session's engine `frames` times with the fixed step `dt`. Ends early when the
// game asks to quit or a hook says so. Returns the number of frames stepped. Does not call
// engine.quit(): the caller does, once, when the session is over.
int64_t runFrames(GameSession& session, int64_t frames, float dt, const LoopHooks& hooks = {});

// The ranges of a run's length: a fixed step from kMinStep to kMaxStep seconds and a game time
// of at most kMaxSeconds (about 31 years). Within them every frame count fits; arguments and
// options outside them are refused.
inline constexpr double kMinStep = 1e-6;
inline constexpr double kMaxStep = 1e6;
inline constexpr double kMaxSeconds = 1e9;

// Frames in `seconds` at step `dt` (a whole frame count; 10 s at 1/60 s is 600), at most
// INT64_MAX.
int64_t framesFor(double seconds, float dt);

// Empty when `dt` is a step from kMinStep to kMaxStep and `seconds` a game time from 0 to
// kMaxSeconds; else what is wrong, naming the option.
std::string checkRunLength(double seconds, double dt);

// ---- a whole run ----

struct RunOptions {
    std::string scene; // a scene name, or a path to a .json scene file
    SessionOptions session;
    std::optional<double> seconds; // neither set: kDefaultSeconds
    std::optional<int64_t> frames;
    float dt = kDefaultStep;
    std::optional<InputScript> input;
    std::string tracePath; // empty: no trace; "-": the output stream
    int traceEvery = 1;
    std::vector<std::string> watches;
};

struct RunResult {
    int exitCode = kExitOk;
    int64_t frames = 0;      // frames stepped
    bool quitByGame = false; // the game asked to quit before the end
    std::string error;       // why exitCode is not 0
    std::vector<std::string> missedActions;
};

// True when SCENE names a scene file rather than a scene: it ends in ".json" or holds a '/'.
bool isSceneFilePath(const std::string& scene);

// Checks the watch names (registerAllTypes() must have run): empty, or the message for the
// first unknown one.
std::string checkWatches(const std::vector<std::string>& names);

// Makes a session, loads the scene, runs it and ends it with engine.quit(). Problems are
// written to `err`; the trace goes to its file (or `out` for "-").
RunResult runScene(const RunOptions& options, std::ostream& out, std::ostream& err);

} // namespace lp::app
