/*
 * Switches a rain object and its sound together when a collider named "Train" enters, as the two
 * flags ask.
 */
#include "trackside/Rain_StartStop.h"

#include "drive/SceneCalls.h"
#include "platform/Object.h"
#include "platform/Registry.h"

void Rain_StartStop::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    // The sound depends on the object too: a zone without Rain_Particle_Obj neither starts nor
    // stops it.
    if (Rain_START && Rain_Particle_Obj) {
        Rain_Particle_Obj->setActive(true);
        SceneCalls::sound("Rain_Sound_Start");
    }
    if (Rain_STOP && Rain_Particle_Obj) {
        Rain_Particle_Obj->setActive(false);
        SceneCalls::sound("Rain_Sound_Stop");
    }
}

// ---- Scene binding ----

void Rain_StartStop::bind() {
    lp::Registry::add<Rain_StartStop>("Rain_StartStop")
        .field("Rain_START", &Rain_StartStop::Rain_START)
        .field("Rain_STOP", &Rain_StartStop::Rain_STOP)
        .field("Rain_Particle_Obj", &Rain_StartStop::Rain_Particle_Obj);
}
