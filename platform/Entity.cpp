/*
 * Keeps an entity's components and active state in step with its World. Adding a component settles
 * its owner, type and hook mask, then takes ownership, updates the World's counts and, on an
 * active entity, runs creation at once. Switching and hierarchy changes both work out whether the
 * parent is active and hand the result to the World.
 */
#include "platform/Entity.h"

#include "platform/World.h"
#include "platform/content/TypeRegistry.h"

Entity::Entity(World& world, std::string name) : world_(&world), transform_(*this), name_(std::move(name)) {}

Entity::~Entity() = default;

void Entity::AttachComponent(Component& c, const TypeInfo* type, uint8_t hookMask) {
    c.entity_ = this;
    c.type_ = type != nullptr ? type : TypeRegistry::Instance().FindComponent(std::type_index(typeid(c)));
    c.hookMask_ = hookMask;
}

Component& Entity::AddComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.entity_ = this;
    // A type set beforehand by AttachComponent is kept along with its mask. A component whose
    // class is not registered keeps the mask it came with, ANY_HOOK by default.
    if (c.type_ == nullptr) {
        c.type_ = TypeRegistry::Instance().FindComponent(std::type_index(typeid(c)));
        if (c.type_ != nullptr) {
            c.hookMask_ = c.type_->hookMask;
        }
    }
    components_.push_back(std::move(component));
    // Counts by the final mask, so this has to follow the lookup above.
    world_->hooks_.CountPresent(c.hookMask_, 1);
    world_->tree_.NoteComponentAdded();
    world_->MarkTreeChanged();
    if (activeInHierarchy_) {
        world_->RunCreation(*this);
    }
    return c;
}

Component& Entity::AddComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
    AttachComponent(*component, &type, type.hookMask);
    return AddComponent(std::move(component));
}

void Entity::SetLayer(int layer) {
    if (layer != layer_) {
        layer_ = layer;
        world_->NoteLayerChange();
    }
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) {
        return;
    }
    activeSelf_ = active;
    Transform* parent = transform_.parent();
    // A root has no ancestor to hold it back, so it counts as having an active parent.
    bool parentActive = parent == nullptr || parent->entity().activeInHierarchy_;
    world_->SetActiveInHierarchy(*this, parentActive);
}

void Entity::OnHierarchyChanged() {
    Transform* parent = transform_.parent();
    bool parentActive = parent == nullptr || parent->entity().activeInHierarchy_;
    world_->SetActiveInHierarchy(*this, parentActive);
    // Only a move of something hooked reorders the hook lists, and only once it can run.
    if (hookedInSubtree_ != 0) {
        if (activeInHierarchy_) {
            world_->MarkTreeChanged();
        } else {
            world_->hooks_.MarkMovedAtRest();
        }
    }
}
