#pragma once
// Scene objects, their transforms and their components.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace lp {

class Engine;
class Scene;
class GameObject;
class Component;
struct TypeInfo;

// Position, rotation and scale of an object relative to its parent, with the world values derived.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    void translate(Vec3 world) { setPosition(position() + world); }
    void rotate(Vec3 eulerDeg) { setLocalRotation(localRotation_ * Quat::euler(eulerDeg)); }
    void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

    Transform* parent() const;
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const;
    const std::vector<GameObject*>& children() const { return children_; }
    // Finds a descendant by a path of names ("Panel/Button"), active or not.
    Transform* find(const std::string& path) const;

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_ = Vec3::one();
};

// Base of everything attached to an object: behaviours, colliders, widgets, audio sources...
class Component {
  public:
    Component() = default;
    Component(const Component&);
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const TypeInfo* type() const { return type_; }
    const char* typeName() const;

    // Components that can be switched off (colliders, renderers, behaviours...).
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Copy for instantiating templates. Runtime state (routines, registrations) is not copied.
    virtual std::unique_ptr<Component> clone() const = 0;

  protected:
    // Engine-facing hooks, called when the component starts or stops taking part in the
    // world (its object became active/inactive, it was enabled/disabled, or it is destroyed).
    virtual void onAwakeInternal() {}
    virtual void onEnableInternal() {}
    virtual void onDisableInternal() {}
    virtual void onDestroyInternal() {}
    bool wasAwoken() const { return awoken_; }

  private:
    friend class GameObject;
    friend class Engine;
    friend struct TypeInfo;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false; // onEnableInternal has run without a matching onDisableInternal
};

// Helper base giving a component its clone().
template <class Derived, class Base = Component> class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class GameObject {
  public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    std::string tag;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Destroyed (pending removal at the end of the frame) or already gone.
    bool isDestroyed() const { return destroyed_; }
    // Unique for the life of the process; never reused, so stale handles are recognised.
    uint64_t id() const { return id_; }

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object and its descendants, depth first. Inactive ones only if asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (auto* t = getComponent<T>()) return t;
        for (GameObject* c : transform_.children_)
            if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->transform_.parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T> T* addComponent() { return static_cast<T*>(addComponent(std::make_unique<T>())); }
    Component* addComponent(std::unique_ptr<Component> c);
    // Component by registered type name (also matches base type names), or nullptr.
    Component* getComponentByType(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Component;
    void propagateActive(bool nowActive);

    Engine* engine_;
    Scene* scene_ = nullptr;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t id_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool persistent_ = false; // survives scene loads
    bool inWorld_ = false;    // created and announced to the engine (awake done when active)
};

// A weak handle to an object: becomes null once the object is destroyed (or its engine is).
// It is checked against the engine the object belongs to, whichever engine is stepping.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(GameObject* o);
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    GameObject* operator->() const { return get(); }

  private:
    GameObject* ptr_ = nullptr;
    Engine* engine_ = nullptr;
    uint64_t id_ = 0;
};

} // namespace lp
