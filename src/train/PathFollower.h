#pragma once
// PathFollower: what the engine (TrainScript) and every coach (TrainCoach1, TrainCoach2,
// TrainCoach3) share: the scene fields, the frame update, the facing operations and the
// save-point routine. The followers differ only in the distance at which a waypoint counts as
// reached (reachDistanceAt), so that the engine and its coaches always choose the same list at
// the same stage and move at the same speed.
//
// Every frame the vehicle moves a little towards one target waypoint (element currentPoint of
// the list the branch selection picks), turns towards it, and takes the next waypoint as its
// target once it is within reachDistance. The distance per second follows GameManager::speed
// (one speed unit = 0.5 scene units per second); the running sound follows it too. While
// GameManager::isGameOver is set the vehicle stands still.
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

class PathFollower : public lp::Behaviour {
  public:
    // ---- Scene fields, in the order the driving scenes list them ----
    lp::AudioSource* trainSound = nullptr; // the vehicle's running sound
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

    // ---- Lifecycle ----
    void Start() override;
    void Update() override;

    // Waits 1 s (scaled time), then continues from the engine's save point
    // (TrainScript::SavePoint): the engine and every coach aim at the same waypoint index.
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
    // Distance at which this vehicle counts a waypoint as reached, at a speed.
    virtual float reachDistanceAt(int speed) const = 0;
    // Pitch of the running sound for a speed: speed / 50, at most 1.
    static float pitchFor(int speed);
    // The list of that name.
    const std::vector<lp::Vec3>& list(PathId id) const;

  protected:
    PathFollower() = default;
    PathFollower(const PathFollower&) = default;

  private:
    void faceTowards(const std::vector<lp::Vec3>& list);
    void runningSound(int speed);

    const TurnCodeRow* row_ = nullptr; // the turn code's table row, looked up once at start
    bool rowLooked_ = false;
    bool warnedShortList_ = false;
};
