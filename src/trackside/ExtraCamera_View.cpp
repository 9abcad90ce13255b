/*
 * Switches Camera_Obj when a collider named "Train" enters, as the two flags ask; with both set,
 * the off step runs last and the camera ends off.
 */
#include "trackside/ExtraCamera_View.h"
#include "platform/Registry.h"

void ExtraCamera_View::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    if (START && Camera_Obj) Camera_Obj->setActive(true);
    if (STOP && Camera_Obj) Camera_Obj->setActive(false);
}

// ---- Scene binding ----

void ExtraCamera_View::bind() {
    lp::Registry::add<ExtraCamera_View>("ExtraCamera_View")
        .field("START", &ExtraCamera_View::START)
        .field("STOP", &ExtraCamera_View::STOP)
        .field("Camera_Obj", &ExtraCamera_View::Camera_Obj);
}
