#pragma once
// Rain_StartStop: a rain zone. When the train enters, a start zone (Rain_START) switches the
// rain effect object on and starts the rain sound of the sound manager on "SOUND"; a stop zone
// (Rain_STOP) switches it off and stops the sound. A zone with both does both, start first, so
// the rain ends off. Leaving a zone does nothing: rain lasts until a stop zone.
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

namespace lp {
class GameObject;
}

class Rain_StartStop : public lp::ComponentOf<Rain_StartStop, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Rain_START = false;
    bool Rain_STOP = false;
    // The rain effect (an object with a ParticleSystem that plays when it is switched on).
    lp::GameObject* Rain_Particle_Obj = nullptr;

    void OnTriggerEnter(lp::Collider& other) override;
};
