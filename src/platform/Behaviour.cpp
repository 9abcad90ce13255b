/*
 * Connects a script's overridable methods to the engine. The internal hooks turn changes of the
 * object into Awake, OnEnable, OnDisable and OnDestroy, while routines and delayed calls are
 * passed on to the engine that owns the object. Names are looked up in the registered type, so a
 * method or routine must be registered before it can be reached by name.
 */
#include "platform/Behaviour.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Registry.h"

namespace lp {

Behaviour::~Behaviour() = default;

void Behaviour::onAwakeInternal() {
    Awake();
}

void Behaviour::onEnableInternal() {
    Engine& e = gameObject().engine();
    // The flag stays set through a disable, so enabling the script again does not list it twice,
    // which would run its Update twice a frame.
    if (!inUpdateList_) {
        inUpdateList_ = true;
        e.newBehaviours_.push_back(this);
    }
    OnEnable();
}

void Behaviour::onDisableInternal() {
    OnDisable();
    // Deactivating the object ends its routines; disabling only the behaviour does not.
    if (!gameObject().activeInHierarchy() || gameObject().isDestroyed()) StopAllCoroutines();
}

void Behaviour::onDestroyInternal() {
    Engine& e = gameObject().engine();
    // Routine and delayed-call records hold a bare pointer to this behaviour, so they must go
    // before it is freed.
    e.stopRoutines(*this, nullptr);
    e.cancelInvoke(*this, nullptr);
    // A script that was never awakened has nothing to undo and gets no OnDestroy.
    if (wasAwoken()) OnDestroy();
}

bool Behaviour::StartCoroutine(const std::string& name) {
    const auto* fn = type() ? type()->findRoutine(name) : nullptr;
    if (!fn) {
        log::warn(std::string("routine '") + name + "' is not registered on " + typeName());
        return false;
    }
    if (!gameObject().activeInHierarchy() || gameObject().isDestroyed()) {
        log::warn(std::string("routine '") + name + "' not started: " + typeName() + " on '" +
                  gameObject().name() + "' is inactive");
        return false;
    }
    // The routine runs up to its first wait inside this call, unless another routine is running;
    // then it is queued.
    gameObject().engine().startRoutine(*this, (*fn)(*this), name);
    return true;
}

void Behaviour::StartCoroutine(Routine routine, const std::string& name) {
    if (!gameObject().activeInHierarchy() || gameObject().isDestroyed()) return;
    gameObject().engine().startRoutine(*this, std::move(routine), name);
}

void Behaviour::StopCoroutine(const std::string& name) {
    gameObject().engine().stopRoutines(*this, &name);
}
void Behaviour::StopAllCoroutines() {
    gameObject().engine().stopRoutines(*this, nullptr);
}
bool Behaviour::isRoutineRunning(const std::string& name) const {
    return gameObject().engine().isRoutineRunning(*this, name);
}

void Behaviour::Invoke(const std::string& method, float delay) {
    // A repeat of -1 makes a single call, because only a repeat above 0 is scheduled again.
    gameObject().engine().invoke(*this, method, delay, -1);
}
void Behaviour::InvokeRepeating(const std::string& method, float delay, float repeat) {
    gameObject().engine().invoke(*this, method, delay, repeat);
}
void Behaviour::CancelInvoke(const std::string& method) {
    gameObject().engine().cancelInvoke(*this, &method);
}
void Behaviour::CancelInvoke() {
    gameObject().engine().cancelInvoke(*this, nullptr);
}
bool Behaviour::IsInvoking(const std::string& method) const {
    return gameObject().engine().isInvoking(*this, method);
}

bool Behaviour::callMethod(const std::string& name, const Arg& arg) {
    const auto* fn = type() ? type()->findMethod(name) : nullptr;
    if (!fn) {
        log::warn(std::string("method '") + name + "' is not registered on " + typeName());
        return false;
    }
    (*fn)(*this, arg);
    return true;
}

} // namespace lp
