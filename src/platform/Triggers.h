#pragma once
// Trigger zones: box and sphere volumes on objects. Objects with a Rigidbody (on themselves
// or a parent) are moving bodies; every other collider is a static zone kept in a spatial
// index, so only moving bodies are tested each frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"

namespace lp {

struct Aabb {
    Vec3 min, max;
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

class Collider : public Component {
public:
    bool isTrigger = true;
    Vec3 center{};

    virtual Aabb worldBounds() const = 0;
    // True when this collider belongs to a moving body (has a Rigidbody on itself or a parent).
    bool isMoving() const;

protected:
    void onEnableInternal() override;
    void onDisableInternal() override;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    Vec3 size = Vec3::one();
    Aabb worldBounds() const override;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    float radius = 0.5f;
    Aabb worldBounds() const override;
};

// Marks an object as a moving body. The game moves it by its transform (kinematic).
class Rigidbody : public ComponentOf<Rigidbody> {
public:
    bool isKinematic = true;
    bool useGravity = false;
};

// Exact overlap test of two colliders (boxes rotated with their objects, spheres).
bool collidersOverlap(const Collider& a, const Collider& b);

class TriggerWorld {
public:
    TriggerWorld();
    ~TriggerWorld();
    void add(Collider& c);
    // Removes a collider; its overlaps end without an exit (deactivated or destroyed).
    void remove(Collider& c);
    // Tests moving bodies and dispatches enter, stay and exit (step 8 of the frame).
    void step();
    size_t staticCount() const;
    size_t movingCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace lp
