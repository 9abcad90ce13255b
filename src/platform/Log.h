#pragma once
// Tagged log lines ("INFO: ...", "WARNING: ...", "ERROR: ...") on standard error.
// Tests can capture lines to assert that a load produced no warnings, or that a
// particular warning was given.
#include <functional>
#include <string>
#include <vector>

namespace lp {

enum class LogLevel { Info, Warning, Error };

namespace log {

void info(const std::string& msg);
void warn(const std::string& msg);
void error(const std::string& msg);
void write(LogLevel level, const std::string& msg);

// Lines below this level are not printed (they are still captured). Default: Info.
void setPrintLevel(LogLevel level);
// When quiet, nothing is printed at all (captures still work).
void setQuiet(bool quiet);

struct Line {
    LogLevel level;
    std::string text;
};

// Collects every line written while it lives (nested captures all receive lines).
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> warnings() const; // warnings and errors
    bool contains(const std::string& needle) const;
    void clear() { lines_.clear(); }

  private:
    friend void log::write(LogLevel, const std::string&);
    std::vector<Line> lines_;
};

} // namespace log
} // namespace lp
