/*
 * Keeps objects in a parent and child tree, works out world poses and active state from it, and
 * tells the engine when components start or stop counting as active. World position, rotation,
 * scale and activity are not cached: each query walks up through the parents, so a change high in
 * the tree shows at once below. Changes to the active flag or the parent compare the effective
 * state before and after, and only a real difference is passed down the subtree. Object references
 * check with the engine before handing out their pointer.
 */
#include "platform/Object.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Registry.h"

namespace lp {

// ---------------------------------------------------------------- Transform

Transform* Transform::parent() const {
    return parent_ ? &parent_->transform() : nullptr;
}

Transform* Transform::child(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return &children_[static_cast<size_t>(i)]->transform();
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->transform().transformPoint(localPosition_);
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    return (parent_->transform().rotation() * localRotation_).normalized();
}

// Multiplies scales axis by axis up the chain and ignores rotation between levels, so under a
// rotated, unevenly scaled parent it is only an approximation.
Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return scale(parent_->transform().lossyScale(), localScale_);
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return position() + rotation() * scale(lossyScale(), local);
}

// Undoes transformPoint in reverse order: offset, rotation, then scale. An axis with zero scale
// gives 0 instead of a division by zero: unrotated, scale (2, 0, 1) and offset (4, 3, 5) give (2,
// 0, 5).
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 v = rotation().conjugate() * (world - position());
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->transform().inverseTransformPoint(world) : world;
}

void Transform::setRotation(Quat world) {
    localRotation_ =
        parent_ ? (parent_->transform().rotation().conjugate() * world).normalized() : world.normalized();
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject* np = newParent ? &newParent->gameObject() : nullptr;
    if (np == parent_) return;
    for (GameObject* p = np; p; p = p->transform_.parent_)
        if (p == owner_) return; // would make a cycle
    // The world pose and active state must be read before relinking, since both depend on the old
    // parent. Only position and rotation are restored; the local scale is kept, so the world scale
    // may change.
    Vec3 wp = position();
    Quat wr = rotation();
    bool wasActive = owner_->activeInHierarchy();
    if (parent_) {
        auto& c = parent_->transform_.children_;
        c.erase(std::remove(c.begin(), c.end(), owner_), c.end());
    }
    parent_ = np;
    if (np) np->transform_.children_.push_back(owner_);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
    }
    owner_->engine().reparented(*owner_);
    bool nowActive = owner_->activeInHierarchy();
    if (wasActive != nowActive && owner_->inWorld_) owner_->propagateActive(nowActive);
}

// Children with the same name are tried in order: for "a/b", when the first "a" has no "b", the
// search goes on to the next "a".
Transform* Transform::find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (GameObject* c : children_) {
        if (c->name() != head) continue;
        if (slash == std::string::npos) return &c->transform();
        if (Transform* t = c->transform().find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

// ---------------------------------------------------------------- Component

Component::Component(const Component& o) : type_(o.type_), enabled_(o.enabled_) {}
Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name();
}
const char* Component::typeName() const {
    return type_ ? type_->name.c_str() : "Component";
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!gameObject_ || !gameObject_->inWorld_ || gameObject_->isDestroyed()) return;
    if (!gameObject_->activeInHierarchy()) return;
    if (on)
        gameObject_->engine().activateComponent(*this);
    else
        gameObject_->engine().deactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// ---------------------------------------------------------------- GameObject

namespace {
// Starts at 1 because an empty ObjectRef holds id 0.
uint64_t g_nextObjectId = 1;
}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this), id_(g_nextObjectId++) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->transform_.parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent both readings are false, so only the flag changes and no component
    // is told.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (was != now && inWorld_ && !destroyed_) propagateActive(now);
}

void GameObject::propagateActive(bool nowActive) {
    // This object, then (parents first) every descendant whose own flag allows it.
    // Components may change the list while being told (a script adding a component in Awake).
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (nowActive)
            engine_->activateComponent(*c);
        else
            engine_->deactivateComponent(*c);
        if (destroyed_ && nowActive) return;
    }
    // A copy, so that callbacks that reparent children do not upset the loop. A child whose own
    // flag is off was inactive already, and its whole subtree is skipped.
    auto kids = transform_.children_;
    for (GameObject* k : kids)
        if (k->activeSelf_) k->propagateActive(nowActive);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    // A copied component already carries its type; otherwise it is looked up by the dynamic class.
    // Owner, type and list entry are all set before the engine hears of it.
    if (!raw->type_) raw->type_ = Registry::find(typeid(*raw));
    components_.push_back(std::move(c));
    engine_->componentAdded(*raw);
    return raw;
}

Component* GameObject::getComponentByType(const std::string& typeName) const {
    for (auto& c : components_)
        if (c->type_ && c->type_->isA(typeName)) return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- ObjectRef

ObjectRef::ObjectRef(GameObject* o) : ptr_(o), engine_(o ? &o->engine() : nullptr), id_(o ? o->id() : 0) {}

// The engine is checked first because its pointer may outlive it. The id is passed along with the
// address, as a new object could reuse the same memory.
GameObject* ObjectRef::get() const {
    if (!ptr_) return nullptr;
    // A destroyed object stays reachable until the end of the frame removes it.
    if (!Engine::isAlive(engine_) || !engine_->isLive(ptr_, id_)) return nullptr;
    return ptr_;
}

} // namespace lp
