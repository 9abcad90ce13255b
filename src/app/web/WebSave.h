#pragma once
// Saved progress in the browser. The preference store writes its file (with its backup, and
// a damaged file moved aside) into a folder of the page's file system that mirrors the
// browser's IndexedDB: it is read back from there before the game starts, and every frame in
// which the store wrote the file is followed by a copy into IndexedDB. Only once that copy is
// complete does the page count the frame's changes as kept: closing the tab after that loses
// nothing. A copy asked for while one runs follows it, so the newest state always lands.
#include <cstdint>
#include <functional>
#include <string>

namespace lp {
class PrefStore;
}

namespace lp::web {

// The folder the progress is kept in.
inline constexpr const char* kProfileDir = "/profile";

// Mounts the folder and reads it back from IndexedDB, then calls `ready` (with false when the
// browser keeps no storage for the page: play goes on, and the page says progress is not kept).
void openProfile(std::function<void(bool persistent)> ready);

// After a frame: copies the folder to IndexedDB when the store has written since the last copy.
// `now` asks for the copy even when nothing new was written (the page is being hidden).
void keepProgress(const PrefStore& store, bool now = false);

// Generations of the store: written to the page's folder, and kept in IndexedDB.
std::uint64_t keptGeneration();
// True when the browser has no storage for the page or the last copy into it failed.
bool keepFailed();
// The reason of the last failure, empty while none.
const std::string& keepError();

} // namespace lp::web
