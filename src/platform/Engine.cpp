/*
 * Drives the game one frame at a time: step advances the clocks, runs scripts, delayed calls,
 * routines and triggers in a fixed order, and leaves queued destroys and requested scene changes
 * to the end. Scenes own their objects, while the live table, behaviour list, routines and delayed
 * calls hold bare pointers that the destroy paths must clear before memory is freed. A scene is
 * built apart, with its objects asleep, and is awakened when it is switched in. Scripts may change
 * these lists while they are walked, so loops go by index and entries are blanked first and
 * removed later.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Triggers.h"

namespace lp {

namespace {
// The engine that the static Time functions and findObject answer for; step puts its own engine
// here while it runs.
Engine* g_current = nullptr;
// Engines alive, oldest first; the newest is the current one when another goes.
std::vector<Engine*>& aliveEngines() {
    static std::vector<Engine*> v;
    return v;
}

// An object and all below it, parents before their children.
std::vector<GameObject*> treeOf(GameObject& root) {
    std::vector<GameObject*> tree;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        tree.push_back(g);
        for (GameObject* k : g->transform().children())
            collect(k);
    };
    collect(&root);
    return tree;
}
} // namespace

// A started routine. `dead` marks it as stopped or finished while the record waits for the sweep
// at the end of resumeRoutines. `running` is set while its code executes, when its handle must not
// be destroyed.
struct Engine::RoutineRec {
    Behaviour* owner;
    std::string name;
    Routine::Handle handle;
    bool dead = false;
    bool running = false;
};

// A delayed call. `at` is its due time in scaled seconds, `seq` orders calls due at the same time,
// and `frame` is the frame it was scheduled in. A null owner marks a call cancelled after its
// batch was collected.
struct Engine::InvokeRec {
    double at;
    uint64_t seq;
    int64_t frame;
    Behaviour* owner;
    std::string method;
    float repeat;
};

// A routine asked for while another one was running; it holds the coroutine handle until
// runPendingStarts takes it.
struct Engine::PendingStart {
    Behaviour* owner;
    std::string name;
    Routine::Handle handle;
};

namespace {
// The next due time of a call that repeats every `period` seconds and was due at `due`: the
// schedule is kept (due + period, not now + period), and periods that have already gone by
// when the call runs late are skipped, so a call runs at most once a frame and never in a burst.
double nextDue(double due, double period, double now) {
    // Without a positive period the call is due at once, which means the next frame, since
    // runInvokes passes over calls scheduled in the current one.
    if (!(period > 0)) return now;
    double next = due + period;
    // Due at 10 with period 2 and now 15: 12 has passed, floor(5 / 2) + 1 = 3 periods are added,
    // and the next due time is 16.
    if (next <= now) next = due + period * (std::floor((now - due) / period) + 1);
    // Rounding in the division can leave the result at or just before now; this moves it past.
    while (next <= now)
        next += period;
    return next;
}
} // namespace

Engine::Engine()
    : current_(std::make_unique<Scene>(*this, "")),
      persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad")),
      triggers_(std::make_unique<TriggerWorld>()) {
    g_current = this;
    aliveEngines().push_back(this);
    registerEngineTypes();
}

Engine::~Engine() {
    // Scripts that ask for the time or look up objects in their OnDisable or OnDestroy must reach
    // the engine that is going away.
    g_current = this;
    shuttingDown_ = true;
    // No routine or delayed call runs again.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    for (auto& p : pendingStarts_)
        if (p.handle) p.handle.destroy();
    pendingStarts_.clear();
    invokes_.clear();
    if (asyncScene_) {
        // A scene built ahead was never awakened, so it is dropped without callbacks; only its ids
        // have to leave the live table.
        for (auto& o : asyncScene_->objects_)
            live_.erase(o->id_);
        asyncScene_.reset();
    }
    // Every object goes as in a scene unload (OnDisable, OnDestroy), so scripts let go of
    // the static references they hold to themselves.
    for (Scene* s : {current_.get(), persistent_.get()}) {
        // The roots are a separate list because destroyNow erases from the scene's own one.
        auto roots = s->roots();
        for (GameObject* r : roots)
            if (isLive(r, r->id_)) destroyNow(r);
    }
    destroyQueue_.clear();
    current_.reset();
    persistent_.reset();
    triggers_.reset();
    auto& alive = aliveEngines();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    g_current = alive.empty() ? nullptr : alive.back();
}

Engine* Engine::current() {
    return g_current;
}

bool Engine::isAlive(const Engine* e) {
    const auto& alive = aliveEngines();
    return e && std::find(alive.begin(), alive.end(), e) != alive.end();
}

const std::vector<Engine*>& Engine::alive() {
    return aliveEngines();
}

// ---------------------------------------------------------------- frame

void Engine::step(float dt) {
    if (dt < 0) dt = 0;
    // One engine may be stepped while another is current; the earlier one is put back at the end.
    Engine* saved = g_current;
    g_current = this;

    // 1. time
    ++frame_;
    unscaledDeltaTime_ = dt;
    // A step of 0.02 at scale 0.5 moves the scaled clock by 0.01 and the unscaled one by 0.02. At
    // scale 0 the scaled clock stands still, and with it waits in seconds and delayed calls, while
    // waits in real seconds go on.
    deltaTime_ = dt * timeScale_;
    unscaledTime_ += dt;
    time_ += deltaTime_;

    // 2. behaviours created last frame join the update list
    if (!newBehaviours_.empty()) {
        // Scripts enabled from here on wait in newBehaviours_ until the next step, so one created
        // in an Update gets its Start a frame later, and behaviours_ does not grow under the loops
        // below.
        behaviours_.insert(behaviours_.end(), newBehaviours_.begin(), newBehaviours_.end());
        newBehaviours_.clear();
    }

    // 3. Start
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        // A null entry belongs to a destroyed script. A script that is not live now keeps its
        // Start for a later frame in which it is enabled.
        if (b && b->live_ && !b->started_) {
            b->started_ = true;
            b->Start();
        }
    }

    // 4. input
    if (inputPhase_) inputPhase_();

    // 5. Update
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        // A script already listed but first started late, because it was enabled after the Start
        // pass, gets no Update before its Start.
        if (b && b->live_ && b->started_) b->Update();
    }

    // 6. delayed calls, then routines
    runInvokes();
    resumeRoutines(false);

    // 7. LateUpdate
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->live_ && b->started_) b->LateUpdate();
    }

    // 8. triggers
    triggers_->step();

    // 9. end of frame routines
    resumeRoutines(true);

    // 10. destroys, scene change
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (time_ >= it->at) {
            // Without a delay, destroy only marks and queues the object, so delayedDestroys_ does
            // not change under the iterator; flushDestroys below frees it in this same frame.
            if (GameObject* o = it->obj.get()) destroy(o);
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    flushDestroys();
    if (pendingSceneSet_) {
        // Flag and name are taken before loading, so a loadScene call from an Awake in the new
        // scene is kept for the end of the next frame.
        pendingSceneSet_ = false;
        std::string name = std::move(pendingScene_);
        loadSceneNow(name, nullptr);
    }
    if (async_) {
        // The whole scene is built in one go here and then reported as 0.9. Activation is checked
        // in the other branch, so it comes a frame later at the earliest, and not before
        // allowSceneActivation is set.
        if (!asyncScene_ && !async_->failed && !async_->isDone) {
            std::string err;
            asyncScene_ = buildScene(async_->sceneName, err);
            if (!asyncScene_) {
                async_->failed = true;
                async_->error = err;
                async_->progress = 0;
                lastLoadError_ = err;
                log::error(err);
                // The caller's shared handle still carries the failure and its message after the
                // engine lets go of it.
                async_.reset();
            } else {
                async_->progress = 0.9f;
            }
        } else if (asyncScene_ && async_->allowSceneActivation) {
            // The engine's own reference is dropped before the switch, so an Awake in the new
            // scene can begin another background load. The local copy is marked done only after
            // the new objects are awake.
            auto load = async_;
            async_.reset();
            switchScene(std::move(asyncScene_));
            load->progress = 1.0f;
            load->isDone = true;
        }
    }
    // Blanked entries are removed only now, when none of the index loops above is still running.
    if (behavioursDirty_) compactBehaviours();

    // 11. hooks
    for (auto& h : frameEndHooks_)
        h();
    g_current = saved ? saved : this;
}

// ---------------------------------------------------------------- objects

GameObject* Engine::createObject(const std::string& name, GameObject* parent) {
    // A parent decides the scene; without one the object goes into the scene being built, or else
    // the current one.
    Scene* s = building_ ? building_ : current_.get();
    if (parent && parent->scene_) s = parent->scene_;
    auto obj = std::make_unique<GameObject>(*this, name);
    GameObject* raw = obj.get();
    raw->scene_ = s;
    s->objects_.push_back(std::move(obj));
    live_[raw->id_] = raw;
    if (parent) {
        raw->transform_.parent_ = parent;
        parent->transform_.children_.push_back(raw);
    }
    // Objects of a scene still being built or waiting for activation are not in the world, so
    // components added to them stay asleep. A child of such an object stays out too.
    raw->inWorld_ = (s != building_ && s != asyncScene_.get()) && (!parent || parent->inWorld_);
    return raw;
}

void Engine::componentAdded(Component& c) {
    GameObject& o = c.gameObject();
    // Components of an object outside the world, or of an inactive one, are left alone here;
    // awakeObjectTree covers those of a scene or copy once it is ready.
    if (o.inWorld_ && !o.destroyed_ && o.activeInHierarchy()) activateComponent(c);
}

void Engine::activateComponent(Component& c) {
    GameObject& o = c.gameObject();
    if (!c.awoken_) {
        // Awake runs once per component, even for a disabled one; only OnEnable depends on
        // `enabled_`.
        c.awoken_ = true;
        c.onAwakeInternal();
        // Awake may have destroyed or deactivated its own object, and then OnEnable must not
        // follow.
        if (o.destroyed_ || !o.activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.live_) {
        // Set before the callback, so a script that disables itself in OnEnable is seen as live
        // and gets its OnDisable.
        c.live_ = true;
        c.onEnableInternal();
    }
}

void Engine::deactivateComponent(Component& c) {
    if (!c.live_) return;
    // Cleared before the callback, so a nested deactivation from OnDisable does not call it a
    // second time.
    c.live_ = false;
    c.onDisableInternal();
}

void Engine::awakeObjectTree(GameObject& o) {
    // Inactive objects enter the world too, and so do their children, but they get no Awake here.
    o.inWorld_ = true;
    if (o.activeInHierarchy()) {
        // The size is read again on each turn, because an Awake may add components to the same
        // object.
        for (size_t i = 0; i < o.components_.size(); ++i) {
            activateComponent(*o.components_[i]);
            if (o.destroyed_) return;
        }
    }
    // A copy is walked, since an Awake may attach or detach children.
    auto kids = o.transform_.children_;
    for (GameObject* k : kids)
        awakeObjectTree(*k);
}

void Engine::reparented(GameObject& o) {
    // An object moves into the scene of its new parent.
    GameObject* p = o.transform_.parent_;
    // An object that loses its parent stays in the scene it was in.
    if (!p || p->scene_ == o.scene_) return;
    moveTree(o, p->scene_);
}

void Engine::moveTree(GameObject& root, Scene* to) {
    Scene* from = root.scene_;
    // Ownership passes from one scene's list to the other's while the objects stay at the same
    // address, so ids and pointers to them remain valid. No script callback runs.
    for (GameObject* g : treeOf(root)) {
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(),
                               [g](const std::unique_ptr<GameObject>& u) { return u.get() == g; });
        if (it == from->objects_.end()) continue;
        to->objects_.push_back(std::move(*it));
        from->objects_.erase(it);
        g->scene_ = to;
        g->persistent_ = (to == persistent_.get());
    }
}

// The current scene is searched before the persistent one and the first match in list order wins,
// so with duplicate names an object of the current scene hides a persistent one.
GameObject* Engine::find(const std::string& name) const {
    for (Scene* s : {current_.get(), persistent_.get()})
        for (auto& o : s->objects_)
            if (!o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Engine::findIncludingInactive(const std::string& name) const {
    for (Scene* s : {current_.get(), persistent_.get()})
        for (auto& o : s->objects_)
            if (!o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

void Engine::forEachObject(const std::function<void(GameObject&)>& fn) const {
    for (Scene* s : {current_.get(), persistent_.get()}) {
        // The count is taken first, so objects that `fn` creates are not visited; the second bound
        // covers a list that became shorter.
        size_t n = s->objects_.size();
        for (size_t i = 0; i < n && i < s->objects_.size(); ++i)
            if (!s->objects_[i]->destroyed_) fn(*s->objects_[i]);
    }
}

GameObject* Engine::cloneTree(const GameObject& src, GameObject* parent) {
    GameObject* o = createObject(src.name_, parent);
    // Keeps the copy asleep while it is filled; otherwise scripts could wake before their siblings
    // and children exist. The caller awakens the finished tree.
    o->inWorld_ = false;
    o->tag = src.tag;
    o->activeSelf_ = src.activeSelf_;
    o->transform_.localPosition_ = src.transform_.localPosition_;
    o->transform_.localRotation_ = src.transform_.localRotation_;
    o->transform_.localScale_ = src.transform_.localScale_;
    for (auto& c : src.components_) {
        auto copy = c->clone();
        copy->gameObject_ = o;
        o->components_.push_back(std::move(copy));
    }
    for (GameObject* k : src.transform_.children_)
        cloneTree(*k, o);
    return o;
}

GameObject* Engine::instantiate(const GameObject& original, GameObject* parent) {
    Scene* saved = building_;
    // A copy made at run time goes into the current scene even while another one is being built.
    if (!saved || original.scene_ != saved) building_ = nullptr;
    GameObject* o = cloneTree(original, parent);
    building_ = saved;
    // A copy that belongs to the scene being built stays asleep until switchScene awakens that
    // scene.
    if (!building_ || o->scene_ != building_) awakeObjectTree(*o);
    return o;
}

GameObject* Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                GameObject* parent) {
    Scene* saved = building_;
    if (!saved || original.scene_ != saved) building_ = nullptr;
    GameObject* o = cloneTree(original, parent);
    building_ = saved;
    // Placed before waking, so Awake and OnEnable already see the final position and rotation.
    o->transform_.setPosition(position);
    o->transform_.setRotation(rotation);
    if (!building_ || o->scene_ != building_) awakeObjectTree(*o);
    return o;
}

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyed_) return;
    if (delay > 0) {
        // The delay counts in scaled time, and the object is not marked as destroyed until it is
        // over.
        delayedDestroys_.push_back({ObjectRef(obj), time_ + delay});
        return;
    }
    std::function<void(GameObject*)> mark = [&](GameObject* g) {
        // The whole tree counts as destroyed at once, so lookups by name skip it, but its memory
        // stays until the queue is flushed.
        g->destroyed_ = true;
        for (GameObject* k : g->transform_.children_)
            mark(k);
    };
    mark(obj);
    destroyQueue_.push_back(obj);
}

void Engine::destroy(Component* c) {
    if (!c) return;
    // Components are removed at once from the world and freed with their object or at frame end.
    deactivateComponent(*c);
    c->onDestroyInternal();
    GameObject& o = c->gameObject();
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [c](const std::unique_ptr<Component>& u) { return u.get() == c; });
    if (it == o.components_.end()) return;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        // The entry is blanked, not erased, because step may be walking this list and erasing
        // would shift the scripts behind it.
        std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        std::replace(newBehaviours_.begin(), newBehaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        behavioursDirty_ = true;
    }
    o.components_.erase(it);
}

void Engine::flushDestroys() {
    // Destroying can queue more destroys (OnDestroy of a script); loop until none are left.
    while (!destroyQueue_.empty()) {
        // The queue is moved out first, so destroys requested by the callbacks collect in a fresh
        // one for the next round of the loop.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* o : queue) {
            if (!isLive(o, o->id_)) continue;
            destroyNow(o);
        }
    }
}

void Engine::destroyNow(GameObject* obj) {
    // Works in passes over the tree: mark all, disable all, then call the destroy hooks, and free
    // only at the end. Each OnDisable can therefore still reach the rest of the tree.
    const std::vector<GameObject*> tree = treeOf(*obj);
    for (GameObject* g : tree)
        g->destroyed_ = true;
    for (GameObject* g : tree)
        for (auto& c : g->components_)
            deactivateComponent(*c);
    for (GameObject* g : tree)
        for (auto& c : g->components_) {
            c->onDestroyInternal();
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
                std::replace(newBehaviours_.begin(), newBehaviours_.end(), b,
                             static_cast<Behaviour*>(nullptr));
                behavioursDirty_ = true;
            }
        }
    // Only the top object has to be unhooked, since the parents of all the others go with it.
    if (GameObject* p = obj->transform_.parent_) {
        auto& c = p->transform_.children_;
        c.erase(std::remove(c.begin(), c.end(), obj), c.end());
    }
    for (GameObject* g : tree)
        live_.erase(g->id_);
    // One scene is enough, because children are created in their parent's scene and moveTree takes
    // the whole tree along.
    Scene* s = obj->scene_;
    std::vector<GameObject*> sortedTree = tree;
    // Sorted by address so that the removal below can use a binary search for each object of the
    // scene.
    std::sort(sortedTree.begin(), sortedTree.end());
    auto& objs = s->objects_;
    objs.erase(std::remove_if(objs.begin(), objs.end(),
                              [&](const std::unique_ptr<GameObject>& u) {
                                  return std::binary_search(sortedTree.begin(), sortedTree.end(), u.get());
                              }),
               objs.end());
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj;
    // The whole tree moves, from its topmost parent down, so asking for a child also keeps its
    // parents and siblings. switchScene destroys only the roots of the current scene.
    while (root->transform_.parent_)
        root = root->transform_.parent_;
    if (root->scene_ == persistent_.get()) return;
    moveTree(*root, persistent_.get());
}

bool Engine::isLive(const GameObject* obj, uint64_t id) const {
    auto it = live_.find(id);
    // Id and address must both match, so a new object that reuses the address of a freed one is
    // not mistaken for it.
    return it != live_.end() && it->second == obj;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent()) out.push_back(o.get());
    return out;
}

void Engine::compactBehaviours() {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    newBehaviours_.erase(std::remove(newBehaviours_.begin(), newBehaviours_.end(), nullptr),
                         newBehaviours_.end());
    behavioursDirty_ = false;
}

// ---------------------------------------------------------------- scenes

void Engine::addSceneSource(SceneSource source) {
    sources_.push_back(std::move(source));
}

// Only notes the name; the change happens at the end of the step, and the last request made before
// then wins.
void Engine::loadScene(const std::string& name) {
    pendingScene_ = name;
    pendingSceneSet_ = true;
}

std::unique_ptr<Scene> Engine::buildScene(const std::string& name, std::string& error) {
    auto scene = std::make_unique<Scene>(*this, name);
    Scene* savedBuilding = building_;
    // While this is set, createObject puts objects without a parent into the new scene and leaves
    // them asleep.
    building_ = scene.get();
    bool ok = false;
    error.clear();
    for (auto& src : sources_) {
        std::string err;
        if (src(*this, name, err)) {
            ok = true;
            break;
        }
        // A source that fails without a message does not know the name, so the next one is asked.
        // A message means a real failure and ends the search.
        if (!err.empty()) {
            error = err;
            break;
        }
    }
    building_ = savedBuilding;
    if (!ok) {
        if (error.empty()) error = "SCENE: no scene named '" + name + "'";
        // The unfinished scene is freed on return, so its objects must leave the live table first.
        for (auto& o : scene->objects_)
            live_.erase(o->id_);
        return nullptr;
    }
    return scene;
}

bool Engine::loadSceneNow(const std::string& name, std::string* errorOut) {
    std::string err;
    auto scene = buildScene(name, err);
    // The new scene is built completely before the old one is touched, so a failed load leaves the
    // current scene running.
    if (!scene) {
        lastLoadError_ = err;
        log::error(err);
        if (errorOut) *errorOut = err;
        return false;
    }
    lastLoadError_.clear();
    switchScene(std::move(scene));
    return true;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
    // A new request replaces the earlier one, and a scene already built for that one is dropped
    // without ever waking.
    if (asyncScene_) {
        for (auto& o : asyncScene_->objects_)
            live_.erase(o->id_);
        asyncScene_.reset();
    }
    async_ = std::make_shared<AsyncLoad>();
    async_->sceneName = name;
    async_->progress = 0;
    return async_;
}

void Engine::switchScene(std::unique_ptr<Scene> next) {
    // The old scene's objects go first, with their OnDisable and OnDestroy.
    flushDestroys();
    auto roots = current_->roots();
    for (GameObject* r : roots)
        destroy(r);
    flushDestroys();
    // The old objects have had their callbacks by now, while `current_` was still their scene; the
    // new ones wake after the change and find each other by name.
    current_ = std::move(next);
    auto newRoots = current_->roots();
    for (GameObject* r : newRoots) {
        // An Awake of an earlier root may have destroyed this one; it is only marked until the
        // next flush, so the mark can be read here.
        if (r->destroyed_) continue;
        awakeObjectTree(*r);
    }
    if (behavioursDirty_) compactBehaviours();
}

const std::string& Engine::sceneName() const {
    return current_->name();
}

// ---------------------------------------------------------------- quitting

void Engine::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    auto all = behaviours_;
    // Scripts enabled since the last merge in step are told about quitting as well.
    all.insert(all.end(), newBehaviours_.begin(), newBehaviours_.end());
    for (Behaviour* b : all)
        if (b && b->live_) b->OnApplicationQuit();
    for (auto& h : quitHooks_)
        h();
}

// ---------------------------------------------------------------- routines

void Engine::startRoutine(Behaviour& owner, Routine routine, const std::string& name) {
    // The engine takes over the coroutine handle here and must destroy it on every path.
    Routine::Handle h = routine.release();
    if (!h) return;
    if (resumeDepth_ > 0) {
        // Started from inside a running routine: begin once that one has suspended or ended.
        pendingStarts_.push_back({&owner, name, h});
        return;
    }
    auto rec = std::make_unique<RoutineRec>();
    rec->owner = &owner;
    rec->name = name;
    rec->handle = h;
    RoutineRec* r = rec.get();
    routines_.push_back(std::move(rec));
    // Lets a routine that stops itself be marked dead only; destroying a coroutine while its code
    // runs is not allowed.
    r->running = true;
    ++resumeDepth_;
    h.resume();
    --resumeDepth_;
    r->running = false;
    armWait(h);
    // The routine ended or was stopped before its first wait was over. Its handle goes now, its
    // record with the next sweep.
    if (r->dead || h.done()) {
        if (r->handle) r->handle.destroy();
        r->handle = {};
        r->dead = true;
    }
    runPendingStarts();
}

void Engine::runPendingStarts() {
    while (resumeDepth_ == 0 && !pendingStarts_.empty()) {
        // Taken out of the queue before it runs, because the routine may queue further starts.
        // These line up behind it, so routines begin in the order they were asked for.
        PendingStart p = pendingStarts_.front();
        pendingStarts_.erase(pendingStarts_.begin());
        auto rec = std::make_unique<RoutineRec>();
        rec->owner = p.owner;
        rec->name = p.name;
        rec->handle = p.handle;
        RoutineRec* r = rec.get();
        routines_.push_back(std::move(rec));
        r->running = true;
        ++resumeDepth_;
        p.handle.resume();
        --resumeDepth_;
        r->running = false;
        armWait(p.handle);
        if (r->dead || p.handle.done()) {
            if (r->handle) r->handle.destroy();
            r->handle = {};
            r->dead = true;
        }
    }
}

void Engine::armWait(Routine::Handle h) const {
    // The wait a routine has just begun is measured on its owner's engine, from now.
    if (!h || h.done()) return;
    WaitState& w = h.promise().wait;
    // A frame number of 0 or more means this wait was already measured and must not be extended.
    if (w.frame >= 0) return;
    w.frame = frame_;
    switch (w.kind) {
    case WaitKind::Seconds:
        w.until = time_ + w.seconds;
        break;
    case WaitKind::RealSeconds:
        w.until = unscaledTime_ + w.seconds;
        break;
    case WaitKind::EndOfFrame:
        // For this kind `until` is a flag, not a time. 0 lets the end-of-frame pass of the same
        // frame resume the routine; 1, for a wait begun during that pass, holds it until the next
        // frame.
        w.until = inEndOfFramePass_ ? 1.0 : 0.0;
        break;
    default:
        break;
    }
}

void Engine::stopRoutines(Behaviour& owner, const std::string* name) {
    for (auto& r : routines_) {
        if (r->dead || r->owner != &owner || (name && r->name != *name)) continue;
        r->dead = true;
        // A running routine is only marked; the code that resumed it destroys the handle
        // afterwards. Records stay in the list, as resumeRoutines may be walking it.
        if (!r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    for (auto it = pendingStarts_.begin(); it != pendingStarts_.end();) {
        if (it->owner == &owner && (!name || it->name == *name)) {
            it->handle.destroy();
            it = pendingStarts_.erase(it);
        } else {
            ++it;
        }
    }
}

// Routines still queued for their first run count as running too.
bool Engine::isRoutineRunning(const Behaviour& owner, const std::string& name) const {
    for (auto& r : routines_)
        if (!r->dead && r->owner == &owner && r->name == name) return true;
    for (auto& p : pendingStarts_)
        if (p.owner == &owner && p.name == name) return true;
    return false;
}

size_t Engine::routineCount() const {
    size_t n = pendingStarts_.size();
    for (auto& r : routines_)
        if (!r->dead) ++n;
    return n;
}

void Engine::resumeRoutines(bool endOfFrame) {
    inEndOfFramePass_ = endOfFrame;
    // Records added during this pass lie beyond this count and are not resumed in it.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRec* r = routines_[i].get();
        if (r->dead || !r->handle) continue;
        const WaitState& w = r->handle.promise().wait;
        bool ready = false;
        if (endOfFrame) {
            ready = w.kind == WaitKind::EndOfFrame && (w.frame < frame_ || w.until == 0);
        } else if (w.frame < frame_) {
            switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Seconds:
                // A wait of 0.5 seconds begun at time 2.0 ends in the first frame whose time is
                // 2.5 or more.
                ready = time_ >= w.until;
                break;
            case WaitKind::RealSeconds:
                ready = unscaledTime_ >= w.until;
                break;
            case WaitKind::Until:
                // The condition is asked once a frame; a wait without one ends in the next frame.
                ready = !w.predicate || w.predicate();
                break;
            case WaitKind::EndOfFrame:
                break;
            }
        }
        if (!ready) continue;
        // The condition just asked may have stopped this routine or started others, so the record
        // is fetched and checked again.
        r = routines_[i].get();
        if (r->dead || !r->handle) continue;
        r->running = true;
        ++resumeDepth_;
        r->handle.resume();
        --resumeDepth_;
        r = routines_[i].get();
        r->running = false;
        // Measures the new wait at once, so that its time counts from this frame.
        armWait(r->handle);
        if (r->dead || r->handle.done()) {
            if (r->handle) r->handle.destroy();
            r->handle = {};
            r->dead = true;
        }
        runPendingStarts();
    }
    inEndOfFramePass_ = false;
    // Dead records are erased only here, after the walk, which keeps the indexes above valid.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineRec>& r) { return r->dead; }),
                    routines_.end());
}

// ---------------------------------------------------------------- delayed calls

void Engine::invoke(Behaviour& owner, const std::string& method, float delay, float repeat) {
    double at = time_ + std::max(0.0f, delay);
    // A delayed call that schedules itself again from inside its own run repeats: it keeps
    // its schedule as a repeating call does.
    if (const InvokeRec* r = runningInvoke_; r && r->owner == &owner && r->method == method)
        at = nextDue(r->at, std::max(0.0f, delay), time_);
    // For a method due at 3.0 that runs at 3.02 and asks for itself again in 1 second, `at` is
    // 4.0, not 4.02. The frame number keeps a call without delay from running in the frame that
    // made it.
    invokes_.push_back({at, invokeSeq_++, frame_, &owner, method, repeat});
}

void Engine::cancelInvoke(Behaviour& owner, const std::string* method) {
    auto matches = [&](const InvokeRec& r) { return r.owner == &owner && (!method || r.method == *method); };
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), matches), invokes_.end());
    // The batch being run is walked by index, so its calls lose their owner instead of being
    // erased.
    for (InvokeRec& r : dueInvokes_)
        if (matches(r)) r.owner = nullptr;
}

// Counts waiting calls only: a single call leaves the list when its batch is collected, while a
// repeating one is back in it before its method runs.
bool Engine::isInvoking(const Behaviour& owner, const std::string& method) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const InvokeRec& r) { return r.owner == &owner && r.method == method; });
}

void Engine::runInvokes() {
    if (invokes_.empty()) return;
    dueInvokes_.clear();
    // Due calls are taken out before any runs, so the methods may freely schedule and cancel.
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (it->frame < frame_ && time_ >= it->at) {
            dueInvokes_.push_back(*it);
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    // Earlier due times run first, and calls due at the same time run in the order they were
    // scheduled.
    std::sort(dueInvokes_.begin(), dueInvokes_.end(), [](const InvokeRec& a, const InvokeRec& b) {
        return a.at != b.at ? a.at < b.at : a.seq < b.seq;
    });
    // A call cancelled by an earlier one in this batch (or whose owner was destroyed, which
    // cancels its calls) has lost its owner and is skipped.
    for (size_t i = 0; i < dueInvokes_.size(); ++i) {
        // A copy, so a method that cancels its own calls does not clear the owner in use here.
        InvokeRec d = dueInvokes_[i];
        if (!d.owner || d.owner->gameObject().isDestroyed()) continue;
        // Scheduled again before the method runs, so a CancelInvoke from inside it also ends the
        // repetition.
        if (d.repeat > 0)
            invokes_.push_back(
                {nextDue(d.at, d.repeat, time_), invokeSeq_++, frame_, d.owner, d.method, d.repeat});
        // Tells invoke which call is running, so it can recognise a method that schedules itself
        // again.
        runningInvoke_ = &d;
        d.owner->callMethod(d.method);
        runningInvoke_ = nullptr;
    }
    dueInvokes_.clear();
}

// ---------------------------------------------------------------- statics

float Time::deltaTime() {
    // With no engine alive the clocks read 0 and the time scale reads 1.
    return g_current ? g_current->deltaTime() : 0;
}
float Time::unscaledDeltaTime() {
    return g_current ? g_current->unscaledDeltaTime() : 0;
}
double Time::time() {
    return g_current ? g_current->time() : 0;
}
double Time::unscaledTime() {
    return g_current ? g_current->unscaledTime() : 0;
}
float Time::timeScale() {
    return g_current ? g_current->timeScale() : 1;
}
void Time::setTimeScale(float s) {
    if (g_current) g_current->setTimeScale(s);
}
int64_t Time::frameCount() {
    return g_current ? g_current->frameCount() : 0;
}

GameObject* findObject(const std::string& name) {
    return g_current ? g_current->find(name) : nullptr;
}

} // namespace lp
