// The browser build's entry: reads the page's options, reads back the saved progress and
// starts the game (WebGame.h). The page shell is web/shell.html.
#include <emscripten.h>

#include <string>

#include "app/web/WebGame.h"
#include "app/web/WebSave.h"
#include "platform/Log.h"

namespace {

// clang-format off
EM_JS(int, lp_page_option, (const char* name, int fallback), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (v === null || v === "") return fallback;
    if (v === 'true' || v === 'yes') return 1;
    if (v === 'false' || v === 'no') return 0;
    var n = parseInt(v, 10);
    return isNaN(n) ? fallback : n;
});

// Uses the page's own showProblem when there is one, otherwise the error output.
EM_JS(void, lp_page_problem, (const char* text), {
    var t = UTF8ToString(text);
    if (Module.showProblem) Module.showProblem(t); else err(t);
});
// clang-format on

lp::web::PageOptions options() {
    lp::web::PageOptions o;
    const int level = lp_page_option("level", -1);
    // A level outside 0 to 1000 counts as not given: 5000 becomes -1.
    o.level = level >= 0 && level <= 1000 ? level : -1;
    o.autopilot = lp_page_option("autopilot", 0) != 0;
    o.fast = lp_page_option("fast", 0) != 0;
    o.fixedStep = lp_page_option("fixed", 0) != 0;
    // The option is the reverse of the field: without mute the fallback 0 leaves the sound on.
    o.audio = lp_page_option("mute", 0) == 0;
    if (lp_page_option("verbose", 0) != 0) lp::log::setPrintLevel(lp::LogLevel::Info);
    return o;
}

} // namespace

int main() {
    const lp::web::PageOptions o = options();
    // The options are captured by value, because the callback can run after main has returned and
    // its locals are gone.
    lp::web::openProfile([o](bool persistent) {
        std::string error;
        if (!lp::web::startGame(o, persistent, error)) lp_page_problem(("The game cannot start: " + error).c_str());
    });
    // After a successful mount this is reached before the progress is read; the callback starts
    // the game later.
    return 0;
}
