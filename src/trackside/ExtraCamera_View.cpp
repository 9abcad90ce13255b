#include "trackside/ExtraCamera_View.h"

void ExtraCamera_View::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    if (START && Camera_Obj) Camera_Obj->setActive(true);
    if (STOP && Camera_Obj) Camera_Obj->setActive(false);
}
