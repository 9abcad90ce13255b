#pragma once
// A ready game session: the engine with every type registered, the player's preference
// store opened and installed, the input system and the scene sources. The headless runner,
// the window and the drive command all start from here.
//
//   lp::app::SessionOptions o;
//   o.profileDir = "/tmp/profile";
//   std::string error;
//   auto s = lp::app::makeSession(o, &error);
//   if (!s) ...;
//   s->engine.loadSceneNow("level0", &error);
//   for (...) s->engine.step(1.0f / 60);
//   s->engine.quit(); // OnApplicationQuit, then the store is flushed
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/PrefStore.h"
#include "platform/Services.h"

namespace lp::app {

// The content folder: $LOCOPILOT_CONTENT when set and not empty, else the one beside the
// program: PROGRAM_DIR/content (a build tree, which links the repository's content there),
// then PROGRAM_DIR/../share/locopilot/content (an install). The program's folder is read from
// /proc/self/exe. When neither exists, PROGRAM_DIR/content is returned (and reported missing
// by whoever opens it). `--content DIR` overrides it for one command.
std::filesystem::path defaultContentRoot();
// The folder of the running program (empty when it cannot be told).
std::filesystem::path programDir();

// Registers the engine's and the game's component types, GameManager's watch names and the
// "pref:KEY" watch prefix. Idempotent; safe to call before any session exists.
void registerAllTypes();

// What "pref:KEY" traces: the key's value in the installed store (int, float or string),
// null when the key is absent.
nlohmann::json prefWatchValue(const std::string& key);

struct SessionOptions {
    // Content folder scenes and prefabs are read from; empty: defaultContentRoot().
    std::filesystem::path contentRoot;
    // More folders searched after the content root (tests/fixtures, a scene file's folder).
    std::vector<std::filesystem::path> extraRoots;
    // Scene files served under their file name without ".json" ahead of the content folders.
    // Each file's prefab paths are relative to the folder above the file's own folder
    // (ROOT/scenes/x.json reads ROOT/prefabs/...), and that folder is searched for other
    // scenes after the content root and the extra roots.
    std::vector<std::filesystem::path> sceneFiles;
    // Folder of the preference store; unset: PrefStore::defaultDir().
    std::optional<std::filesystem::path> profileDir;
    // Keep the preference store in memory only (profileDir is then ignored).
    bool memoryProfile = false;
    // Make the sound manager's object "SOUND" from prefabs/sound.json (the first content folder
    // that has it) before the first scene: it keeps itself across every scene change.
    bool soundObject = true;
    // The game clock starts at this local time and moves with the frames' time steps (--now);
    // unset: the real clock.
    std::optional<lp::LocalDateTime> startTime;
};

// Members are declared so that they are torn down in a safe order: the input system first,
// then the engine (whose OnDestroy calls may still write preferences), then the store is
// uninstalled and finally closed (its destructor waits for the last write).
struct GameSession {
    struct PrefsInstall {
        PrefsInstall() = default;
        PrefsInstall(const PrefsInstall&) = delete;
        PrefsInstall& operator=(const PrefsInstall&) = delete;
        ~PrefsInstall();
    };

    std::unique_ptr<lp::PrefStore> prefs;
    PrefsInstall prefsInstall;
    lp::Engine engine;
    std::unique_ptr<lp::Input> input;
    // The folders scene names are looked up in, in order (content root first).
    std::vector<std::filesystem::path> contentRoots;
};

// The prefab of the sound manager's object, relative to a content folder.
inline constexpr const char* kSoundPrefab = "prefabs/sound.json";

// Makes a session. Returns nullptr with `error` set when the content root does not exist.
// The engine is Engine::current() while the session lives; only one session should live at
// a time (the preference store and the input system are process-wide for the scripts).
std::unique_ptr<GameSession> makeSession(const SessionOptions& options, std::string* error = nullptr);

} // namespace lp::app
