#pragma once
// Trigger zones: box and sphere volumes on objects. Objects with a Rigidbody (on themselves
// or a parent) are moving bodies; every other collider is a static zone kept in a spatial
// index, so only moving bodies are tested each frame.
//
// Rules of the trigger pass (step 8 of the frame):
// - Every collider is a trigger volume: the isTrigger flag is kept for scene files but the
//   game has no solid collisions, so a pair overlaps whatever the flags say.
// - A pair needs at least one moving body; two colliders of the same body never pair.
// - Enter is sent in the first pass that finds the pair overlapping, stay in every later
//   pass while it still does, exit in the first pass where it no longer does.
// - Each event goes to every behaviour on both colliders' objects, the static zone's object
//   first (of two moving bodies, the one registered first), with the other collider as
//   argument. Behaviours get events even while disabled, as long as their object is active.
// - Events of one pass are dispatched in the order the pairs were registered.
// - Overlaps are found first and dispatched afterwards. Before every single callback the
//   pair is checked again, so a script may deactivate or destroy either object (or any
//   component) from a callback; the remaining callbacks of that pair are then skipped.
// - A collider that stops taking part (disabled, object deactivated or destroyed) while
//   inside a zone gets no exit; when it comes back it gets a fresh enter.
// - A collider that becomes live during a frame takes part from the next frame's pass
//   (after its behaviours have had Start); one made between frames takes part at once.
//
// Static zones are indexed by their place at the time they are first tested. A script that
// moves, resizes or re-parents a static zone calls TriggerWorld::markMoved on it; anything
// that moves every frame should carry a (kinematic) Rigidbody instead. As a safety net a
// few static zones are re-checked in every pass, so a zone moved without markMoved is
// found again after a while (within staticCount() / kAuditPerStep passes); a zone re-parented
// under a moving body without markMoved stays static.
//
// The index is a hash grid of kCellSize cells on the ground plane (x, z); a zone is listed in
// every cell its bounds cover, and zones too big for that sit in a short list tested always.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"

namespace lp {

class TriggerWorld;

struct Aabb {
    Vec3 min, max;
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

// A collider's volume in world space: an oriented box or a sphere.
struct WorldVolume {
    bool sphere = false;
    Vec3 center{};
    Vec3 axis[3] = {Vec3::right(), Vec3::up(), Vec3::forward()}; // box axes (unit length)
    Vec3 half{};                                                 // box half extents along the axes
    float radius = 0;                                            // sphere radius
    Aabb bounds() const;
    bool operator==(const WorldVolume&) const = default;
};

// Exact overlap of two world volumes (touching counts as overlapping).
bool volumesOverlap(const WorldVolume& a, const WorldVolume& b);

class Collider : public Component {
  public:
    bool isTrigger = true;
    Vec3 center{};

    // The volume in world space: moved, rotated and scaled with the object.
    virtual WorldVolume worldVolume() const = 0;
    Aabb worldBounds() const { return worldVolume().bounds(); }
    // True when this collider belongs to a moving body: a live Rigidbody on its object or a parent.
    bool isMoving() const;

  protected:
    void onEnableInternal() override;
    void onDisableInternal() override;

  private:
    friend class TriggerWorld;
    // Registration in the trigger world; a copy starts unregistered.
    struct Slot {
        int32_t index = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    } slot_;
};

// Size × lossy scale, centred on `center`, rotated with the object.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
  public:
    Vec3 size = Vec3::one();
    WorldVolume worldVolume() const override;
};

// Radius × the largest scale component, centred on `center`.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
  public:
    float radius = 0.5f;
    WorldVolume worldVolume() const override;
};

// Marks an object as a moving body. The game moves it by its transform (kinematic). Adding,
// removing or switching one on or off re-sorts the colliders below it at once.
class Rigidbody : public ComponentOf<Rigidbody> {
  public:
    bool isKinematic = true;
    bool useGravity = false;
    // Taking part in the world (enabled on an active object).
    bool attached() const { return attached_; }

  protected:
    void onEnableInternal() override;
    void onDisableInternal() override;

  private:
    void resortColliders();
    bool attached_ = false;
};

// Exact overlap test of two colliders (boxes rotated with their objects, spheres).
bool collidersOverlap(const Collider& a, const Collider& b);

class TriggerWorld {
  public:
    // Static zones re-checked for unannounced moves in every pass.
    static constexpr int kAuditPerStep = 16;
    // Side of a cell of the static zone grid (world units, on the ground plane).
    static constexpr float kCellSize = 16.0f;

    TriggerWorld();
    ~TriggerWorld();
    TriggerWorld(const TriggerWorld&) = delete;
    TriggerWorld& operator=(const TriggerWorld&) = delete;

    void add(Collider& c);
    // Removes a collider; its overlaps end without an exit (deactivated or destroyed).
    void remove(Collider& c);
    // A registered collider was moved, resized or re-parented by a script (or its body
    // changed): re-sorts it as static or moving and re-indexes it. Its overlaps carry on.
    void markMoved(Collider& c);
    // Tests moving bodies and dispatches enter, stay and exit (step 8 of the frame).
    void step();
    size_t staticCount() const;
    size_t movingCount() const;
    // Pairs overlapping after the last pass (less those dropped since).
    size_t overlapCount() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace lp
