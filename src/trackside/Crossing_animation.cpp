#include "trackside/Crossing_animation.h"

#include "platform/Media.h"

void Crossing_animation::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    if (Crossing_Ani_Obj) Crossing_Ani_Obj->play();
    if (Crossing_Ani_Obj2) Crossing_Ani_Obj2->play();
}
