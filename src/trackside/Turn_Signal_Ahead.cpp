/*
 * Sends the drive controller one call for each flag set on the zone. The zone keeps no state, so
 * each entry of the train announces again.
 */
#include "trackside/Turn_Signal_Ahead.h"

#include "drive/GamePlayManager.h"
#include "platform/Engine.h"
#include "platform/Registry.h"

namespace {
// The drive controller on "AllScripts", looked up afresh for every warning.
GamePlayManager* controller() {
    lp::GameObject* all = lp::findObject("AllScripts");
    // Null, for want of the object or its component, makes the caller skip the warning.
    return all ? all->getComponent<GamePlayManager>() : nullptr;
}
} // namespace

void Turn_Signal_Ahead::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    // Separate tests, not an else chain, let one zone give several warnings.
    if (Signal)
        if (GamePlayManager* g = controller()) g->Signal_Ahead();
    if (Turn_Left)
        if (GamePlayManager* g = controller()) g->Turn_Left_Ahead();
    if (Turn_Right)
        if (GamePlayManager* g = controller()) g->Turn_Right_Ahead();
}

// ---- Scene binding ----

void Turn_Signal_Ahead::bind() {
    lp::Registry::add<Turn_Signal_Ahead>("Turn_Signal_Ahead")
        .field("Signal", &Turn_Signal_Ahead::Signal)
        .field("Turn_Left", &Turn_Signal_Ahead::Turn_Left)
        .field("Turn_Right", &Turn_Signal_Ahead::Turn_Right);
}
