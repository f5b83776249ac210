/*
 * Answers ray casts, sphere casts and sphere overlaps from the proxies and grid that PhysicsWorld
 * keeps. A query first brings the per-layer lists up to date, then syncs the placement, raises
 * queryMark_ and gathers candidates from the oversized list and from grid cells or, for wide
 * searches, the whole proxy array. TakeCandidate drops repeats and colliders ruled out by the mask
 * or their state, so the gathering may be generous; the shape tests decide. queryMark_ is shared
 * with the contact search, so the two must not interleave.
 */
#include "platform/physics/PhysicsCasts.h"

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// A sphere cast or overlap whose box covers more cells than this tries every collider.
constexpr int64_t MAX_CELLS_PER_QUERY = 512;
constexpr float INF = std::numeric_limits<float>::infinity();

// The grid tag a collider on `layer` carries once the step has seen it there.
uint32_t LayerTag(int layer) {
    return layer >= 0 && layer < PhysicsSettings::LAYER_COUNT ? 1u << layer : 0u;
}

// The part [t0, t1] of a ray (unit direction) inside a box, clipped to [0, maxDistance].
bool ClipToBounds(Vector3 o, Vector3 d, const Bounds& b, float maxDistance, float& t0, float& t1) {
    t0 = 0.0f;
    t1 = maxDistance;
    for (int k = 0; k < 3; ++k) {
        // Parallel to this pair of faces, where the division below would blow up: the ray lies
        // between them for its whole length or not at all.
        if (std::fabs(d[k]) < 1e-12f) {
            if (o[k] < b.min[k] || o[k] > b.max[k]) {
                return false;
            }
            continue;
        }
        // Distances at which the ray meets the two faces. From 10 along -1 with faces at 2 and 5
        // they are 8 and 5, swapped to enter at 5 and leave at 8.
        float inv = 1.0f / d[k];
        float a = (b.min[k] - o[k]) * inv;
        float c = (b.max[k] - o[k]) * inv;
        if (a > c) {
            std::swap(a, c);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

} // namespace

PhysicsCasts::PhysicsCasts(PhysicsWorld& physics) : physics_(physics) {}

uint32_t PhysicsCasts::SearchTags(int layerMask) const {
    // The grid may still file a collider under its old tag after a layer change, so those tags are
    // searched too: moved from layer 3 to 5, it is found for mask 32 by tags 32 | 8 = 40. One
    // filed with no tag matches no bit, which calls for every entry.
    return mislabelledUntagged_ ? EVERY_ENTRY : static_cast<uint32_t>(layerMask) | mislabelledTags_;
}

template <class Test>
void PhysicsCasts::VisitCell(int32_t x, int32_t y, int32_t z, uint32_t tags, Test&& test) {
    if (tags != EVERY_ENTRY) {
        physics_.grid_.ForEachTaggedInCell(x, y, z, tags, [&](const GridEntry& e) { test(e.item); });
    } else if (const std::vector<GridEntry>* items = physics_.grid_.Cell(x, y, z)) {
        for (const GridEntry& e : *items) {
            test(e.item);
        }
    }
}

template <class Test> void PhysicsCasts::VisitBox(const Bounds& box, uint32_t tags, Test&& test) {
    CellRange cells = physics_.grid_.RangeOf(box);
    if (cells.count() <= MAX_CELLS_PER_QUERY) {
        auto visit = [&](const GridEntry& e) { test(e.item); };
        if (tags != EVERY_ENTRY) {
            physics_.grid_.ForEachTaggedIn(cells, tags, visit);
        } else {
            physics_.grid_.ForEachIn(cells, visit);
        }
        return;
    }
    for (uint32_t j = 0; j < physics_.proxies_.size(); ++j) {
        test(j);
    }
}

bool PhysicsCasts::TakeCandidate(uint32_t index, const LayerMask& mask) {
    PhysicsWorld::Proxy& p = physics_.proxies_[index];
    if (p.mark == physics_.queryMark_) {
        return false;
    }
    p.mark = physics_.queryMark_;
    // The layer is read from the entity, not from layerBit, because the tags searched can bring in
    // colliders that have since changed layer.
    return p.collider != nullptr && p.placed && mask.Contains(p.collider->entity().layer()) &&
           p.collider->isActiveAndEnabled();
}

bool PhysicsCasts::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return Cast(ray.origin, ray.direction.normalized(), 0.0f, maxDistance, layerMask, hit);
}

bool PhysicsCasts::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                              float maxDistance, int layerMask) {
    // A negative radius becomes 0, which Cast treats as a plain ray.
    return Cast(origin, direction.normalized(), std::max(0.0f, radius), maxDistance, layerMask, hit);
}

void PhysicsCasts::SortByLayer() {
    if (sortedColliderSet_ == physics_.colliderSetRevision_ &&
        sortedLayerChanges_ == physics_.world_.layerChanges()) {
        return;
    }
    for (std::vector<uint32_t>& list : proxiesOnLayer_) {
        list.clear();
    }
    mislabelledTags_ = 0;
    mislabelledUntagged_ = false;
    for (uint32_t i = 0; i < physics_.proxies_.size(); ++i) {
        const PhysicsWorld::Proxy& p = physics_.proxies_[i];
        if (p.collider == nullptr) {
            continue;
        }
        const int layer = p.collider->entity().layer();
        if (layer >= 0 && layer < PhysicsSettings::LAYER_COUNT) {
            proxiesOnLayer_[static_cast<size_t>(layer)].push_back(i);
        }
        if (p.layerBit != LayerTag(layer)) {
            mislabelledTags_ |= p.layerBit;
            mislabelledUntagged_ = mislabelledUntagged_ || p.layerBit == 0;
        }
    }
    sortedColliderSet_ = physics_.colliderSetRevision_;
    sortedLayerChanges_ = physics_.world_.layerChanges();
}

void PhysicsCasts::Reserve(const std::array<size_t, PhysicsSettings::LAYER_COUNT>& onLayer) {
    for (size_t layer = 0; layer < onLayer.size(); ++layer) {
        proxiesOnLayer_[layer].reserve(onLayer[layer]);
    }
}

bool PhysicsCasts::AnyCastable(int layerMask) {
    SortByLayer();
    static_assert(PhysicsSettings::LAYER_COUNT == 32, "a mask's bits are its layers");
    // The mask's layers in order, lowest first, without visiting the others.
    for (uint32_t bits = static_cast<uint32_t>(layerMask); bits != 0; bits &= bits - 1) {
        // Clearing the lowest set bit each round makes mask 40 give layer 3, then layer 5.
        const int layer = std::countr_zero(bits);
        for (uint32_t i : proxiesOnLayer_[static_cast<size_t>(layer)]) {
            // No null check: the lists leave out empty slots, which holds as long as
            // colliderSetRevision_ changes whenever a slot is filled or emptied.
            if (physics_.proxies_[i].collider->isActiveAndEnabled()) {
                return true;
            }
        }
    }
    return false;
}

bool PhysicsCasts::Cast(Vector3 origin, Vector3 direction, float radius, float maxDistance, int layerMask,
                        RaycastHit& hit) {
    hit = RaycastHit{};
    // The distance test is written as a negation so that NaN is refused along with negative
    // values.
    if (direction == Vector3::zero || !(maxDistance >= 0.0f) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
        return false;
    }
    if (!AnyCastable(layerMask)) {
        // Nothing on those layers could be hit, wherever it stands: bringing the placement up to
        // date would be wasted work (the step does it anyway).
        return false;
    }
    physics_.SyncForQuery(layerMask);
    ++physics_.queryMark_;
    LayerMask mask(layerMask);
    const uint32_t tags = SearchTags(layerMask);
    float best = INF;
    uint32_t bestIndex = 0;
    CastResult bestResult;
    auto test = [&](uint32_t j) {
        if (!TakeCandidate(j, mask)) {
            return;
        }
        const PhysicsWorld::Proxy& p = physics_.proxies_[j];
        float t0;
        float t1;
        // Clipping to the best hit so far skips boxes that begin beyond it. Growing the box by the
        // radius lets the sphere's centre be treated as a ray.
        if (!ClipToBounds(origin, direction, p.bounds.Expanded(radius), std::min(maxDistance, best), t0,
                          t1)) {
            return;
        }
        CastResult r;
        bool touched = radius > 0.0f ? p.shape.SphereCast(origin, radius, direction, maxDistance, r)
                                     : p.shape.Raycast(origin, direction, maxDistance, r);
        // Among the candidates tried, equal distances go to the lower slot, so the visiting order
        // does not pick the winner.
        if (touched && (r.distance < best || (r.distance == best && j < bestIndex))) {
            best = r.distance;
            bestIndex = j;
            bestResult = r;
        }
    };

    for (size_t k = 0; k < physics_.oversized_.size(); ++k) {
        test(physics_.oversized_[k]);
    }
    float t0;
    float t1;
    // The world bounds cut even an infinite ray down to a finite stretch to search.
    if (ClipToBounds(origin, direction, physics_.worldBounds_.Expanded(radius), maxDistance, t0, t1)) {
        float cs = physics_.grid_.cellSize();
        // Roughly the cell borders crossed, summed over the axes: 20 units along (0.6, 0.8, 0)
        // with cells of 4 give 20 * 1.4 / 4 = 7.
        float span =
            (t1 - t0) * (std::fabs(direction.x) + std::fabs(direction.y) + std::fabs(direction.z)) / cs;
        // Negated so that a NaN span also takes this branch and is not cast to an integer below.
        if (!(span <= static_cast<float>(MAX_CELLS_PER_QUERY))) {
            // A very long ray through a spread-out scene: trying everything is cheaper.
            for (uint32_t j = 0; j < physics_.proxies_.size(); ++j) {
                test(j);
            }
        } else if (radius == 0.0f) {
            // Walk the cells along the ray, nearest first, and stop once a hit lies before the
            // far side of the current cell.
            Vector3 start = origin + direction * t0;
            int32_t cell[3];
            int32_t step[3];
            // tMax is the distance along the ray to the next border on each axis, tDelta the
            // distance between borders. With t0 = 0, cells of 4 and start 5, going up meets 8 at
            // tMax 3 and going down meets 4 at tMax 1.
            float tMax[3];
            float tDelta[3];
            for (int k = 0; k < 3; ++k) {
                cell[k] = physics_.grid_.CellOf(start[k]);
                if (direction[k] > 0.0f) {
                    step[k] = 1;
                    tMax[k] = t0 + ((static_cast<float>(cell[k]) + 1.0f) * cs - start[k]) / direction[k];
                    tDelta[k] = cs / direction[k];
                } else if (direction[k] < 0.0f) {
                    step[k] = -1;
                    tMax[k] = t0 + (static_cast<float>(cell[k]) * cs - start[k]) / direction[k];
                    tDelta[k] = -cs / direction[k];
                } else {
                    step[k] = 0;
                    tMax[k] = INF;
                    tDelta[k] = INF;
                }
            }
            // A cap with a little slack, so rounding in tMax cannot keep the walk going.
            int64_t guard = static_cast<int64_t>(span) + 8;
            for (; guard > 0; --guard) {
                VisitCell(cell[0], cell[1], cell[2], tags, test);
                int k = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
                float exit = tMax[k];
                // A hit past the exit is not final: its collider reaches into this cell, but a
                // nearer one may be filed only in the next.
                if (best <= exit || exit > t1) {
                    break;
                }
                cell[k] += step[k];
                tMax[k] += tDelta[k];
            }
        } else {
            Vector3 a = origin + direction * t0;
            Vector3 b = origin + direction * t1;
            // One box around the whole sweep; for a slanted path it takes in cells far from the
            // sphere, whose colliders the clip in test weeds out.
            Bounds sweep = Bounds{Vector3::Min(a, b), Vector3::Max(a, b)}.Expanded(radius);
            VisitBox(sweep, tags, test);
        }
    }

    if (best == INF) {
        return false;
    }
    Collider* c = physics_.proxies_[bestIndex].collider;
    hit.point = bestResult.point;
    hit.normal = bestResult.normal;
    hit.distance = bestResult.distance;
    hit.collider = Ref<Collider>(c);
    hit.entity = Ref<Entity>(c->entity());
    return true;
}

void PhysicsCasts::OverlapSphere(Vector3 center, float radius, int layerMask,
                                 std::vector<Collider*>& results) {
    // Needed before SearchTags, which reads the mislabelled tags gathered here; Cast gets this
    // through AnyCastable.
    SortByLayer();
    physics_.SyncForQuery(layerMask);
    ++physics_.queryMark_;
    LayerMask mask(layerMask);
    ColliderShape sphere = ColliderShape::Sphere(center, radius);
    Bounds box = sphere.bounds();
    auto test = [&](uint32_t j) {
        if (!TakeCandidate(j, mask)) {
            return;
        }
        const PhysicsWorld::Proxy& p = physics_.proxies_[j];
        if (box.Intersects(p.bounds) && ColliderShape::Overlap(sphere, p.shape)) {
            // Appended in visiting order, with anything already in results left in place.
            results.push_back(p.collider);
        }
    };
    for (size_t k = 0; k < physics_.oversized_.size(); ++k) {
        test(physics_.oversized_[k]);
    }
    VisitBox(box, SearchTags(layerMask), test);
}
