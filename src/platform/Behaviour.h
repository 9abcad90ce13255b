#pragma once
// Game scripts derive from Behaviour. The engine calls the lifecycle methods below in
// the order documented in Engine.h.
#include <string>
#include <variant>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace lp {

class Collider;

// Argument of a method called by name (button bindings, delayed calls).
using Arg = std::variant<std::monostate, int, float, bool, std::string>;

class Behaviour : public Component {
  public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o) {}
    ~Behaviour() override;

    // --- lifecycle, overridden by scripts ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // --- routines ---
    // Starts a routine registered under `name` for this type. Unknown names log a warning.
    bool StartCoroutine(const std::string& name);
    // Starts a routine made by the caller; `name` lets StopCoroutine find it.
    void StartCoroutine(Routine routine, const std::string& name = "");
    // Stops every running routine of that name, and a pending restart of it.
    void StopCoroutine(const std::string& name);
    void StopAllCoroutines();
    bool isRoutineRunning(const std::string& name) const;

    // --- delayed calls by name (registered methods without argument), in scaled time ---
    // A call runs in the first frame at or after its due time, at most once a frame. A
    // repeating call, or one that invokes itself again from inside its own run, keeps its
    // schedule: the next due time is the last due time plus the period, not the time it
    // happened to run plus the period. Periods that one long frame passed over are skipped.
    void Invoke(const std::string& method, float delaySeconds);
    void InvokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds);
    // Cancels every pending call of that name on this behaviour.
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // Calls a registered method now. Unknown names log a warning naming the type and method.
    bool callMethod(const std::string& name, const Arg& arg = {});

    bool started() const { return started_; }

  protected:
    void onAwakeInternal() override;
    void onEnableInternal() override;
    void onDisableInternal() override;
    void onDestroyInternal() override;

  private:
    friend class Engine;
    bool started_ = false;
    bool inUpdateList_ = false;
};

} // namespace lp
