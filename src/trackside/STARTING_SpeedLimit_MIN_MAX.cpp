#include "trackside/STARTING_SpeedLimit_MIN_MAX.h"

#include <algorithm>
#include <string>

#include "drive/Station_Distance_Count.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "state/GameManager.h"

size_t STARTING_SpeedLimit_MIN_MAX::usableEntries() {
    const size_t n = std::min({Speed_Change_Timing.size(), Speed_MIN_VAL.size(), Speed_MAX_VAL.size()});
    if (n < Speed_Change_Timing.size() && !warned_) {
        warned_ = true;
        lp::log::warn("STARTING_SpeedLimit_MIN_MAX on '" + gameObject().name() +
                      "': Speed_Change_Timing has " + std::to_string(Speed_Change_Timing.size()) +
                      " entries but Speed_MIN_VAL has " + std::to_string(Speed_MIN_VAL.size()) +
                      " and Speed_MAX_VAL " + std::to_string(Speed_MAX_VAL.size()) +
                      "; expected at least as many, the schedule stops after " + std::to_string(n));
    }
    return n;
}

void STARTING_SpeedLimit_MIN_MAX::Awake() {
    INDEX_NO = 0;
    usableEntries(); // a scene's lists are set before it wakes: report a mismatch at load
}

void STARTING_SpeedLimit_MIN_MAX::Update() {
    const size_t i = static_cast<size_t>(INDEX_NO);
    if (i >= Speed_Change_Timing.size()) return; // the schedule is finished
    if (Station_Distance_Count::Current_Dist_KM < static_cast<float>(Speed_Change_Timing[i])) return;
    if (i >= usableEntries()) return; // no band for this entry: the schedule ends here

    GameManager::speedLimit_Min = Speed_MIN_VAL[i];
    GameManager::speedLimit = Speed_MAX_VAL[i];
    // The band after this one is announced; after the last entry the announced band is the
    // one now in force.
    if (i + 1 < usableEntries()) {
        GameManager::NXT_speedLimit_Min = Speed_MIN_VAL[i + 1];
        GameManager::NXT_speedLimit = Speed_MAX_VAL[i + 1];
        GameManager::NXT_speed_AT_KM = Speed_Change_Timing[i + 1];
    }
    ++INDEX_NO;
}

// ---- Scene binding ----

void STARTING_SpeedLimit_MIN_MAX::bind() {
    lp::Registry::add<STARTING_SpeedLimit_MIN_MAX>("STARTING_SpeedLimit_MIN_MAX")
        .field("Speed_Change_Timing", &STARTING_SpeedLimit_MIN_MAX::Speed_Change_Timing)
        .field("Speed_MIN_VAL", &STARTING_SpeedLimit_MIN_MAX::Speed_MIN_VAL)
        .field("Speed_MAX_VAL", &STARTING_SpeedLimit_MIN_MAX::Speed_MAX_VAL);
}
