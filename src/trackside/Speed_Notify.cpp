/*
 * Keeps a shared pointer to the last notice that woke, and shows Speed_Obj for 3 s on request.
 */
#include "trackside/Speed_Notify.h"

#include "platform/Object.h"
#include "platform/Registry.h"

Speed_Notify::~Speed_Notify() {
    // A newer notice may own the pointer by now; clearing it unconditionally would lose that one.
    if (instance == this) instance = nullptr;
}

void Speed_Notify::Awake() {
    instance = this;
}

void Speed_Notify::OnDestroy() {
    if (instance == this) instance = nullptr;
}

lp::Routine Speed_Notify::Delay_False() {
    lp::ObjectRef notice(Speed_Obj);
    if (lp::GameObject* o = notice.get()) o->setActive(true);
    co_await lp::WaitForSeconds(3);
    // Resolved again, since the object may be gone after the wait.
    if (lp::GameObject* o = notice.get()) o->setActive(false);
}

// ---- Scene binding ----

void Speed_Notify::bind() {
    lp::Registry::add<Speed_Notify>("Speed_Notify")
        .field("Speed_Obj", &Speed_Notify::Speed_Obj)
        .method("Call_Notify", &Speed_Notify::Call_Notify)
        .routine("Delay_False", &Speed_Notify::Delay_False);
}
