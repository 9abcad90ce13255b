/*
 * Passes the train's entry on to the tunnel camera calls of GeneralFunctions; with both flags set,
 * enter runs before exit.
 */
#include "trackside/Tunnel_Camera.h"

#include "drive/GeneralFunctions.h"
#include "platform/Engine.h"
#include "platform/Registry.h"

namespace {
// Searches by object name on every call and gives null when the object or its component is absent,
// which makes the zone do nothing.
GeneralFunctions* commandHandler() {
    lp::GameObject* all = lp::findObject("AllScripts");
    return all ? all->getComponent<GeneralFunctions>() : nullptr;
}
} // namespace

void Tunnel_Camera::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    if (Tunnel_Enter)
        if (GeneralFunctions* gf = commandHandler()) gf->Camera_Tunnel_Enter();
    if (Tunnel_Exit)
        if (GeneralFunctions* gf = commandHandler()) gf->Camera_Tunnel_Exit();
}

// ---- Scene binding ----

void Tunnel_Camera::bind() {
    lp::Registry::add<Tunnel_Camera>("Tunnel_Camera")
        .field("Tunnel_Enter", &Tunnel_Camera::Tunnel_Enter)
        .field("Tunnel_Exit", &Tunnel_Camera::Tunnel_Exit);
}
