/*
 * Runs a scene without a window, at a fixed time step, with scripted input and an optional trace.
 * Input text is parsed line by line into time-ordered actions, and InputPlayer hands those due to
 * the input system before each frame. runScene checks the options, makes the session, loads the
 * scene and drives runFrames through two hooks, one feeding input and one writing trace lines and
 * stopping on a script error. The session's quit() comes after the loop and before the results are
 * judged, because it also flushes the preference store.
 */
#include "app/Runner.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Watch.h"

namespace lp::app {

namespace {

using json = nlohmann::json;
using Kind = InputAction::Kind;
using lp::detail::jsonKind;

// A queued action counts as due when the frame's unscaled time is within this of its t.
constexpr double kTimeSlack = 1e-6;

struct ActionName {
    const char* name;
    Kind kind;
};
// Serves both directions: parseAction looks for these names as JSON fields, and actionName turns a
// kind back into its name for messages.
constexpr ActionName kActions[] = {{"click", Kind::Click},     {"press", Kind::Press},
                                   {"release", Kind::Release}, {"slider", Kind::Slider},
                                   {"key", Kind::Key},         {"drag", Kind::Drag}};

const char* actionName(Kind k) {
    for (const auto& a : kActions)
        if (a.kind == k) return a.name;
    return "?";
}

std::string number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// The error of a number too large for a double, naming its field where the line shows it:
// "\"t\": 1e309 is out of range". `what` quotes the number ("... parsing '1e309'").
std::string numberOutOfRange(const std::string& text, const std::string& what) {
    // The number is cut from between the single quotes of the library's message; without a quoted
    // part only a general message is possible.
    const std::size_t open = what.find('\'');
    const std::size_t close = open == std::string::npos ? open : what.find('\'', open + 1);
    if (close == std::string::npos) return "a number is out of range";
    const std::string num = what.substr(open + 1, close - open - 1);
    std::string field;
    const std::size_t at = text.find(num);
    if (at != std::string::npos) {
        // Back over the colon to the closing quote of the key.
        std::size_t k = text.find_last_not_of(" \t", at == 0 ? 0 : at - 1);
        // In {"t": 1e309} the number starts at index 6, the colon is at 4 and the key's quotes are
        // at 3 and 1, which gives "t" with its quotes. If no colon precedes the number, as inside
        // an array, the field stays empty and the message names the number alone.
        if (k != std::string::npos && text[k] == ':' && k > 0) {
            const std::size_t endQuote = text.find_last_not_of(" \t", k - 1);
            if (endQuote != std::string::npos && text[endQuote] == '"' && endQuote > 0) {
                const std::size_t startQuote = text.rfind('"', endQuote - 1);
                if (startQuote != std::string::npos)
                    field = text.substr(startQuote, endQuote - startQuote + 1);
            }
        }
    }
    return (field.empty() ? std::string() : field + ": ") + num + " is out of range";
}

// One line of an input file into an action; empty on success, else what is wrong.
std::string parseAction(const std::string& text, InputAction& a) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // One line per action, so the column alone places it.
        const JsonParseError where = describeParseError(text, e);
        return "bad JSON: column " + std::to_string(where.column) + ": " + where.what;
    } catch (const json::out_of_range& e) {
        // A number beyond any double, such as 1e309.
        return numberOutOfRange(text, e.what());
    }
    if (!j.is_object()) return "expected a JSON object, got " + jsonKind(j);

    auto t = j.find("t");
    if (t == j.end()) return "\"t\" is missing";
    if (!t->is_number()) return "\"t\": expected number, got " + jsonKind(*t);
    a.t = t->get<double>();
    // Zero is accepted and falls due in the first frame; a negative time is refused.
    if (!std::isfinite(a.t) || a.t < 0)
        return "\"t\" must be a time in seconds from 0 up, got " + number(a.t);

    const ActionName* found = nullptr;
    // The whole table is searched even after a match, so that a line with two actions is refused
    // rather than one of them being picked silently.
    for (const auto& an : kActions) {
        if (!j.contains(an.name)) continue;
        if (found)
            return std::string("more than one action (\"") + found->name + "\" and \"" + an.name + "\")";
        found = &an;
    }
    // Lists the fields a line may hold once its action is known. With no action found only t
    // passes, so a misspelt {"t": 1, "clik": "A"} is reported as unknown action "clik".
    auto allowed = [&](const std::string& key) {
        if (key == "t") return true;
        if (found && key == found->name) return true;
        if (found && found->kind == Kind::Slider) return key == "value";
        if (found && found->kind == Kind::Drag) return key == "dx" || key == "dy";
        return false;
    };
    for (const auto& [key, value] : j.items()) {
        if (allowed(key)) continue;
        if (!found)
            return "unknown action \"" + key + "\" (expected click, press, release, slider, key or drag)";
        return "unexpected field \"" + key + "\" in a " + found->name + " action";
    }
    // Reached without an action only when the object holds nothing but t, since the loop above has
    // reported any other key.
    if (!found) return "no action (expected one of click, press, release, slider, key, drag)";

    a.kind = found->kind;
    const json& target = j[found->name];
    const char* what = a.kind == Kind::Key ? "key name" : "object name";
    if (!target.is_string())
        return "\"" + std::string(found->name) + "\": expected " + what + " (string), got " +
               jsonKind(target);
    a.target = target.get<std::string>();
    if (a.target.empty())
        return "\"" + std::string(found->name) + "\": expected " + what + ", got an empty string";

    // Reads a required number into out and returns the error text, empty on success; out is left
    // alone on failure.
    auto numberField = [&](const char* key, float& out) -> std::string {
        auto it = j.find(key);
        if (it == j.end()) return std::string("\"") + key + "\" is missing for a " + found->name + " action";
        if (!it->is_number()) return std::string("\"") + key + "\": expected number, got " + jsonKind(*it);
        double v = it->get<double>();
        // The limit lies just under the largest float, about 3.4e38, so the cast below cannot
        // overflow.
        if (!std::isfinite(v) || std::fabs(v) > 3.0e38)
            return std::string("\"") + key + "\": " + number(v) + " is out of range";
        out = static_cast<float>(v);
        return {};
    };
    std::string e;
    if (a.kind == Kind::Slider) e = numberField("value", a.value);
    if (a.kind == Kind::Drag) {
        e = numberField("dx", a.dx);
        // dy is read only when dx was good, so the first error is not overwritten.
        if (e.empty()) e = numberField("dy", a.dy);
    }
    return e;
}

} // namespace

// The result is all or nothing: one bad line empties the actions collected so far. Blank lines are
// skipped but still counted, so the line numbers in messages match the file.
bool parseInputScript(const std::string& text, const std::string& fileLabel, InputScript& out,
                      std::string& error) {
    out.file = fileLabel;
    out.actions.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double last = 0;
    int lastLine = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the carriage return of a file with Windows line ends; it is removed so
        // that such a blank line counts as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        InputAction a;
        a.line = lineNo;
        std::string e = parseAction(line, a);
        // Equal times pass, and those actions keep their file order. The player stops at the first
        // action not yet due, so an earlier time further down would be delivered late.
        if (e.empty() && !out.actions.empty() && a.t < last)
            e = "\"t\" is " + number(a.t) + ", before the " + number(last) + " of line " +
                std::to_string(lastLine) + " (lines must be in time order)";
        if (!e.empty()) {
            error = fileLabel + ":" + std::to_string(lineNo) + ": " + e;
            out.actions.clear();
            return false;
        }
        last = a.t;
        lastLine = lineNo;
        out.actions.push_back(std::move(a));
    }
    return true;
}

bool loadInputScript(const std::filesystem::path& file, InputScript& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the input file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The input stream is tested, not the text stream: copying an empty file sets the fail bit on
    // text, yet an empty file is a valid script with no actions.
    if (in.bad()) {
        error = file.string() + ": cannot read the input file";
        return false;
    }
    return parseInputScript(text.str(), file.string(), out, error);
}

void InputPlayer::beforeFrame(lp::Input& input, double frameTime) {
    // Releases go in before the new actions, so a key scripted in two successive frames is let go
    // and then pressed again, instead of its new press being cancelled.
    for (const auto& key : keysUp_)
        input.keyUp(key);
    keysUp_.clear();
    const auto& actions = script_->actions;
    // Everything due goes into the same frame. With a step of 1/60 s, an action at t 0.01 is due
    // in frame 1, whose time is about 0.0167. next_ moves on before the action is tried, so a
    // missed one is not repeated.
    while (next_ < actions.size() && actions[next_].t <= frameTime + kTimeSlack) {
        const InputAction& a = actions[next_++];
        bool ok = true;
        switch (a.kind) {
        case Kind::Click:
            ok = input.click(a.target);
            break;
        case Kind::Press:
            ok = input.press(a.target);
            break;
        case Kind::Release:
            ok = input.release(a.target);
            break;
        case Kind::Slider:
            ok = input.slider(a.target, a.value);
            break;
        case Kind::Drag:
            ok = input.drag(a.target, a.dx, a.dy);
            break;
        case Kind::Key:
            // A key has no object to find, so ok stays true; its release is kept for the next
            // call.
            input.keyDown(a.target);
            keysUp_.push_back(a.target);
            break;
        }
        if (ok) continue;
        const std::string where = script_->file + ":" + std::to_string(a.line) + ": ";
        const std::string what = std::string(actionName(a.kind)) + " at t=" + number(a.t);
        const Engine* engine = engine_ ? engine_ : Engine::current();
        // Only a failed action gets here. A target that exists but is inactive is a miss and play
        // goes on; a target absent from the scene ends the script. With no engine to ask, it
        // counts as a miss.
        if (engine && !engine->findIncludingInactive(a.target)) {
            error_ = where + "the scene '" + engine->sceneName() + "' has no object named '" + a.target +
                     "' (for " + what + ")";
            // The remaining due actions are dropped. The frame itself is still stepped by
            // runFrames, and runScene sees the error in its afterFrame hook.
            return;
        }
        std::string msg = where + "no active object named '" + a.target + "' for " + what;
        lp::log::warn("INPUT: " + msg);
        missed_.push_back(std::move(msg));
    }
}

int64_t runFrames(GameSession& session, int64_t frames, float dt, const LoopHooks& hooks) {
    Engine& e = session.engine;
    int64_t done = 0;
    // A quit request is looked at before each step, so one made during a frame lets that frame
    // finish and be counted; a count of zero or less steps nothing.
    while (done < frames && !e.quitRequested()) {
        // The same sum the engine forms in step 1, so the hook sees the frame's own time.
        double frameTime = e.unscaledTime() + dt;
        if (hooks.beforeFrame) hooks.beforeFrame(done + 1, frameTime);
        e.step(dt);
        ++done;
        // done is raised first, so the frame on which the hook stops the loop is included in the
        // result.
        if (hooks.afterFrame && !hooks.afterFrame(done)) break;
    }
    return done;
}

int64_t framesFor(double seconds, float dt) {
    // Written as negated comparisons so that NaN also gives 0 frames.
    if (!(seconds > 0) || !(dt > 0)) return 0;
    // A part step counts as a whole frame: 1 s at 0.3 s gives 4. The small subtraction absorbs
    // float rounding: 0.7f is slightly below 0.7, so 7 s divided by it is about 10.0000002, which
    // would otherwise round up to 11.
    const double frames = std::ceil(seconds / dt - 1e-6);
    // 2^63 as a double: the first value that no longer fits.
    if (!(frames < 9223372036854775808.0)) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(frames);
}

std::string checkRunLength(double seconds, double dt) {
    // The negated range tests refuse NaN as well. The step is checked first, so it is the one
    // reported when both are wrong.
    if (!(dt >= kMinStep && dt <= kMaxStep))
        return "--dt: the time step must be from " + number(kMinStep) + " to " + number(kMaxStep) +
               " seconds, got " + number(dt);
    if (!(seconds >= 0 && seconds <= kMaxSeconds))
        return "--seconds: the game time must be from 0 to " + number(kMaxSeconds) + " seconds, got " +
               number(seconds);
    return {};
}

bool isSceneFilePath(const std::string& scene) {
    // The length test needs something before the ending, so a bare ".json" is taken as a scene
    // name.
    return scene.find('/') != std::string::npos ||
           (scene.size() > 5 && scene.compare(scene.size() - 5, 5, ".json") == 0);
}

std::string checkWatches(const std::vector<std::string>& names) {
    for (const auto& n : names)
        if (!Watch::isKnown(n)) return "unknown watch name '" + n + "'";
    return {};
}

namespace {

// One trace line; keys in the order t, frame, scene, then the watches as asked.
std::string traceLine(const Engine& e, const std::vector<std::string>& watches) {
    nlohmann::ordered_json line;
    // Rounds to whole microseconds: a first frame of 1/60 s is written as 0.016667.
    line["t"] = std::round(e.unscaledTime() * 1e6) / 1e6;
    line["frame"] = e.frameCount();
    line["scene"] = e.sceneName();
    // A watch asked for twice assigns the same key again and appears once in the line.
    for (const auto& w : watches)
        line[w] = Watch::read(w);
    // The indent of -1 keeps the object on one line. Invalid UTF-8 in a watched text is replaced,
    // where the default handler would throw in the middle of a run.
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

RunResult fail(std::ostream& err, int code, std::string msg) {
    RunResult r;
    r.exitCode = code;
    r.error = std::move(msg);
    err << "locopilot run: " << r.error << "\n";
    return r;
}

} // namespace

// Option errors are found before a session is made, so they return without opening the preference
// store. Once the session exists, every way out calls quit() first.
RunResult runScene(const RunOptions& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    registerAllTypes();
    // The step is checked here even when a frame count is given; the default seconds then merely
    // fill the other argument.
    if (std::string e = checkRunLength(options.seconds.value_or(kDefaultSeconds), options.dt); !e.empty())
        return fail(err, kExitUsage, e);
    // This also protects the modulo in the trace hook from a zero divisor.
    if (options.traceEvery < 1) return fail(err, kExitUsage, "--trace-every must be 1 or more");
    if (options.seconds && options.frames)
        return fail(err, kExitUsage, "give --seconds or --frames, not both");
    if (std::string e = checkWatches(options.watches); !e.empty()) return fail(err, kExitUsage, e);

    SessionOptions so = options.session;
    std::string sceneName = options.scene;
    if (isSceneFilePath(options.scene)) {
        std::error_code ec;
        if (!fs::is_regular_file(options.scene, ec))
            return fail(err, kExitUsage, "no scene file " + options.scene);
        so.sceneFiles.insert(so.sceneFiles.begin(), options.scene);
        // Must match the name makeSession gives the file's scene source, which is the stem too:
        // dir/scenes/x.json is loaded as x.
        sceneName = fs::path(options.scene).stem().string();
    }

    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    if (options.tracePath == "-") {
        trace = &out;
    } else if (!options.tracePath.empty()) {
        traceFile.open(options.tracePath, std::ios::binary | std::ios::trunc);
        if (!traceFile) return fail(err, kExitUsage, "cannot write the trace file " + options.tracePath);
        trace = &traceFile;
    }

    std::string error;
    auto session = makeSession(so, &error);
    if (!session) return fail(err, kExitUsage, error);
    bool loaded = false;
    {
        // A scene that does not load is reported once, as this command's error.
        log::Capture held(log::Capture::Mode::Hold);
        loaded = session->engine.loadSceneNow(sceneName, &error);
        held.printHeld(loaded ? std::string() : error);
    }
    if (!loaded) {
        session->engine.quit();
        return fail(err, kExitUsage, error);
    }

    int64_t frames =
        options.frames ? *options.frames : framesFor(options.seconds.value_or(kDefaultSeconds), options.dt);
    std::optional<InputPlayer> player;
    // The player keeps pointers to the script inside options and to the session's engine, so both
    // must outlive it.
    if (options.input) player.emplace(*options.input, &session->engine);

    LoopHooks hooks;
    if (player)
        hooks.beforeFrame = [&](int64_t, double frameTime) {
            player->beforeFrame(*session->input, frameTime);
        };
    hooks.afterFrame = [&](int64_t frame) {
        // Counts from frame 1, so an interval of 3 traces frames 3, 6 and 9. The line is written
        // before the error test, so the frame that stops the run can still be traced.
        if (trace && frame % options.traceEvery == 0)
            *trace << traceLine(session->engine, options.watches) << '\n';
        return !player || player->error().empty();
    };

    RunResult result;
    result.frames = runFrames(*session, frames, options.dt, hooks);
    // Read before quit() below, so that it reflects a request made during the run and not this
    // shutdown.
    result.quitByGame = session->engine.quitRequested();
    session->engine.quit();
    if (player) {
        // A script error replaces the result with a fresh one from fail, whose frame count is 0.
        // Missed actions are only listed and leave the exit code alone.
        if (!player->error().empty()) return fail(err, kExitUsage, player->error());
        result.missedActions = player->missed();
    }
    if (trace) {
        // Buffered output may fail only when it is really written, so the stream is flushed before
        // its state is tested.
        trace->flush();
        if (!*trace) return fail(err, kExitFailed, "could not write the trace file " + options.tracePath);
    }
    return result;
}

} // namespace lp::app
