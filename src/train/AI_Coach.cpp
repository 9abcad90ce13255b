/*
 * Holds the waypoint follower that trains and coaches share, and the coach that uses it. advance
 * moves the object, turns it through face and updates the caller's currentPoint by reference, so
 * progress lives in the component. A stopped coach therefore resumes at the same waypoint.
 */
#include "train/AI_Coach.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace lp::ai {

void face(lp::GameObject& self, lp::Vec3 target, lp::GameObject* look, float turnSpeed) {
    lp::Transform& t = self.transform();
    if (look) {
        lp::Transform& l = look->transform();
        // The helper has to stand where the vehicle stands, or lookAt would give the direction
        // from somewhere else.
        l.setPosition(t.position());
        l.lookAt(target, lp::Vec3::up());
        // A 0.02 s frame at speed 3 gives 0.06; a 0.5 s frame would give 1.5 and is held at 1, the
        // full turn.
        const float f = lp::clamp01(lp::Time::deltaTime() * turnSpeed);
        t.setRotation(lp::lerp(t.rotation(), l.rotation(), f));
    } else {
        t.lookAt(target, lp::Vec3::up());
    }
}

void advance(lp::GameObject& self, const std::vector<lp::Vec3>& path, int& currentPoint, float step,
             float reach, lp::GameObject* look, float turnSpeed) {
    if (currentPoint < 0 || currentPoint >= static_cast<int>(path.size())) return;
    const lp::Vec3 target = path[static_cast<size_t>(currentPoint)];
    lp::Transform& t = self.transform();
    // Measured before the move: from 7.5 units, with a reach of 7 and a step of 0.7, the object
    // ends at 6.8, yet the next waypoint waits for the following call.
    const float d = lp::distance(t.position(), target);
    t.setPosition(lp::moveTowards(t.position(), target, step));
    face(self, target, look, turnSpeed);
    if (d <= reach) ++currentPoint;
}

} // namespace lp::ai

void AI_Coach::Awake() {
    isAIStart = false;
}

void AI_Coach::Update() {
    if (!isAIStart) return;
    lp::ai::advance(gameObject(), path, currentPoint, lp::Time::deltaTime() * kPace, reachDistance, Look_Obj,
                    TurnSpeed);
}

void AI_Coach::M_path() {
    if (currentPoint >= 0 && currentPoint < static_cast<int>(path.size()))
        lp::ai::face(gameObject(), path[static_cast<size_t>(currentPoint)], Look_Obj, TurnSpeed);
}

// ---- Scene binding ----

void AI_Coach::bind() {
    lp::Registry::add<AI_Coach>("AI_Coach")
        .field("path", &AI_Coach::path)
        .field("isAIStart", &AI_Coach::isAIStart)
        .field("currentPoint", &AI_Coach::currentPoint)
        .field("reachDistance", &AI_Coach::reachDistance)
        .field("Look_Obj", &AI_Coach::Look_Obj)
        .field("TurnSpeed", &AI_Coach::TurnSpeed)
        .method("M_path", &AI_Coach::M_path);
}
