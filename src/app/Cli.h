#pragma once
// The command line of locopilot: a table of subcommands. The first argument picks one by
// name; with no arguments, or when the first argument is an option (--level 3), the default
// command runs (the game itself: the window when the program has one, else a headless drive).
// A new command is one more entry in commands().
//
//   locopilot [--level N] [window options]
//   locopilot run SCENE [options]
//   locopilot drive --level N [options]
//   locopilot validate [DIR] [--verbose]
//   locopilot help | --help
//
// Every command takes --verbose, which shows the game's diagnostics (the log's info lines);
// LOCOPILOT_LOG=debug|info|warn|error sets the level otherwise. Warnings and errors always show.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lp::app {

struct Command {
    std::string name;                   // "" for the default command
    std::string summary;                // one line for the command list
    std::function<std::string()> usage; // full usage text, printed by --help
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> run;
};

// Every command, the default one first.
const std::vector<Command>& commands();

// The game window, when the program has one: the default command hands its arguments to it.
using WindowEntry =
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>;
void setWindowCommand(WindowEntry window);

// Takes the log settings out of the arguments and applies them: LOCOPILOT_LOG from the
// environment, then --verbose (info lines shown) wherever it stands. A bad LOCOPILOT_LOG is
// warned about and the default kept.
std::vector<std::string> applyLogSettings(const std::vector<std::string>& args);

// Runs the command line (without the program name). Returns the exit status.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The commands themselves, callable directly (tests, other front ends).
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int validateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int playCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Reads options of the form "--name VALUE" or "--name=VALUE" and plain arguments, in order.
// Each command takes what it knows; what is left over is an error.
class ArgReader {
  public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}
    bool done() const { return pos_ >= args_.size(); }
    // True when the next argument is an option (starts with "--", or "-h").
    bool atOption() const;
    // The option's name ("--seconds") without a value part.
    std::string optionName() const;
    // Consumes the option (a flag) and returns true.
    void takeFlag();
    // Consumes the option and its value; nullopt (and `error` set) when the value is missing
    // (the next argument is another option).
    std::optional<std::string> takeValue(std::string& error);
    // Consumes a plain argument.
    std::string takePlain();

  private:
    const std::vector<std::string>& args_;
    std::size_t pos_ = 0;
};

struct SessionOptions;
// Reads the options shared by the commands that run a session (--profile DIR, --content DIR).
// False when the option is not one of them; `error` set when it is but its value is bad.
bool takeSessionOption(ArgReader& r, SessionOptions& so, std::string& error);

// Says what is wrong with the command line of `command` ("" for the default one) and where its
// help is ("locopilot run: no scene given" / "Try 'locopilot run --help'.") and returns the exit
// status of bad arguments.
int usageError(std::ostream& err, const std::string& command, const std::string& msg);

// Strict number parsing for option values: the whole text, finite.
bool parseInt(const std::string& text, long long& out);
bool parseDouble(const std::string& text, double& out);
// A number as the messages write it: 1e+09, 1e-06, 0.5.
std::string formatNumber(double v);

} // namespace lp::app
