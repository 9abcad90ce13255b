#pragma once
// Lower-limit zone: when the train enters, the lower speed limit of the drive becomes
// Min_Speed_Limit. The upper limit is left as it is.
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class Min_SpeedLimit : public lp::ComponentOf<Min_SpeedLimit, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    int Min_Speed_Limit = 0; // same units as the speed label

    void OnTriggerEnter(lp::Collider& other) override;
};
