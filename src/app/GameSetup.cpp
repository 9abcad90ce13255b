/*
 * Builds a session that is ready to load scenes. makeSession registers the types, checks the
 * content folder, opens the preference store and installs it process-wide, ties the store and
 * clock to the engine's frames, then adds input and the scene sources. One ordered list of folders
 * serves both the scene lookup and the sound object, so it is completed before either uses it. The
 * helpers find the content folder and turn a stored preference into a JSON value for tracing.
 */
#include "app/GameSetup.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "app/Controls.h"
#include "content/RouteBuilder.h"
#include "content/RouteInfo.h"
#include "content/RouteTableFill.h"
#include "game/GameTypes.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Registry.h"
#include "platform/SceneFile.h"
#include "platform/Services.h"
#include "platform/Watch.h"
#include "state/GameManager.h"

namespace lp::app {

std::filesystem::path programDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read the result is empty, and the two candidates in
    // defaultContentRoot become relative to the working directory.
    if (ec) return {};
    return exe.parent_path();
}

std::filesystem::path defaultContentRoot() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("LOCOPILOT_CONTENT");
    if (env && *env) return env;
    const fs::path dir = programDir();
    const fs::path beside = dir / "content";
    const fs::path installed = dir / ".." / "share" / "locopilot" / "content";
    std::error_code ec;
    // The error_code overload makes a folder that cannot be examined count as absent instead of
    // throwing.
    if (fs::is_directory(beside, ec)) return beside;
    if (fs::is_directory(installed, ec)) return installed.lexically_normal();
    return beside;
}

// A key's value as stored, whatever its kind; null when absent.
nlohmann::json prefWatchValue(const std::string& key) {
    const PrefValue* v = PlayerPrefs::store().find(key);
    if (!v) return nullptr;
    if (auto* i = std::get_if<std::int32_t>(v)) return *i;
    if (auto* f = std::get_if<float>(v)) {
        // JSON has no NaN or infinity and the library would write them as null, which here means
        // an absent key, so they are given as strings.
        if (std::isfinite(*f)) return *f;
        return std::isnan(*f) ? "NaN" : (*f > 0 ? "Infinity" : "-Infinity");
    }
    return std::get<std::string>(*v);
}

void registerAllTypes() {
    // runScene calls this before it checks the watch names and makeSession calls it again, so the
    // flag keeps the second call from registering everything twice.
    static bool done = false;
    if (done) return;
    done = true;
    lp::registerEngineTypes();
    lp::registerGameTypes();
    content::registerRouteInfo();
    content::addRouteValidator(); // validate checks routes/*.json and the scenes built from them
    GameManager::registerWatches();
    Watch::addPrefix("pref:", [](const std::string& key) { return prefWatchValue(key); });
}

namespace {

// "SOUND" is made once, before any scene, and carries itself over every scene change. Content
// without the prefab plays no sound (every sound call is skipped).
void spawnSoundObject(Engine& engine, const std::vector<std::filesystem::path>& roots) {
    for (const auto& root : roots) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(root / kSoundPrefab, ec)) continue;
        // The first folder that has the prefab decides: if making the object fails there, later
        // folders are not tried.
        if (!SceneFiles::instantiatePrefab(engine, root, kSoundPrefab))
            log::warn(std::string("SOUND: cannot make the sound manager from ") + kSoundPrefab +
                      "; the game plays no sound");
        return;
    }
    log::info(std::string("SOUND: no ") + kSoundPrefab + " in the content; the game plays no sound");
}

} // namespace

GameSession::PrefsInstall::~PrefsInstall() {
    PlayerPrefs::install(nullptr);
}

std::unique_ptr<GameSession> makeSession(const SessionOptions& options, std::string* error) {
    namespace fs = std::filesystem;
    registerAllTypes();

    fs::path root = options.contentRoot.empty() ? defaultContentRoot() : options.contentRoot;
    std::error_code ec;
    // Checked before the store is opened and installed, so a wrong folder returns without touching
    // the preferences.
    if (!fs::is_directory(root, ec)) {
        if (error) *error = "the content folder " + root.string() + " does not exist";
        return nullptr;
    }

    std::string packageId = Device::packageIdentifier();
    GameManager::initialise(packageId.empty() ? GameManager::kDefaultPackageId : packageId);

    auto s = std::make_unique<GameSession>();
    if (options.memoryProfile)
        s->prefs = std::make_unique<PrefStore>();
    else
        s->prefs =
            std::make_unique<PrefStore>(options.profileDir ? *options.profileDir : PrefStore::defaultDir());
    PlayerPrefs::install(s->prefs.get());
    PrefStore* store = s->prefs.get();
    // Both hooks hold the bare store pointer, which stays good because the engine is destroyed
    // before prefs. The flush is tied to the engine's quit, so callers must end a session with
    // quit().
    s->engine.addFrameEndHook([store] { store->endFrame(); });
    s->engine.addQuitHook([store] { store->flush(); });
    if (options.startTime) {
        Device::startClockAt(*options.startTime);
        Engine* engine = &s->engine;
        // Unscaled time is used, so the clock follows the frame steps whatever the game's time
        // scale is.
        s->engine.addFrameEndHook([engine] { Device::advanceClock(engine->unscaledDeltaTime()); });
    }
    // A script's Device::quit() becomes the engine's quit at the end of that frame.
    Device::attach(s->engine);

    s->input = std::make_unique<Input>(s->engine);
    bindKeys(*s->input); // the keys press the HUD's widgets, in the window and in input files

    s->contentRoots.push_back(root);
    for (const auto& r : options.extraRoots)
        s->contentRoots.push_back(r);
    for (const auto& file : options.sceneFiles) {
        fs::path abs = fs::absolute(file, ec);
        if (ec) abs = file;
        // Two levels up is the root for prefab paths: /a/scenes/x.json gives fileRoot /a, rel
        // scenes/x.json and name x. The source below answers to x alone and returns false for
        // other names.
        fs::path fileRoot = abs.parent_path().parent_path();
        std::string rel = (abs.parent_path().filename() / abs.filename()).generic_string();
        std::string name = abs.stem().string();
        s->engine.addSceneSource(
            [fileRoot, rel, name](Engine& e, const std::string& wanted, std::string& err) {
                if (wanted != name) return false;
                return SceneFiles::loadFile(e, fileRoot, rel, err);
            });
        s->contentRoots.push_back(fileRoot);
    }
    content::addRouteSource(s->engine, root); // "levelN" from routes/levelN.json
    content::fillRouteTable(root);            // the route map's names and lengths
    SceneFiles::addSource(s->engine, s->contentRoots);
    if (options.soundObject) spawnSoundObject(s->engine, s->contentRoots);
    return s;
}

} // namespace lp::app
