/*
 * Turns the program's arguments into a command and runs it. runCli applies the log settings, finds
 * the command in a table by the first argument and passes the rest on; no name, or an option in
 * its place, selects the default command. Run, validate and the default command walk their
 * arguments with ArgReader, let shared helpers claim the options they know, and stop at the first
 * mistake with a usage error. The default command hands over to the window entry if one was set
 * beforehand, and otherwise rewrites its options into a headless drive.
 */
#include "app/Cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "app/CampaignCommand.h"
#include "app/DriveCommand.h"
#include "app/GameSetup.h"
#include "app/Runner.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/Services.h"

namespace lp::app {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- argument reading

bool ArgReader::atOption() const {
    // A bare "--" and words with a single dash other than "-h" are not options here, so "-" and
    // "-5" are read as plain arguments.
    if (done()) return false;
    const std::string& a = args_[pos_];
    return (a.size() > 2 && a.compare(0, 2, "--") == 0) || a == "-h";
}

// Looks without consuming: "--dt=0.02" gives "--dt", and the caller then takes the flag or the
// value. There must be an argument left.
std::string ArgReader::optionName() const {
    const std::string& a = args_[pos_];
    auto eq = a.find('=');
    return eq == std::string::npos ? a : a.substr(0, eq);
}

void ArgReader::takeFlag() {
    ++pos_;
}

// Accepts "--name=value" and "--name value". The first '=' splits, so the value may contain more
// of them, and it may be empty. A following word that begins with "--" is treated as the next
// option and reported as a missing value, while "-5" is accepted and left to the caller's range
// check.
std::optional<std::string> ArgReader::takeValue(std::string& error) {
    const std::string& a = args_[pos_++];
    auto eq = a.find('=');
    if (eq != std::string::npos) return a.substr(eq + 1);
    if (pos_ >= args_.size() || args_[pos_].compare(0, 2, "--") == 0) {
        error = a + " needs a value";
        return std::nullopt;
    }
    return args_[pos_++];
}

// Needs an argument to be left; callers test done() first.
std::string ArgReader::takePlain() {
    return args_[pos_++];
}

// The whole text must be a decimal number: "12x" leaves a rest at end and is refused, and a number
// too large for the type sets errno, which is why errno is cleared first. On failure out keeps its
// value.
bool parseInt(const std::string& text, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

// Works like parseInt, and also refuses "inf" and "nan", which strtod accepts. The range checks of
// the callers can therefore count on a finite number.
bool parseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno || *end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string formatNumber(double v) {
    std::ostringstream o;
    // At the default of 6 digits, 1e9 would print as 1e+09; with 15 it prints as 1000000000, while
    // 0.1 still prints as 0.1.
    o.precision(15);
    o << v;
    return o.str();
}

namespace {

const std::string kRunUsage = R"(usage: locopilot run SCENE [options]
Runs a scene headless with a fixed time step, as fast as the machine goes.
SCENE is a scene name (content/scenes/NAME.json) or the path of a .json scene file.
  --seconds S       run S seconds of game time, at most 1e9 (default 10)
  --frames N        run N frames instead
  --dt SECONDS      the fixed time step, 1e-06 to 1e6 (default 1/60)
  --input FILE      timed player actions, one JSON object per line:
                      {"t": 0.5, "click": "HornBtn"}   {"t": 1, "press": "BreakBtn"}
                      {"t": 2, "release": "BreakBtn"}  {"t": 1.5, "slider": "Lever", "value": 40}
                      {"t": 3, "key": "Escape"}        {"t": 4, "drag": "BreakBtn", "dx": 20, "dy": -5}
  --trace FILE      write watched values as JSON lines after each traced frame ("-": standard output)
  --trace-every N   trace every Nth frame (default 1)
  --watch NAME,...  values to trace: GameManager.<field>, pref:KEY, text:OBJ, value:OBJ, ...
  --verbose         show the game's diagnostics (also LOCOPILOT_LOG=info)
  --profile DIR     folder of the saved progress (default: the player's data folder)
  --content DIR     content folder (default: $LOCOPILOT_CONTENT, else the one installed
                    with the program)
  --now TIME        the game clock's start, local time (2026-12-24T09:30:00); it then moves
                    with game time, frame by frame (default: the real clock)
Exit status: 0 when the run completed, 2 for bad arguments, a bad input file (or a line
naming an object the scene does not have) or a scene that does not load.
)";

const std::string kValidateUsage = R"(usage: locopilot validate [DIR] [--verbose]
Loads every scene and prefab under DIR (default: the content folder), checks every route and
the scene built from it, and prints each problem; on clean content it prints nothing.
  --verbose         also say what was checked, and show the game's diagnostics
Exit status: 1 when there is any problem, else 0.
)";

// The default command's usage: the window's options when the program has one, else the
// headless drive it falls back to.
std::string playUsage(bool window) {
    // The levels are looked up when the usage is printed, in the default content folder; a
    // --content option given beside --help has no influence on this list.
    const std::string levels = describeLevels(drivableLevels(defaultContentRoot()));
    if (window)
        return R"(usage: locopilot [--level N] [options]
Opens the game window on the home scene (the menus), or on a drive of level N
(levels with a driving scene: )" +
               levels + R"().
  --level N         start a drive of level N
  --scene NAME      show another scene (a scene name or a .json scene file)
  --fullscreen      start in full screen (F11 switches at any time)
  --size WxH        the window's size (default 1280x720)
  --mute            no sound
  --font FILE       the interface font (default: DejaVu Sans from the usual places)
  --screenshot FILE render --frames N frames (default 1) at a fixed 1/60 s step, save the
                    last one as a PNG and exit
  --frames N        end after N frames
  --input FILE      timed player actions, as for 'locopilot run'
  --verbose         show the game's diagnostics (also LOCOPILOT_LOG=info)
  --profile DIR     folder of the saved progress (default: the player's data folder)
  --content DIR     content folder (default: $LOCOPILOT_CONTENT, else the one installed
                    with the program)
Without a display: SDL_VIDEODRIVER=offscreen for screenshots, xvfb-run for a virtual
display, or the headless commands below.
)";
    return R"(usage: locopilot [--level N] [options]
This program has no game window: it drives level N (default: the first) headless with the
built-in driver, as 'locopilot drive --level N --autopilot' does
(levels with a driving scene: )" +
           levels +
           R"().
  --level N         the level to drive
  --seconds S       stop after S seconds of game time, at most 1e9 (default 3600)
  --verbose         show the game's diagnostics (also LOCOPILOT_LOG=info)
  --profile DIR     folder of the saved progress (default: the player's data folder)
  --content DIR     content folder (default: $LOCOPILOT_CONTENT, else the one installed
                    with the program)
)";
}

// Empty until setWindowCommand fills it, and an empty entry is how the rest of the code knows that
// there is no window. As a static inside the function it is constructed on first use.
WindowEntry& windowEntry() {
    static WindowEntry w;
    return w;
}

const std::string kHelpUsage = R"(usage: locopilot help [COMMAND]
Prints the usage of every command, or of one.
)";

// Looks at every argument, so a help request wins over mistakes elsewhere on the line.
bool wantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// The empty name finds the default command. The pointer leads into the static table and stays
// valid for the whole run.
const Command* findCommand(const std::string& name) {
    for (const auto& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

// With a command's name only that usage is printed; without one, a summary list comes first and
// then all the usages in table order.
int helpCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] != "--help" && args[0] != "-h") {
        const Command* c = findCommand(args[0]);
        // The default command has an empty name, which cannot be asked for by name, so an empty
        // argument is refused too.
        if (!c || c->name.empty()) return usageError(err, "help", "no command named '" + args[0] + "'");
        out << c->usage();
        return kExitOk;
    }
    out << "Loco Pilot, a train-driving game.\n\ncommands:\n";
    for (const auto& c : commands())
        out << "  " << (c.name.empty() ? std::string("locopilot") : "locopilot " + c.name) << " - "
            << c.summary << "\n";
    for (const auto& c : commands())
        out << "\n" << c.usage();
    return kExitOk;
}

// --seconds / --frames, shared by run and play.
bool takeLengthOption(ArgReader& r, RunOptions& o, std::string& error) {
    // The result says whether the option was one of these two, not whether its value was good: a
    // bad value also returns true, with error set. Otherwise the caller would go on and call the
    // option unknown.
    std::string name = r.optionName();
    if (name != "--seconds" && name != "--frames") return false;
    auto v = r.takeValue(error);
    if (!v) return true;
    if (name == "--seconds") {
        double s = 0;
        if (!parseDouble(*v, s) || s < 0 || s > kMaxSeconds)
            error = "--seconds: expected a number of seconds from 0 to " + formatNumber(kMaxSeconds) +
                    ", got '" + *v + "'";
        else
            o.seconds = s;
    } else {
        long long n = 0;
        if (!parseInt(*v, n) || n < 0)
            error = "--frames: expected a whole number from 0 up, got '" + *v + "'";
        else
            o.frames = n;
    }
    return true;
}

} // namespace

// Follows the same contract as takeLengthOption: false means that the option is not known here and
// nothing was consumed, true means it was handled, perhaps with error set.
bool takeSessionOption(ArgReader& r, SessionOptions& so, std::string& error) {
    std::string name = r.optionName();
    if (name != "--profile" && name != "--content" && name != "--now") return false;
    auto v = r.takeValue(error);
    if (!v) return true;
    if (name == "--now") {
        LocalDateTime t;
        std::string why;
        if (!Device::parseLocalTime(*v, t, &why))
            error = "--now: " + why + ", got '" + *v + "'";
        else
            so.startTime = t;
        return true;
    }
    // "--profile=" yields an empty value. It is refused because an empty path stands for the
    // default folder elsewhere, which would hide the mistake.
    if (v->empty()) {
        error = name + " needs a folder";
        return true;
    }
    if (name == "--profile")
        so.profileDir = fs::path(*v);
    else
        so.contentRoot = fs::path(*v);
    return true;
}

// Returns the exit code so that a caller can report and leave in one statement. With an empty
// command name the message starts with plain "locopilot:" and points to the general help.
int usageError(std::ostream& err, const std::string& command, const std::string& msg) {
    err << "locopilot" << (command.empty() ? "" : " " + command) << ": " << msg << "\n"
        << "Try 'locopilot " << (command.empty() ? "" : command + " ") << "--help'.\n";
    return kExitUsage;
}

// ---------------------------------------------------------------- run

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (wantsHelp(args)) {
        out << kRunUsage;
        return kExitOk;
    }
    // Parsing fills the options first; checks that involve two options wait until after the loop,
    // so the order in which they are given does not matter.
    RunOptions o;
    std::string inputFile;
    bool haveScene = false;
    ArgReader r(args);
    std::string error;
    while (!r.done() && error.empty()) {
        if (!r.atOption()) {
            if (haveScene)
                return usageError(err, "run",
                                  "more than one scene given ('" + o.scene + "', then '" + r.takePlain() +
                                      "')");
            o.scene = r.takePlain();
            haveScene = true;
            continue;
        }
        // Each helper returns true once it has taken the option. A bad value leaves its message in
        // error, which ends the loop at the next test.
        if (takeSessionOption(r, o.session, error) || takeLengthOption(r, o, error)) continue;
        std::string name = r.optionName();
        if (name == "--dt") {
            auto v = r.takeValue(error);
            double dt = 0;
            // When no value was given, v is empty and the message from takeValue stands; this test
            // must not replace it.
            if (v && (!parseDouble(*v, dt) || !(dt >= kMinStep) || dt > kMaxStep))
                error = "--dt: expected a time step from " + formatNumber(kMinStep) + " to " +
                        formatNumber(kMaxStep) + " seconds, got '" + *v + "'";
            else if (v)
                o.dt = static_cast<float>(dt);
        } else if (name == "--input") {
            if (auto v = r.takeValue(error)) inputFile = *v;
        } else if (name == "--trace") {
            if (auto v = r.takeValue(error)) o.tracePath = *v;
            if (error.empty() && o.tracePath.empty()) error = "--trace needs a file name";
        } else if (name == "--trace-every") {
            auto v = r.takeValue(error);
            long long n = 0;
            // The upper limit keeps the number within the range of an int for the cast below.
            if (v && (!parseInt(*v, n) || n < 1 || n > 1000000000))
                error = "--trace-every: expected a whole number from 1 up, got '" + *v + "'";
            else if (v)
                o.traceEvery = static_cast<int>(n);
        } else if (name == "--watch") {
            if (auto v = r.takeValue(error)) {
                std::size_t start = 0;
                // Splits at the commas: "a,,b" gives a and b, as empty pieces are dropped. At the
                // last piece comma is set to the text's length, so start ends one past it and the
                // loop stops. Several --watch options add up.
                while (start <= v->size()) {
                    std::size_t comma = v->find(',', start);
                    if (comma == std::string::npos) comma = v->size();
                    std::string w = v->substr(start, comma - start);
                    if (!w.empty()) o.watches.push_back(w);
                    start = comma + 1;
                }
            }
        } else {
            error = "unknown option '" + name + "'";
        }
    }
    if (!error.empty()) return usageError(err, "run", error);
    if (!haveScene) return usageError(err, "run", "no scene given");
    // Both set the length of the run, so giving the two together is refused rather than letting
    // one win silently.
    if (o.seconds && o.frames) return usageError(err, "run", "give --seconds or --frames, not both");
    if (!o.watches.empty() && o.tracePath.empty())
        return usageError(err, "run", "--watch needs --trace FILE");

    registerAllTypes();
    if (std::string e = checkWatches(o.watches); !e.empty()) return usageError(err, "run", e);
    if (!inputFile.empty()) {
        // The script is read completely before the scene starts, so a bad input file ends the
        // command before any frame has run.
        InputScript script;
        if (!loadInputScript(inputFile, script, error)) {
            err << "locopilot run: " << error << "\n";
            return kExitUsage;
        }
        o.input = std::move(script);
    }
    RunResult res = runScene(o, out, err);
    return res.exitCode;
}

// ---------------------------------------------------------------- validate

int validateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (wantsHelp(args)) {
        out << kValidateUsage;
        return kExitOk;
    }
    fs::path dir;
    // runCli has normally removed --verbose from the arguments and lowered the print level
    // instead, so that level is where the flag arrives. The loop below still accepts it for
    // callers that pass the arguments directly.
    bool verbose = log::printLevel() <= LogLevel::Info;
    ArgReader r(args);
    while (!r.done()) {
        if (r.atOption() && r.optionName() == "--verbose") {
            r.takeFlag();
            verbose = true;
            continue;
        }
        if (r.atOption()) return usageError(err, "validate", "unknown option '" + r.optionName() + "'");
        if (!dir.empty()) return usageError(err, "validate", "more than one folder given");
        dir = r.takePlain();
    }
    if (dir.empty()) dir = defaultContentRoot();
    std::error_code ec;
    // A wrong folder ends with the usage code, 2, which a script can tell from the 1 for problems
    // found in the content.
    if (!fs::is_directory(dir, ec)) {
        err << "locopilot validate: " << dir.string() << " is not a folder\n";
        return kExitUsage;
    }
    registerAllTypes();
    std::vector<std::string> errors = SceneFiles::validate(dir);
    for (const auto& e : errors)
        out << e << "\n";
    if (!errors.empty()) {
        out << "validate: " << errors.size() << (errors.size() == 1 ? " problem" : " problems") << " in "
            << dir.string() << "\n";
        return kExitFailed;
    }
    if (!verbose) return kExitOk;
    // Counts the .json files for the closing message only. A subfolder that does not exist counts
    // as 0, and prefabs are also counted in nested folders.
    auto count = [&](const fs::path& sub, bool recursive) {
        std::size_t n = 0;
        std::error_code e2;
        if (!fs::is_directory(dir / sub, e2)) return n;
        auto isJson = [](const fs::directory_entry& d) {
            return d.is_regular_file() && d.path().extension() == ".json";
        };
        if (recursive) {
            for (const auto& d : fs::recursive_directory_iterator(dir / sub, e2))
                n += isJson(d);
        } else {
            for (const auto& d : fs::directory_iterator(dir / sub, e2))
                n += isJson(d);
        }
        return n;
    };
    // Picks the word to suit the number: 1 gives "1 scene", 0 and 2 give "0 scenes" and "2
    // scenes".
    auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    out << "validate: OK, " << counted(count("scenes", false), "scene", "scenes") << ", "
        << counted(count("prefabs", true), "prefab", "prefabs") << " and "
        << counted(count("routes", false), "route", "routes") << " in " << dir.string() << "\n";
    return kExitOk;
}

// ---------------------------------------------------------------- the game (default command)

int playCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Asked at run time, as the same command serves programs with and without a window.
    const bool window = static_cast<bool>(windowEntry());
    if (wantsHelp(args)) {
        out << playUsage(window);
        return kExitOk;
    }
    // The window's command gets the arguments untouched and does its own parsing.
    if (window) return windowEntry()(args, out, err);

    // No window: the first level (or the one asked for) driven headless by the built-in driver.
    std::vector<std::string> drive;
    // Tells whether the player named a level, since the fallback below must not add a second one.
    bool haveLevel = false;
    ArgReader r(args);
    std::string error;
    while (!r.done() && error.empty()) {
        // Reached by a plain word after an option, as in "--level 3 foo"; a plain word in first
        // place has already been looked up by runCli.
        if (!r.atOption()) return usageError(err, "", "unknown command '" + r.takePlain() + "'");
        std::string name = r.optionName();
        if (name != "--level" && name != "--seconds" && name != "--profile" && name != "--content") {
            error = "unknown option '" + name + "'";
            break;
        }
        auto v = r.takeValue(error);
        if (!v) break;
        haveLevel = haveLevel || name == "--level";
        // Name and value are stored as two entries, so "--level=3" becomes "--level", "3". The
        // names then stand at even indices, which the search for --content relies on.
        drive.push_back(name);
        drive.push_back(*v);
    }
    if (!error.empty()) return usageError(err, "", error);
    if (!haveLevel) {
        fs::path root = defaultContentRoot();
        // Runs on to the end, so that the last --content given decides in which folder the first
        // level is looked for.
        for (std::size_t i = 0; i + 1 < drive.size(); i += 2)
            if (drive[i] == "--content") root = drive[i + 1];
        const std::vector<int> levels = drivableLevels(root);
        if (levels.empty()) {
            err << "locopilot: there is no level with a driving scene in " << root.string() << "\n";
            return kExitUsage;
        }
        drive.push_back("--level");
        drive.push_back(std::to_string(levels.front()));
    }
    // Added here and not taken from the player, because the fallback has no other way to drive.
    drive.push_back("--autopilot");
    out << "This program has no game window; the built-in driver drives instead.\n";
    return driveCommand(drive, out, err);
}

// ---------------------------------------------------------------- the table

const std::vector<Command>& commands() {
    // The order here is the order in the help. Usage texts are functions, not strings, so the
    // default command's text is made when asked for, after the window entry may have been set.
    static const std::vector<Command> table = {
        {"", "start the game (--level N to start a drive)",
         [] { return playUsage(static_cast<bool>(windowEntry())); }, playCommand},
        {"run", "run a scene headless with timed input and a trace", [] { return kRunUsage; }, runCommand},
        {"validate", "check every scene, prefab and route of the content", [] { return kValidateUsage; },
         validateCommand},
        {"drive", "drive a level headless with the built-in driver or an input file",
         [] { return driveUsage(); }, driveCommand},
        {"campaign", "play the game through the menus, drive after drive, with the built-in player",
         [] { return campaignUsage(); }, campaignCommand},
        {"help", "print the usage of every command", [] { return kHelpUsage; }, helpCommand},
    };
    return table;
}

// Has to be called before runCli, which consults the entry while it runs the command.
void setWindowCommand(WindowEntry window) {
    windowEntry() = std::move(window);
}

// The environment is read first, so --verbose replaces whatever level it named. The flag is
// removed wherever it stands and the other arguments keep their order. An unknown level name only
// causes a warning, and an empty variable counts as unset.
std::vector<std::string> applyLogSettings(const std::vector<std::string>& args) {
    if (const char* env = std::getenv("LOCOPILOT_LOG"); env && *env) {
        if (auto level = log::levelNamed(env))
            log::setPrintLevel(*level);
        else
            log::warn(std::string("LOCOPILOT_LOG: expected debug, info, warn or error, got '") + env + "'");
    }
    std::vector<std::string> rest;
    for (const auto& a : args) {
        if (a == "--verbose")
            log::setPrintLevel(LogLevel::Info);
        else
            rest.push_back(a);
    }
    return rest;
}

int runCli(const std::vector<std::string>& allArgs, std::ostream& out, std::ostream& err) {
    // --verbose holds for every command (validate then also prints what it checked).
    std::vector<std::string> args = applyLogSettings(allArgs);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return helpCommand({}, out, err);
    // "--level 3" begins with a dash, so the name stays empty and the default command is found.
    // With no arguments at all the result is the same.
    std::string name = args.empty() || args[0].compare(0, 1, "-") == 0 ? std::string() : args[0];
    const Command* c = findCommand(name);
    if (!c) return usageError(err, "", "unknown command '" + name + "'");
    // A named command does not see its own name; the default command has none to drop and receives
    // all the arguments.
    std::vector<std::string> rest(args.begin() + (name.empty() ? 0 : 1), args.end());
    return c->run(rest, out, err);
}

} // namespace lp::app
