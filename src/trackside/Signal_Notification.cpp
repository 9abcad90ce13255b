/*
 * Shows Notify_Obj when the train enters and starts a routine that hides it after kShowSeconds.
 */
#include "trackside/Signal_Notification.h"

#include "platform/Object.h"
#include "platform/Registry.h"

void Signal_Notification::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train" || !Notify_Obj) return;
    Notify_Obj->setActive(true);
    StartCoroutine("Delay_Msg_False");
}

// The reference is taken before the wait, so the object shown is the one hidden, even if
// Notify_Obj changes meanwhile.
lp::Routine Signal_Notification::Delay_Msg_False() {
    lp::ObjectRef hint(Notify_Obj); // the object may be gone by the time the wait ends
    co_await lp::WaitForSeconds(kShowSeconds);
    if (lp::GameObject* o = hint.get()) o->setActive(false);
}

// ---- Scene binding ----

void Signal_Notification::bind() {
    lp::Registry::add<Signal_Notification>("Signal_Notification")
        .field("Notify_Obj", &Signal_Notification::Notify_Obj)
        .routine("Delay_Msg_False", &Signal_Notification::Delay_Msg_False);
}
