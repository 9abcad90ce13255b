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
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Media.h"
#include "platform/Object.h"
#include "platform/Routine.h"

#include "train/BranchTable.h"

class TrainScript : public lp::ComponentOf<TrainScript, lp::Behaviour> {
  public:
    // ---- Scene fields, in the order the driving scenes list them ----
    lp::AudioSource* trainSound = nullptr; // the engine's running sound
    std::string totalTurns;                // the route's turn code ("1L2R", "100", ...)
    std::vector<lp::Vec3> path;            // main list; its length is the length of the drive
    std::vector<lp::Vec3> firstRightPath;
    std::vector<lp::Vec3> firstLeftPath;
    std::vector<lp::Vec3> secondRightPath;
    std::vector<lp::Vec3> secondLeftPath;
    std::vector<lp::Vec3> thirdLeftPath;
    std::vector<lp::Vec3> thirdRightPath;
    std::vector<lp::Vec3> fourthRightPath; // there is no fourth left list
    int currentPoint = 0;                  // index of the target waypoint, in every list
    float reachDistance = 3;               // recomputed from the speed every frame
    bool isSoundOn = false;                // the running sound was started and not stopped since
    lp::GameObject* Look_Obj = nullptr;    // helper for the facing (may be absent)
    float TurnSpeed = 3;                   // rate of the facing interpolation, per second

    // Waypoint index at which a resumed drive continues (written by the station placement,
    // read by every follower, engine and coaches, one second after it is created).
    static inline int SavePoint = 0;

    // ---- Lifecycle ----
    void Start() override;
    void Update() override;

    // Waits 1 s (scaled time), then continues from SavePoint.
    lp::Routine Delay_SavePoint();

    // ---- Facing operations: turn towards element currentPoint of one list ----
    void M_path();
    void M_firstRightPath();
    void M_firstLeftPath();
    void M_secondRightPath();
    void M_secondLeftPath();
    void M_thirdLeftPath();
    void M_thirdRightPath();
    void M_fourthRightPath();

    // ---- Helpers (also used by tests and tools) ----
    // Reach distance for a speed: 2 below 50, 3 below 100, 4 below 140, else 5.
    static float reachDistanceFor(int speed);
    // Pitch of the running sound for a speed: speed / 50, at most 1.
    static float pitchFor(int speed);
    // The list of that name.
    const std::vector<lp::Vec3>& list(PathId id) const;

  private:
    void faceTowards(const std::vector<lp::Vec3>& list);
    void runningSound(int speed);

    const TurnCodeRow* row_ = nullptr; // the turn code's table row, looked up once at start
    bool rowLooked_ = false;
    bool warnedShortList_ = false;
};
