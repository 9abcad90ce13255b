#include "trackside/Min_SpeedLimit.h"

#include "state/GameManager.h"

void Min_SpeedLimit::OnTriggerEnter(lp::Collider& other) {
    if (other.name() == "Train") GameManager::speedLimit_Min = Min_Speed_Limit;
}
