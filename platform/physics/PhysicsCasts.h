#pragma once
// Ray casts, sphere casts and sphere overlaps for PhysicsWorld. Casts see the scene as it stands
// at the call: whatever moved since the last step is placed again first, unless no collider on
// the cast's layers is enabled on an active entity (then the cast misses at once, placing
// nothing). A ray walks the grid's cells nearest first and stops at the first hit before the far
// side of a cell; a long ray through a spread-out scene, or a sweep over many cells, tries every
// collider instead.

#include "core/Ray.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"

#include <array>
#include <cstdint>
#include <vector>

class Collider;
class PhysicsWorld;
struct Bounds;
struct LayerMask;

class PhysicsCasts {
public:
    explicit PhysicsCasts(PhysicsWorld& physics);
    PhysicsCasts(const PhysicsCasts&) = delete;
    PhysicsCasts& operator=(const PhysicsCasts&) = delete;

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask);
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                    int layerMask);
    void OverlapSphere(Vector3 center, float radius, int layerMask, std::vector<Collider*>& results);
    // Room for `onLayer[l]` colliders on each layer l.
    void Reserve(const std::array<size_t, PhysicsSettings::LAYER_COUNT>& onLayer);

private:
    // Whether an enabled collider on an active entity sits on one of the mask's layers.
    bool AnyCastable(int layerMask);
    // Brings proxiesOnLayer_ and mislabelledTags_ up to date with the colliders and their
    // entities' layers.
    void SortByLayer();
    // The grid tags a query on the mask's layers must look at (after SortByLayer), or
    // EVERY_ENTRY when a mislabelled collider carries no tag to find it by.
    uint32_t SearchTags(int layerMask) const;
    static constexpr uint32_t EVERY_ENTRY = ~0u;
    // Tests (by proxy index) the entries of one grid cell under `tags`.
    template <class Test> void VisitCell(int32_t x, int32_t y, int32_t z, uint32_t tags, Test&& test);
    bool Cast(Vector3 origin, Vector3 direction, float radius, float maxDistance, int layerMask,
              RaycastHit& hit);
    // Tests (by proxy index) what the grid holds around `box` under `tags`; everything when that
    // is many cells.
    template <class Test> void VisitBox(const Bounds& box, uint32_t tags, Test&& test);
    // True the first time a query meets proxy `index` if it is a placed, switched-on collider on
    // one of `mask`'s layers.
    bool TakeCandidate(uint32_t index, const LayerMask& mask);

    PhysicsWorld& physics_;
    // The proxies of the colliders on each layer (as their entities stand), so a query looks only
    // at the layers it asks for; rebuilt when a collider comes or goes or any layer changes.
    std::array<std::vector<uint32_t>, PhysicsSettings::LAYER_COUNT> proxiesOnLayer_;
    // The grid tags of colliders whose tag is not yet their layer's (the step retags a collider
    // only once it is switched on, and a new one starts out on layer 0's tag). Queries look at
    // those tags too, so a grid search on the mask's tags passes over only colliders on other
    // layers. Only a new collider or a layer change can mislabel one, and both make the sort
    // run again; the step's retagging in between only ever puts a tag right.
    uint32_t mislabelledTags_ = 0;
    bool mislabelledUntagged_ = false;
    uint64_t sortedColliderSet_ = 0;
    uint64_t sortedLayerChanges_ = ~0ull;
};
