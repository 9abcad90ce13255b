#pragma once
// Scene files and prefabs: JSON descriptions of objects, their transforms, their components
// and the components' field values. content/README.md ("Scene files") is the authors' guide.
//
//   {"scene": "level1",
//    "objects": [
//      {"name": "AllScripts", "active": true, "tag": "", "position": [0,0,0], "rotation": [0,0,0],
//       "scale": [1,1,1],
//       "components": [{"type": "GamePlayManager", "enabled": true, "speedUpSlider": "HUD/Lever"}],
//       "children": [{"name": "Child"}]},
//      {"prefab": "prefabs/hud.json", "name": "HUD", "position": [0,0,0]}]}
//
// A prefab file is {"prefab": true, "object": {...one object...}}. An instance may override
// name, active, tag, position, rotation and scale, and add components to its root and children.
//
// Loading runs in three passes: every object of the file and of the prefabs it includes is
// created, then object references (strings such as "HUD/Lever") are resolved, then the objects
// are woken. A reference written inside a prefab is looked up under that prefab instance's root
// first, then from the root objects of the scene (inactive objects included).
//
// Errors name the file (relative to the content root), the JSON path and what was expected:
//   SCENE: [scenes/level1.json] /objects/12/components/0/maxSpeed: expected number, got string
// A load that fails leaves nothing awake behind it: its top objects stay inactive (in a scene
// being built, which the engine then drops) or are destroyed (in the live scene).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace lp {

class Engine;
class GameObject;
class Scene;

namespace SceneFiles {

// Builds the objects of a scene file into the scene being built (engine.buildingScene()) or,
// when none is being built, into the current scene as live objects (woken at once, after their
// references are resolved). False with the error text on failure.
bool loadFile(Engine& e, const std::filesystem::path& contentRoot, const std::string& relPath,
              std::string& error);
// The same for a document already parsed; `fileLabel` names it in messages, and prefab paths
// are relative to `contentRoot`.
bool loadJson(Engine& e, const nlohmann::json& doc, const std::filesystem::path& contentRoot,
              const std::string& fileLabel, std::string& error);

// Adds a scene source that builds scene NAME from ROOT/scenes/NAME.json, trying each root in
// order. A root without that file lets the next one try; a broken file fails the load.
void addSource(Engine& e, std::vector<std::filesystem::path> contentRoots);

// Instantiates a prefab file at run time into the current scene (or under `parent`), woken at
// once. nullptr and a logged error on failure.
GameObject* instantiatePrefab(Engine& e, const std::filesystem::path& contentRoot, const std::string& relPath,
                              GameObject* parent = nullptr);

// Checks the content under ROOT: every scene ROOT/scenes/*.json is loaded into a throwaway
// engine through the scene source (built, resolved and woken), and every prefab
// ROOT/prefabs/**/*.json is built on its own (its references to objects outside it are left to
// the scenes that include it). Warnings and errors logged while loading count as errors. Then
// the validators added with addValidator run. Returns the error lines; empty means all good.
// The component types the content uses must be registered before the call: the engine's
// types register themselves, the game's types are registered by the caller
// (lp::registerGameTypes(), which this engine layer cannot depend on).
std::vector<std::string> validate(const std::filesystem::path& contentRoot);

using Validator =
    std::function<void(const std::filesystem::path& contentRoot, std::vector<std::string>& errors)>;
// Adds a check that validate() runs after the scenes and prefabs (route checks plug in here).
void addValidator(Validator v);

// Reads and parses ROOT/relPath. On failure `error` is "<TAG>: [relPath] cannot open file" or
// "<TAG>: [relPath] line L, column C: <what the parser found>"; `missing` (if given) tells the
// first case apart. For other JSON content loaders that want the same messages.
bool readJsonFile(const std::filesystem::path& contentRoot, const std::string& relPath, nlohmann::json& out,
                  std::string& error, bool* missing = nullptr, const std::string& tag = "SCENE");
// Parses JSON text, with the same syntax error message as readJsonFile.
bool parseJson(const std::string& text, const std::string& fileLabel, nlohmann::json& out, std::string& error,
               const std::string& tag = "SCENE");

// The object at a path of names ("HUD/Lever") from the scene's root objects: the first root
// with the first name whose descendants match the rest, inactive objects included.
GameObject* findPath(const Scene& scene, const std::string& path);

} // namespace SceneFiles
} // namespace lp
