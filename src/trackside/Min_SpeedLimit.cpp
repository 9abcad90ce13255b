/*
 * Copies the zone's Min_Speed_Limit into the shared GameManager::speedLimit_Min when a collider
 * named "Train" enters; other colliders change nothing.
 */
#include "trackside/Min_SpeedLimit.h"

#include "platform/Registry.h"
#include "state/GameManager.h"

void Min_SpeedLimit::OnTriggerEnter(lp::Collider& other) {
    if (other.name() == "Train") GameManager::speedLimit_Min = Min_Speed_Limit;
}

// ---- Scene binding ----

void Min_SpeedLimit::bind() {
    lp::Registry::add<Min_SpeedLimit>("Min_SpeedLimit")
        .field("Min_Speed_Limit", &Min_SpeedLimit::Min_Speed_Limit);
}
