#pragma once
// AI_Coach: a coach of a computer-driven train. It runs along its own waypoint list at 35
// scene units a second while isAIStart is set (its train sets and clears it, see
// AITrainScript), faces its next waypoint as the engine's follower does, and stands still at
// the end of its list.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace lp {
class GameObject;
}

class AI_Coach : public lp::ComponentOf<AI_Coach, lp::Behaviour> {
  public:
    static void bind();

    std::vector<lp::Vec3> path;         // the coach's own list
    bool isAIStart = false;             // runs while set
    int currentPoint = 0;               // index of the target waypoint
    float reachDistance = 7;            // a waypoint this near counts as reached
    lp::GameObject* Look_Obj = nullptr; // helper for the facing (may be absent)
    float TurnSpeed = 3;                // rate of the facing interpolation, per second

    static constexpr float kPace = 35; // scene units a second

    void Awake() override;
    void Update() override;
    // Turns towards element currentPoint of the list.
    void M_path();
};

namespace lp::ai {
// One step of a computer-driven vehicle along `path`: moves `self` at most `step` units towards
// path[currentPoint], faces it (through `look` when present, interpolating by dt × turnSpeed),
// and takes the next waypoint once the target is within `reach`. Nothing past the end.
void advance(lp::GameObject& self, const std::vector<lp::Vec3>& path, int& currentPoint, float step,
             float reach, lp::GameObject* look, float turnSpeed);
// The facing part of advance alone.
void face(lp::GameObject& self, lp::Vec3 target, lp::GameObject* look, float turnSpeed);
} // namespace lp::ai
