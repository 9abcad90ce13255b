// The one list of the game's script types. Each entry names the type as scene files write
// it, its fields (set from the scene) and its methods (button bindings, delayed calls and
// routines by name).
#include "drive/GameTypes.h"

#include "platform/Registry.h"
#include "drive/TrainDetectingScript.h"
#include "trackside/ExtraCamera_View.h"
#include "trackside/Train_NextStation.h"
#include "trackside/Tunnel_Camera.h"

namespace lp {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // --- train ---
    // --- drive ---
    Registry::add<TrainDetectingScript>("TrainDetectingScript")
        .field("isStopFlag", &TrainDetectingScript::isStopFlag)
        .routine("waitForHornBtnPulse", &TrainDetectingScript::waitForHornBtnPulse)
        .routine("waitForWiperBtnPulse", &TrainDetectingScript::waitForWiperBtnPulse)
        .routine("waitForTurnGearReset", &TrainDetectingScript::waitForTurnGearReset);
    // --- trackside ---
    Registry::add<Tunnel_Camera>("Tunnel_Camera")
        .field("Tunnel_Enter", &Tunnel_Camera::Tunnel_Enter)
        .field("Tunnel_Exit", &Tunnel_Camera::Tunnel_Exit);
    Registry::add<ExtraCamera_View>("ExtraCamera_View")
        .field("START", &ExtraCamera_View::START)
        .field("STOP", &ExtraCamera_View::STOP)
        .field("Camera_Obj", &ExtraCamera_View::Camera_Obj);
    Registry::add<Train_NextStation>("Train_NextStation").field("StopHERE_OBJ", &Train_NextStation::StopHERE_OBJ);
    // --- menus ---
    // --- presentation ---
}

} // namespace lp
