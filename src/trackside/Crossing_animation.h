#pragma once
// Crossing_animation: a level-crossing zone. When the train enters, the barriers of the crossing
// play their default clip (either may be left unset).
#include "platform/Behaviour.h"
#include "platform/Media.h"
#include "platform/Triggers.h"

class Crossing_animation : public lp::ComponentOf<Crossing_animation, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    lp::Animation* Crossing_Ani_Obj = nullptr;
    lp::Animation* Crossing_Ani_Obj2 = nullptr;

    void OnTriggerEnter(lp::Collider& other) override;
};
