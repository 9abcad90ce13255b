/*
 * Plays up to two crossing animations when a collider named exactly "Train" enters the trigger;
 * other colliders are ignored, and either animation may be left unset in the scene.
 */
#include "trackside/Crossing_animation.h"

#include "platform/Media.h"
#include "platform/Registry.h"

void Crossing_animation::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    if (Crossing_Ani_Obj) Crossing_Ani_Obj->play();
    if (Crossing_Ani_Obj2) Crossing_Ani_Obj2->play();
}

// ---- Scene binding ----

void Crossing_animation::bind() {
    lp::Registry::add<Crossing_animation>("Crossing_animation")
        .field("Crossing_Ani_Obj", &Crossing_animation::Crossing_Ani_Obj)
        .field("Crossing_Ani_Obj2", &Crossing_animation::Crossing_Ani_Obj2);
}
