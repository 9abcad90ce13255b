/*
 * Supplies the coaches' reach distances and registers the three coach classes with the fields from
 * bindFollower; the frame update that uses the distance is PathFollower's.
 */
#include "train/CoachFollower.h"
#include "platform/Registry.h"
#include "train/FollowerBinding.h"
#include "train/TrainCoach1.h"
#include "train/TrainCoach2.h"
#include "train/TrainCoach3.h"

float CoachFollower::reachDistanceFor(int speed) {
    if (speed < 50) return 3;
    if (speed < 100) return 4;
    if (speed < 140) return 6;
    if (speed < 160) return 7;
    return 8;
}

// ---- Scene binding: the three coach classes ----

void TrainCoach1::bind() {
    // Of the three coaches only this one adds a field of its own, chained on the returned builder.
    bindFollower(lp::Registry::add<TrainCoach1>("TrainCoach1")).field("Follow_Obj", &TrainCoach1::Follow_Obj);
}

void TrainCoach2::bind() {
    bindFollower(lp::Registry::add<TrainCoach2>("TrainCoach2"));
}

void TrainCoach3::bind() {
    bindFollower(lp::Registry::add<TrainCoach3>("TrainCoach3"));
}
