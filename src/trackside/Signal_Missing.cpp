/*
 * Tests the green lamp once, as the train enters, and records a failure in GameManager if it is
 * off.
 */
#include "trackside/Signal_Missing.h"

#include "drive/GeneralFunctions.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "state/GameManager.h"

void Signal_Missing::OnTriggerEnter(lp::Collider& other) {
    if (other.name() != "Train") return;
    if (!Green_Light) {
        // Without its lamp the zone cannot tell red from green: it is skipped.
        lp::log::warn("Signal_Missing on '" + gameObject().name() +
                      "': no Green_Light set, the signal is not checked");
        return;
    }
    // Only the lamp's own switch counts, even if a parent is inactive.
    if (Green_Light->activeSelf()) {
        lp::log::info("Level Not Fail");
        return;
    }
    // Flag and reason come first, so gameOver runs with both already set.
    GameManager::isGameOver = true;
    GameManager::failReason = kSignalMissed;
    if (GeneralFunctions::instance) GeneralFunctions::instance->gameOver();
    lp::log::info("Level Fail.......");
}

// ---- Scene binding ----

void Signal_Missing::bind() {
    lp::Registry::add<Signal_Missing>("Signal_Missing").field("Green_Light", &Signal_Missing::Green_Light);
}
