#pragma once
// A node of the scene tree: name, tag, layer, its own active flag, a Transform and an ordered
// list of components. Entities are owned by their World; everything else holds Ref<Entity>.
// Active in the hierarchy = its own flag and all its ancestors' flags.

#include "core/Object.h"
#include "platform/Component.h"
#include "platform/ComponentCast.h"
#include "platform/Transform.h"

#include <memory>
#include <string>
#include <vector>

class World;

class Entity final : public Object {
public:
    Entity(World& world, std::string name);
    ~Entity() override;

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switching an entity on creates (OnCreate) the components of every entity that becomes
    // active in the hierarchy for the first time, in tree order, and queues their OnStart.
    void SetActive(bool active);
    // Marked for destruction (or already destroyed): look-ups skip it.
    bool destroyed() const { return destroyed_; }

    // Adds a component; when the entity is active in the hierarchy it is created at once.
    template <class T> T& AddComponent();
    Component& AddComponent(std::unique_ptr<Component> component);
    // The same for a component made by `type` (its registered type), so it is not looked up.
    Component& AddComponent(std::unique_ptr<Component> component, const TypeInfo& type);
    // Room for `count` components, for a builder that knows how many it adds.
    void ReserveComponents(size_t count) { components_.reserve(count); }

    template <class T> T* GetComponent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    // Self first, then descendants depth first; inactive entities only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same into `out` (cleared first), so a caller that asks every frame can reuse a buffer.
    template <class T> void GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const;
    // Self first, then the nearest ancestor that has one.
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class HookLists;
    friend class SceneTree;
    friend class World;
    friend class Transform;

    void OnHierarchyChanged();
    void AttachComponent(Component& c, const TypeInfo* type, uint8_t hookMask);

    template <class F> void ForEachInTree(bool includeInactive, F&& f) const;
    // Every entity of the subtree in tree order, destroyed or not (engine bookkeeping).
    template <class F> void WalkSubtree(F&& f) {
        f(*this);
        for (size_t i = 0; i < transform_.children_.size(); ++i) {
            transform_.children_[i]->entity().WalkSubtree(f);
        }
    }

    World* world_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool keepAcrossLoads_ = false;
    size_t storageIndex_ = 0;
    // Created components with a frame, after-frame or physics-step hook in this subtree (the
    // entity's own included), so rebuilding the hook lists skips subtrees that have none.
    uint32_t hookedInSubtree_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T& Entity::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    AttachComponent(ref, nullptr, Component::HookMaskOf<T>());
    AddComponent(std::move(owned));
    return ref;
}

template <class T> T* Entity::GetComponent() const {
    for (const auto& c : components_) {
        if (!c->destroyed_) {
            if (T* t = ComponentCast<T>(c.get())) {
                return t;
            }
        }
    }
    return nullptr;
}

template <class T> void Entity::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (!c->destroyed_) {
            if (T* t = ComponentCast<T>(c.get())) {
                out.push_back(t);
            }
        }
    }
}

template <class F> void Entity::ForEachInTree(bool includeInactive, F&& f) const {
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) {
        return;
    }
    if (!f(*this)) {
        return;
    }
    for (Transform* child : transform_.children()) {
        child->entity().ForEachInTree(includeInactive, f);
    }
}

template <class T> T* Entity::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachInTree(includeInactive, [&](const Entity& e) {
        if (found == nullptr) {
            found = e.GetComponent<T>();
        }
        return found == nullptr;
    });
    return found;
}

template <class T> std::vector<T*> Entity::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    GetComponentsInChildren(includeInactive, out);
    return out;
}

template <class T> void Entity::GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
    out.clear();
    ForEachInTree(includeInactive, [&](const Entity& e) {
        e.GetComponents<T>(out);
        return true;
    });
}

template <class T> T* Entity::GetComponentInParent() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
        if (T* found = t->entity().GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

inline Transform& Component::transform() const {
    return entity_->transform();
}
inline World& Component::world() const {
    return entity_->world();
}
inline const std::string& Component::name() const {
    return entity_->name();
}

template <class T> T* Component::GetComponent() const {
    return entity_->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return entity_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return entity_->GetComponentInParent<T>();
}
