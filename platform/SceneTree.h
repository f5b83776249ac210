#pragma once
// A World's scene tree: the entities it owns, the roots in order, activation down the tree (with
// OnCreate on first activation and OnActivated / OnDeactivated after), creation of what was
// built, and destruction: marked at once, or after a delay of scaled game time, and deleted at
// the end of the frame after OnDestroy.

#include "core/Object.h"
#include "platform/FrameClock.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class Component;
class Entity;
class HookLists;
class RoutineScheduler;
class Transform;

class SceneTree {
public:
    SceneTree(HookLists& hooks, RoutineScheduler& routines);
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Entity& AddEntity(std::unique_ptr<Entity> entity, Transform* parent);
    const std::vector<Transform*>& roots() const { return roots_; }
    // Counts a component added to an entity of the tree, keeping room to destroy every one.
    void NoteComponentAdded();
    // How many entities the tree has room for.
    size_t entityRoom() const { return entities_.capacity(); }
    // Finds a root by name, then descends a slash-separated path ("Canvas/HUD").
    Entity* Find(std::string_view path) const;
    // Marks the root `entity` belongs to to survive scene loads.
    void KeepAcrossLoads(Entity& entity);

    std::vector<Transform*>& SiblingsOf(const Transform& t);
    // Take `t` out of its sibling list and put it in one, keeping the hooked counts up the chain;
    // whether the hook lists must be rebuilt is the caller's to say.
    void DetachFromParent(Transform& t);
    void AttachToParent(Transform& t, int index);
    void SetActiveInHierarchy(Entity& e, bool parentActive);
    // OnCreate for the not yet created components of `root`'s active subtree, in tree order,
    // their OnStart queued.
    void RunCreation(Entity& root);
    // Deletes a tree whose components were never created, at once and without hooks.
    void DiscardUnbuilt(Entity& root);

    // While building, adding components and activating entities runs no hooks.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild() { --buildDepth_; }
    bool building() const { return buildDepth_ > 0; }

    // `frame` is the current frame: a delay starts counting from the next one.
    void Destroy(Entity& entity, float delaySeconds, int frame);
    void Destroy(Component& component, float delaySeconds, int frame);
    void MarkEntityDestroyed(Entity& entity);
    void TickDelayedDestroys(const TimeState& time);
    // OnDestroy of everything marked, then its deletion, until nothing new is marked.
    void FlushDestroyed();

private:
    struct PendingDestroy {
        ObjectId target;
        Entity* entity;
        Component* component;
    };
    // A run of delayed destroys asked for in the same frame with the same delay: their clocks
    // would run down alike, so they share one (a wall's knocked-off cells go by the dozen).
    struct DelayGroup {
        float remaining;
        float delay;
        int requestedFrame;
        uint32_t count;
    };

    // Room in the lists of destruction and activation for `count` entities at once, so that
    // switching or destroying any part of the tree allocates nothing.
    void ReserveForEntities(size_t count);
    void MarkComponentDestroyed(Component& c);
    void DeleteEntity(Entity& e);

    HookLists& hooks_;
    RoutineScheduler& routines_;
    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<Transform*> roots_;
    std::vector<Entity*> activationChanged_;
    std::vector<std::pair<Entity*, bool>> activationStack_;
    int buildDepth_ = 0;

    void DestroyLater(PendingDestroy pending, float delaySeconds, int frame);

    // The delayed destroys in the order asked for, group after group.
    std::vector<PendingDestroy> delayedDestroys_;
    std::vector<DelayGroup> delayGroups_;
    std::vector<Entity*> destroyedEntities_;
    std::vector<Component*> destroyedComponents_;
    // Room kept for FlushDestroyed.
    std::vector<Entity*> spareEntities_;
    std::vector<Component*> spareComponents_;
    // Components on the tree's entities.
    size_t componentCount_ = 0;
    std::vector<Entity*> deleteOrder_;
};
