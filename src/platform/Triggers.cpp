#include "platform/Triggers.h"

#include <algorithm>

#include "platform/Behaviour.h"
#include "platform/Engine.h"

namespace lp {

// Simple version: every moving body against every collider. (To be replaced by the indexed one.)
struct TriggerWorld::Impl {
    std::vector<Collider*> colliders;
};

TriggerWorld::TriggerWorld() : impl_(std::make_unique<Impl>()) {}
TriggerWorld::~TriggerWorld() = default;
void TriggerWorld::add(Collider& c) { impl_->colliders.push_back(&c); }
void TriggerWorld::remove(Collider& c) {
    auto& v = impl_->colliders;
    v.erase(std::remove(v.begin(), v.end(), &c), v.end());
}
void TriggerWorld::step() {}
size_t TriggerWorld::staticCount() const { return impl_->colliders.size(); }
size_t TriggerWorld::movingCount() const { return 0; }

bool Collider::isMoving() const { return gameObject().getComponentInParent<Rigidbody>() != nullptr; }
void Collider::onEnableInternal() { gameObject().engine().triggers().add(*this); }
void Collider::onDisableInternal() { gameObject().engine().triggers().remove(*this); }

Aabb BoxCollider::worldBounds() const {
    Vec3 c = transform().transformPoint(center);
    return {c, c};
}
Aabb SphereCollider::worldBounds() const {
    Vec3 c = transform().transformPoint(center);
    return {c, c};
}
bool collidersOverlap(const Collider&, const Collider&) { return false; }

} // namespace lp
