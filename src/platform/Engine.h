#pragma once
// The engine: objects, scenes, the frame loop, time, routines and delayed calls.
//
// Order of one frame, Engine::step(dt):
//   1. Time advances: unscaled time by dt, scaled time by dt × time scale; frame count + 1.
//   2. Behaviours created during the previous frame join the update list.
//   3. Start runs for every active, enabled behaviour that has not started yet.
//   4. Input of this frame is delivered (pointer, keys; buttons fire their bindings).
//   5. Update of every active, enabled behaviour, in creation order.
//   6. Delayed calls that are due run (in time order), then waiting routines are resumed
//      (next frame, scaled and real seconds, conditions).
//   7. LateUpdate.
//   8. Trigger zones: moving bodies are tested against zones; enter, stay and exit are
//      dispatched to the behaviours of both objects.
//   9. Routines waiting for the end of the frame are resumed.
//  10. Objects destroyed during the frame are removed (OnDisable, OnDestroy); then a
//      requested scene change happens (or a background load is activated).
//  11. Frame-end hooks run (the preference store hands its snapshot to its writer).
// Objects and behaviours created during a frame are awake and enabled at once but first
// update in the next frame. Lists are never changed while they are being walked.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace lp {

class TriggerWorld;
class Input;

class Scene {
  public:
    Scene(Engine& e, std::string name) : engine_(&e), name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // Objects without a parent, in creation order.
    std::vector<GameObject*> roots() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    Engine& engine() const { return *engine_; }

  private:
    friend class Engine;
    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

// Builds the contents of a scene by name (scene files, generated routes). Returns false
// with an error text when it cannot; objects it creates go into the scene being built.
using SceneSource = std::function<bool(Engine&, const std::string& name, std::string& error)>;

// A scene loading in the background: `progress` reaches 0.9 when it is ready and stays
// there until `allowSceneActivation` is set; it becomes 1 and `isDone` once switched in.
struct AsyncLoad {
    std::string sceneName;
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;
    std::string error;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that the scripts' plain calls (Time, findObject) talk to: the one stepping,
    // else the most recently created one still alive. The engine's own workings never ask
    // it: an object, component or routine uses the engine it belongs to.
    static Engine* current();
    // Engines alive now, oldest first.
    static const std::vector<Engine*>& alive();
    static bool isAlive(const Engine* e);

    // ---- the loop ----
    void step(float dt);
    int64_t frameCount() const { return frame_; }
    bool inEndOfFramePass() const { return inEndOfFramePass_; }

    // ---- time ----
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

    // ---- objects ----
    // Creates an empty, active object in the scene being built or the current scene.
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // First active object with that name, in the loaded scenes (current scene first).
    GameObject* find(const std::string& name) const;
    // Any object with that name, active or not (for tools and tests).
    GameObject* findIncludingInactive(const std::string& name) const;
    // Deep copy of a template object and its children (components copied, routines not).
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            GameObject* parent = nullptr);
    // Removes the object (and its children) at the end of the frame, or after `delay` seconds.
    void destroy(GameObject* obj, float delaySeconds = 0);
    void destroy(Component* c);
    void dontDestroyOnLoad(GameObject* obj);
    bool isLive(const GameObject* obj, uint64_t id) const;

    // Objects whose type is T, in every loaded scene (active ones only unless asked).
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject([&](GameObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (auto* t : o.getComponents<T>())
                out.push_back(t);
        });
        return out;
    }
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (found || (!includeInactive && !o.activeInHierarchy())) return;
            found = o.getComponent<T>();
        });
        return found;
    }
    void forEachObject(const std::function<void(GameObject&)>& fn) const;

    // ---- scenes ----
    void addSceneSource(SceneSource source);
    // Switches to the named scene at the end of this frame.
    void loadScene(const std::string& name);
    // Builds and switches to a scene right now (start-up, tests). False with `error` if it cannot.
    bool loadSceneNow(const std::string& name, std::string* error = nullptr);
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    const std::string& sceneName() const;
    Scene* currentScene() const { return current_.get(); }
    Scene& persistentScene() const { return *persistent_; }
    // The scene that new objects go into while a scene is being built.
    Scene* buildingScene() const { return building_; }
    // Message of the last failed scene load (empty when the last load succeeded).
    const std::string& lastLoadError() const { return lastLoadError_; }

    // ---- quitting ----
    // Calls OnApplicationQuit on every behaviour and runs the quit hooks (store flush).
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // ---- hooks and subsystems ----
    void addFrameEndHook(std::function<void()> hook) { frameEndHooks_.push_back(std::move(hook)); }
    void addQuitHook(std::function<void()> hook) { quitHooks_.push_back(std::move(hook)); }
    // Runs in step 4 of the frame (the input system installs itself here).
    void setInputPhase(std::function<void()> phase) { inputPhase_ = std::move(phase); }
    TriggerWorld& triggers() { return *triggers_; }

    // ---- routines and delayed calls (used through Behaviour) ----
    void startRoutine(Behaviour& owner, Routine routine, const std::string& name);
    void stopRoutines(Behaviour& owner, const std::string* name);
    bool isRoutineRunning(const Behaviour& owner, const std::string& name) const;
    size_t routineCount() const;
    void invoke(Behaviour& owner, const std::string& method, float delay, float repeat);
    void cancelInvoke(Behaviour& owner, const std::string* method);
    bool isInvoking(const Behaviour& owner, const std::string& method) const;

    // Internal: component lifecycle notifications.
    void componentAdded(Component& c);
    void reparented(GameObject& o);

  private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    struct RoutineRec;
    struct InvokeRec;
    struct PendingStart;

    void awakeObjectTree(GameObject& o);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void resumeRoutines(bool endOfFrame);
    void armWait(Routine::Handle h) const;
    void runPendingStarts();
    void runInvokes();
    void flushDestroys();
    void destroyNow(GameObject* obj);
    void switchScene(std::unique_ptr<Scene> next);
    std::unique_ptr<Scene> buildScene(const std::string& name, std::string& error);
    void compactBehaviours();
    GameObject* cloneTree(const GameObject& src, GameObject* parent);
    // Moves `root` and all below it from its scene into `to`.
    void moveTree(GameObject& root, Scene* to);

    std::unique_ptr<Scene> current_;
    std::unique_ptr<Scene> persistent_;
    Scene* building_ = nullptr;
    std::vector<SceneSource> sources_;
    std::string pendingScene_;
    bool pendingSceneSet_ = false;
    std::shared_ptr<AsyncLoad> async_;
    std::unique_ptr<Scene> asyncScene_;
    std::string lastLoadError_;

    std::vector<Behaviour*> behaviours_; // update list, creation order; null = removed
    std::vector<Behaviour*> newBehaviours_;
    bool behavioursDirty_ = false;

    std::vector<std::unique_ptr<RoutineRec>> routines_;
    std::vector<PendingStart> pendingStarts_;
    int resumeDepth_ = 0;
    std::vector<InvokeRec> invokes_;
    std::vector<InvokeRec> dueInvokes_; // the calls being made this frame
    const InvokeRec* runningInvoke_ = nullptr;
    uint64_t invokeSeq_ = 0;

    struct DelayedDestroy {
        ObjectRef obj;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<GameObject*> destroyQueue_;

    std::unordered_map<uint64_t, GameObject*> live_;
    std::unique_ptr<TriggerWorld> triggers_;
    std::function<void()> inputPhase_;
    std::vector<std::function<void()>> frameEndHooks_;
    std::vector<std::function<void()>> quitHooks_;

    int64_t frame_ = 0;
    double time_ = 0, unscaledTime_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    bool quitRequested_ = false;
    bool inEndOfFramePass_ = false;
    bool shuttingDown_ = false;
};

// Static access for game scripts, as they expect it.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void setTimeScale(float s);
    static int64_t frameCount();
};

// Shorthand used by scripts: the first active object of that name in the loaded scenes.
GameObject* findObject(const std::string& name);

} // namespace lp
