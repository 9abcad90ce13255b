#pragma once
// Extra-view zone: switches a scenic camera object on (START) or off (STOP) when the
// train enters, for a stretch of track.
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class ExtraCamera_View : public lp::ComponentOf<ExtraCamera_View, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool START = false;
    bool STOP = false;
    lp::GameObject* Camera_Obj = nullptr;

    void OnTriggerEnter(lp::Collider& other) override;
};
