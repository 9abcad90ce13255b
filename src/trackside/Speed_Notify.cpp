#include "trackside/Speed_Notify.h"

#include "platform/Object.h"

Speed_Notify::~Speed_Notify() {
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
    if (lp::GameObject* o = notice.get()) o->setActive(false);
}
