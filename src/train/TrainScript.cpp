/*
 * Gives the engine its reach distances, shorter than a coach's at every speed, and registers it as
 * a follower.
 */
#include "train/TrainScript.h"
#include "platform/Registry.h"
#include "platform/Watch.h"
#include "train/FollowerBinding.h"

float TrainScript::reachDistanceFor(int speed) {
    if (speed < 50) return 2;
    if (speed < 100) return 3;
    if (speed < 140) return 4;
    return 5;
}

// ---- Scene binding ----

void TrainScript::bind() {
    bindFollower(lp::Registry::add<TrainScript>("TrainScript"));
    // SavePoint is static and not among the per-object fields, so it is exposed separately.
    lp::Watch::addInt("TrainScript.SavePoint", &TrainScript::SavePoint);
}
