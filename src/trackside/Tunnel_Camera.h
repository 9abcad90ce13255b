#pragma once
// Tunnel zone: when the train enters, the driving view switches to the fixed in-tunnel
// camera (Tunnel_Enter) or back to the driver's chosen camera (Tunnel_Exit), through the
// command handler on "AllScripts".
#include "platform/Behaviour.h"
#include "platform/Triggers.h"

class Tunnel_Camera : public lp::ComponentOf<Tunnel_Camera, lp::Behaviour> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    bool Tunnel_Enter = false;
    bool Tunnel_Exit = false;

    void OnTriggerEnter(lp::Collider& other) override;
};
