#pragma once
// CoachFollower: the follower of one coach. A coach is not coupled to the engine: it runs the
// engine's algorithm (PathFollower) on its own waypoint lists, laid on the same track a fixed
// distance behind the engine's, with the same turn code, so that in every frame it chooses the
// same list as the engine and moves at the same speed. Only its reach distance differs: a coach
// counts a waypoint as reached from farther away (3 to 8 units against the engine's 2 to 5), so
// it turns towards its next waypoint a little earlier.
//
// Like the engine, it continues from TrainScript::SavePoint one second after it is created.
// The three coach classes, TrainCoach1 to TrainCoach3, behave alike.
#include "train/PathFollower.h"

class CoachFollower : public PathFollower {
  public:
    // Reach distance of a coach for a speed: 3 below 50, 4 below 100, 6 below 140, 7 below
    // 160, else 8.
    static float reachDistanceFor(int speed);
    float reachDistanceAt(int speed) const override { return reachDistanceFor(speed); }

  protected:
    CoachFollower() = default;
    CoachFollower(const CoachFollower&) = default;
};
