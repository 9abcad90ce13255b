#pragma once
// Tagged log lines ("INFO: ...", "WARNING: ...", "ERROR: ...") on standard error.
// Info lines are the game's diagnostics: not printed unless asked for (the command line's
// --verbose, or LOCOPILOT_LOG=info); warnings and errors always are. Tests can capture lines
// to assert that a load produced no warnings, or that a particular warning was given.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lp {

enum class LogLevel { Info, Warning, Error };

namespace log {

void info(const std::string& msg);
void warn(const std::string& msg);
void error(const std::string& msg);
void write(LogLevel level, const std::string& msg);

// Lines below this level are not printed (they are still captured). Default: Warning.
void setPrintLevel(LogLevel level);
LogLevel printLevel();
// The level a setting names: "debug" or "info" (every line), "warn" or "warning", "error";
// any case. nullopt for anything else.
std::optional<LogLevel> levelNamed(const std::string& name);
// When quiet, nothing is printed at all (captures still work).
void setQuiet(bool quiet);

struct Line {
    LogLevel level;
    std::string text;
};

// Collects every line written while it lives (nested captures all receive lines). A holding
// capture also keeps lines from being printed until printHeld() or its end, so that a caller
// can report a failure once in its own words and still show every other line.
class Capture {
  public:
    enum class Mode { Pass, Hold };
    explicit Capture(Mode mode = Mode::Pass);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> warnings() const; // warnings and errors
    bool contains(const std::string& needle) const;
    void clear() { lines_.clear(); }
    // Prints the lines held so far, at the print level, except those whose text is `skip`,
    // and stops holding.
    void printHeld(const std::string& skip = {});

  private:
    friend void log::write(LogLevel, const std::string&);
    std::vector<Line> lines_;
    std::vector<Line> held_;
    bool holding_ = false;
};

} // namespace log
} // namespace lp
