#pragma once
// Copies a live entity's subtree (Instantiate of an entity): names, tags, layers, own active
// flags, local placement, and every registered component with its described fields. A Ref
// that points into the copied subtree (an entity, a transform or a component) is pointed at
// the matching copy; one that points outside keeps its target. Runtime state that is not a
// described field starts fresh, as in a scene load. Building runs no hooks.

#include "platform/content/TypeRegistry.h"

#include <functional>
#include <string>
#include <vector>

class World;

class SubtreeCopier : public CloneContext {
public:
    // `reportSkipped` hears of every component type that cannot be copied (never registered).
    SubtreeCopier(World& world, std::function<void(const std::string& typeName)> reportSkipped);

    // The copy's root: under `parent` at the source's local placement, or as a scene root at
    // the source's world placement. Null when the source is already destroyed.
    Entity* Copy(const Entity& source, Transform* parent);

    Object* Remap(Object* source) override;

private:
    World& world_;
    std::function<void(const std::string&)> reportSkipped_;
    struct Copied {
        const Object* source;
        Object* copy;
    };
    // Every source object of the subtree with its copy, sorted by source once all are made
    // (in the thread's kept lists, so a run of copies allocates no bookkeeping).
    std::vector<Copied>* copies_ = nullptr;
    struct Lists;
};
