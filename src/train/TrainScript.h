#pragma once
// TrainScript: carries the player's engine along the route's waypoint lists.
//
// Every frame the engine moves a little towards one target waypoint (element currentPoint
// of the list the branch selection picks), eases its heading towards it, and takes the next
// waypoint as its target once it is within reachDistance. The distance per second follows
// GameManager::speed (one speed unit = 0.5 scene units per second); the running sound
// follows it too. While GameManager::isGameOver is set the engine stands still.
//
// One index (currentPoint) serves all eight lists; the lists are laid out parallel in the
// driving scene, so switching list at a junction keeps the index.
//
// The fields, the frame update and the facing operations are those of every follower
// (PathFollower, shared with the coaches); the engine's own part is its reach distance and
// the save point that every follower takes.
#include "platform/Object.h"
#include "train/PathFollower.h"

class TrainScript : public lp::ComponentOf<TrainScript, PathFollower> {
  public:
    // Registers the type for scene files: its fields, operations and routines by name.
    static void bind();

    // Waypoint index at which a resumed drive continues (written by the station placement,
    // read by every follower, engine and coaches, one second after it is created).
    static inline int SavePoint = 0;

    // Reach distance for a speed: 2 below 50, 3 below 100, 4 below 140, else 5.
    static float reachDistanceFor(int speed);
    float reachDistanceAt(int speed) const override { return reachDistanceFor(speed); }
};
