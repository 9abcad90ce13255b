/*
 * Tracks the copies of the profile folder into IndexedDB with generation counters and a few flags.
 * openProfile starts the mount, whose result comes back through lp_web_profile_ready; after that
 * keepProgress decides at each call whether a copy is due, and lp_web_profile_synced ends a copy
 * and may start the next. inFlight keeps two copies from running at once.
 */
#include "app/web/WebSave.h"

#include <emscripten.h>

#include <utility>

#include "platform/Log.h"
#include "platform/PrefStore.h"

namespace {

std::function<void(bool)> onReady;
bool persistent = false;
bool inFlight = false;
bool again = false;
std::uint64_t requested = 0; // the generation the running copy holds
std::uint64_t wanted = 0;    // the newest generation written to the folder
std::uint64_t kept = 0;
bool failed = false;
int framesSinceFailure = 0;
std::string lastError;

// clang-format off
EM_JS(void, lp_profile_mount, (const char* dir), {
    var path = UTF8ToString(dir);
    var done = function(ok, why) { Module._lp_web_profile_ready(ok ? 1 : 0); if (why) err('SAVE: ' + why); };
    try {
        if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser keeps no storage for the page');
        FS.mkdir(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        // The failure may have come before the folder was made, so it is tried again; an error
        // because it already exists is ignored.
        try { FS.mkdir(path); } catch (e2) {}
        done(false, 'progress is kept for this visit only (' + e.message + ')');
        return;
    }
    FS.syncfs(true, function(e) {
        if (e) done(false, 'cannot read the saved progress (' + (e.message || e) + ')');
        else done(true, "");
    });
});

EM_JS(void, lp_profile_sync, (), {
    FS.syncfs(false, function(e) {
        var why = e ? String(e.message || e.name || e) : "";
        // One byte more for the closing zero. The text is freed right after the call, so the
        // receiver has to copy it, as lastError does.
        var n = lengthBytesUTF8(why) + 1, p = _malloc(n);
        stringToUTF8(why, p, n);
        Module._lp_web_profile_synced(e ? 0 : 1, p);
        _free(p);
    });
});
// clang-format on

void startCopy() {
    inFlight = true;
    again = false;
    // Noted before the copy starts: if it begins at generation 7 and 9 is written meanwhile, its
    // success marks only 7 as kept and another copy follows.
    requested = wanted;
    lp_profile_sync();
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_profile_ready(int ok) {
    persistent = ok != 0;
    if (!persistent) {
        failed = true;
        lastError = "this browser keeps no storage for the page";
    }
    // Emptied before the call, so the callback runs once at most.
    if (auto f = std::exchange(onReady, nullptr)) f(persistent);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_profile_synced(int ok, const char* why) {
    inFlight = false;
    if (ok) {
        kept = requested;
        if (failed) lp::log::info("SAVE: progress is kept again");
        failed = false;
        lastError.clear();
    } else {
        // Warns at the first failure or a changed reason, so that repeated tries do not fill the
        // log.
        if (!failed || lastError != why) lp::log::warn(std::string("SAVE: cannot keep the progress: ") + why);
        failed = true;
        lastError = why;
    }
    // A failed copy is tried again a little later (keepProgress), not at once.
    if (again || (ok && wanted > kept)) startCopy();
}

namespace lp::web {

void openProfile(std::function<void(bool)> ready) {
    // Stored before the mount, because a failed mount reports back before lp_profile_mount
    // returns.
    onReady = std::move(ready);
    lp_profile_mount(kProfileDir);
}

void keepProgress(const PrefStore& store, bool now) {
    if (!persistent) return;
    const std::uint64_t written = store.durableGeneration();
    // Calls are counted only while the last copy failed and none is running; the 120th starts a
    // new one even if nothing was written since.
    if (failed && !inFlight && ++framesSinceFailure >= 120) {
        framesSinceFailure = 0;
        if (written > wanted) wanted = written;
        startCopy();
        return;
    }
    if (written <= wanted && !now) return;
    if (written > wanted) wanted = written;
    if (inFlight)
        again = true;
    else
        startCopy();
}

std::uint64_t keptGeneration() {
    return kept;
}

bool keepFailed() {
    return failed;
}

const std::string& keepError() {
    return lastError;
}

} // namespace lp::web
