/*
 * Sends each log line to every live Capture and then, unless one of them holds it back, to
 * standard error. The info, warn and error helpers all go through write(), which walks a list that
 * captures join in their constructor and leave in their destructor. The print level and the quiet
 * flag are checked at the moment of printing, so they don't affect what a capture collects, but
 * they do apply to held lines when those are let out.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace lp::log {
namespace {
std::vector<Capture*>& captures() {
    static std::vector<Capture*> c;
    return c;
}
LogLevel g_printLevel = LogLevel::Warning;
bool g_quiet = false;
const char* tag(LogLevel l) {
    switch (l) {
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Error:
        return "ERROR";
    }
    return "?";
}

void print(LogLevel level, const std::string& msg) {
    if (!g_quiet && level >= g_printLevel) std::fprintf(stderr, "%s: %s\n", tag(level), msg.c_str());
}
} // namespace

void write(LogLevel level, const std::string& msg) {
    bool held = false;
    for (Capture* c : captures()) {
        c->lines_.push_back({level, msg});
        // The earliest registered holding capture takes the line, so with two nested holders it is
        // held, and later printed, once rather than twice. Both still get it in lines_.
        if (c->holding_ && !held) {
            c->held_.push_back({level, msg});
            held = true;
        }
    }
    if (!held) print(level, msg);
}
void info(const std::string& msg) {
    write(LogLevel::Info, msg);
}
void warn(const std::string& msg) {
    write(LogLevel::Warning, msg);
}
void error(const std::string& msg) {
    write(LogLevel::Error, msg);
}
void setPrintLevel(LogLevel level) {
    g_printLevel = level;
}
LogLevel printLevel() {
    return g_printLevel;
}
std::optional<LogLevel> levelNamed(const std::string& name) {
    std::string n;
    for (char ch : name)
        n += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (n == "debug" || n == "info") return LogLevel::Info;
    if (n == "warn" || n == "warning") return LogLevel::Warning;
    if (n == "error") return LogLevel::Error;
    return std::nullopt;
}
void setQuiet(bool quiet) {
    g_quiet = quiet;
}

Capture::Capture(Mode mode) : holding_(mode == Mode::Hold) {
    captures().push_back(this);
}
Capture::~Capture() {
    printHeld();
    auto& c = captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
void Capture::printHeld(const std::string& skip) {
    holding_ = false;
    // This goes straight to print() and not through write(), so captures don't receive the lines a
    // second time.
    for (const auto& l : held_)
        if (l.text != skip) print(l.level, l.text);
    held_.clear();
}
std::vector<std::string> Capture::warnings() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level != LogLevel::Info) out.push_back(l.text);
    return out;
}
bool Capture::contains(const std::string& needle) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(needle) != std::string::npos; });
}

} // namespace lp::log
