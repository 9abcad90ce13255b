#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace lp::log {
namespace {
std::vector<Capture*>& captures() {
    static std::vector<Capture*> c;
    return c;
}
LogLevel g_printLevel = LogLevel::Info;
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
} // namespace

void write(LogLevel level, const std::string& msg) {
    for (Capture* c : captures())
        c->lines_.push_back({level, msg});
    if (!g_quiet && level >= g_printLevel) std::fprintf(stderr, "%s: %s\n", tag(level), msg.c_str());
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
void setQuiet(bool quiet) {
    g_quiet = quiet;
}

Capture::Capture() {
    captures().push_back(this);
}
Capture::~Capture() {
    auto& c = captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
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
