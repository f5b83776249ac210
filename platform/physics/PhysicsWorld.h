#pragma once
// The physics of one World: it keeps every created collider and rigid body, moves dynamic
// bodies, finds trigger contacts and answers casts. Installed with the standard systems; the
// frame loop runs SimulatePhysics once per fixed step, after the components' OnPhysicsStep.
// Game code reaches it through the static helpers in Physics.h and LayerMask.h.
//
// A step: dynamic bodies move; colliders that moved are placed again in a sparse uniform grid;
// every collider that changed since the previous step (moved, switched, re-layered, given or
// robbed of a body) looks for partners in the cells it covers, while pairs of two unchanged
// colliders keep the previous step's answer; pairs that overlap now and did not in the
// previous step start contacts. A step looks only at the colliders something happened to: a
// transform carrying colliders queues itself when it moves (see Transform), switching a collider
// or its entity tells the physics, a collider added, or one whose nearest body may have changed
// (a body added or removed above it), is looked at; after an object is destroyed the step looks
// at the colliders that died or whose body did (a removed collider just leaves its pairs). What it
// cannot follow one by one (a shape, layer or settings change) makes the step look at every
// collider, as it also does every 1024 steps to gather the scene's bounds afresh. The
// trigger switch is read when a collider is looked at, so it is set before the collider first
// steps. A pair counts when both
// colliders are enabled on active entities, their layers meet, at least one is a trigger, at
// least one has a rigid body (on its entity or an ancestor) and the two do not share one.
// New contacts are delivered ordered by the trigger's tree position, then the other's (when
// both are triggers, the earlier one counts as the trigger), and each is checked again just
// before: if an earlier delivery switched off or deactivated either collider, it is skipped.
// A delivery calls OnTriggerContact(other) on every started, enabled component of the
// trigger's entity, of its rigid body's entity when that is an ancestor, then the same for the
// other side.
//
// Casts see the scene as it stands at the call: whatever moved since the last step is placed
// again first, unless no collider on the cast's layers is enabled on an active entity (then the
// cast misses at once, placing nothing). Memory is kept and reused, so once a scene has run a
// while its steps allocate nothing.

#include "core/Ray.h"
#include "platform/WorldSystem.h"
#include "platform/physics/BroadPhaseGrid.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/ContactFinder.h"
#include "platform/physics/PhysicsCasts.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"

#include <array>
#include <cstdint>
#include <vector>

class Collider;
class Entity;
struct LayerMask;
class Rigidbody;
class Transform;
class World;

class PhysicsWorld final : public WorldSystem {
public:
    // Reads <contentRoot>/physics.json; a broken file is reported on the error log and the
    // defaults are used. Installs the layer-name resolver of the World's content.
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& settings() const { return settings_; }
    void SetSettings(const PhysicsSettings& settings) {
        settings_ = settings;
        ++settingsRevision_;
    }

    void SimulatePhysics(World& world, float fixedDeltaTime) override;
    void EndOfFrame(World& world) override;
    // Every collider and body is about to leave, along with the whole tree they are on: they go
    // without being taken out of the grid, the lists and their transforms one by one.
    void WorldClosing(World& world) override;

    // Nearest hit along the ray within maxDistance on the layers of `layerMask`.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
        return casts_.Raycast(ray, hit, maxDistance, layerMask);
    }
    // Nearest hit of a sphere of `radius` swept from `origin` along `direction`.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                    int layerMask) {
        return casts_.SphereCast(origin, radius, direction, hit, maxDistance, layerMask);
    }
    // Every collider overlapping the sphere, in no particular order. Appends to `results`.
    void OverlapSphere(Vector3 center, float radius, int layerMask, std::vector<Collider*>& results) {
        casts_.OverlapSphere(center, radius, layerMask, results);
    }

    size_t colliderCount() const { return proxies_.size() - freeProxies_.size(); }

    // Room for every collider and rigid body in the World's tree now, switched on or not, so
    // their first switch-on, and the lists steps and casts keep per collider, allocate nothing.
    void ReserveForScene();

    // Called by the components themselves.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void ForgetContacts(Collider& collider);
    // The collider was switched on or off, or its entity was: the next step looks at it.
    void Touch(Collider& collider);
    void ShapeChanged(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    // The body's kinematic switch flipped.
    void KinematicSwitched(Rigidbody& body);

private:
    friend class ContactFinder;
    friend class PhysicsCasts;

    bool closing_ = false;

    static constexpr int64_t LISTED_CELLS = 8;
    struct Proxy {
        // Everything the per-step poll and a pair's first tests read, in the first cache line.
        Collider* collider = nullptr;
        uint32_t mark = 0;
        bool eligible = false;
        bool isTrigger = false;
        // Changed since the previous step in anything a pair depends on, so it looks for
        // partners again; pairs of two unchanged colliders keep the previous step's answer.
        bool changed = true;
        bool querier = false;
        bool placed = false;
        // Placed again since the last step (by the step itself or by a cast in between).
        bool moved = true;
        bool inGrid = false;
        bool oversized = false;
        int32_t layer = 0;
        uint32_t meetMask = 0;
        // Identity in overlap records; renewed when the collider forgets its contacts.
        uint32_t serial = 0;
        uint32_t steppedSerial = 0;
        // 1 << layer (0 for a layer out of range), as the grid holds it.
        uint32_t layerBit = 1;
        Rigidbody* body = nullptr;
        uint64_t version = 0;
        uint32_t shapeRevision = 0;
        uint64_t bodyVersion = 0;
        uint64_t bodyRevision = 0;
        // World::reparents() when the body was last looked for.
        uint64_t bodyReparents = 0;

        Bounds bounds;
        int32_t oversizedIndex = -1;
        CellRange cells;
        // The grid's lists of those cells, when there are at most LISTED_CELLS of them, so the
        // search for partners reads them without looking the cells up.
        uint32_t cellLists[LISTED_CELLS] = {};
        ColliderShape shape;
        // The world rotation and scale the shape was last turned with, its centre's offset from
        // the entity's position then, and its reach: while they stand, placing only adds the position.
        Quaternion turnedRotation;
        Vector3 turnedScale;
        Vector3 offset;
        Vector3 reach;
        // The next proxy of the same entity's colliders, or -1.
        int32_t nextOnEntity = -1;
        // Its transform may have moved since it was last placed.
        bool stale = true;
        // On the list of proxies the next step looks at.
        bool dirty = false;
        // The neighbours on the list of proxies whose nearest body is `body`, or -1.
        int32_t prevOfBody = -1;
        int32_t nextOfBody = -1;
    };
    void MoveBodies(float dt);
    // Puts the body's slot on the list of bodies the step visits.
    void ListDynamic(Rigidbody& body);
    // `version` is the body transform's version now.
    void WritePose(Rigidbody& body, uint64_t version);
    void RefreshColliders();

    void Place(uint32_t index);
    // Marks stale the colliders carried by the transforms that moved since the last call.
    void TakeMoves();
    void MarkStale(uint32_t index);
    void MarkDirty(uint32_t index);
    // Marks dirty the colliders on `t` and below it.
    void MarkCarriedDirty(const Transform& t);
    // The old list of a proxy index that was freed forgets it.
    void ForgetIndex(uint32_t index);
    void Retag(uint32_t index, uint32_t tag);
    void RemoveFromBroadPhase(uint32_t index);
    // Places the colliders on the layers of `layerMask` that moved since they were last placed.
    void SyncForQuery(int layerMask);
    void ResolveBody(Proxy& proxy);
    // Makes `body` the proxy's nearest body, moving the proxy between the bodies' lists.
    void SetBody(uint32_t index, Rigidbody* body);

    World& world_;
    PhysicsSettings settings_;
    BroadPhaseGrid grid_;

    std::vector<Proxy> proxies_;
    std::vector<uint32_t> freeProxies_;
    std::vector<uint32_t> oversized_;
    std::vector<uint32_t> queriers_;
    uint32_t nextSerial_ = 1;
    uint32_t queryMark_ = 0;
    Bounds worldBounds_;
    uint32_t refreshCount_ = 0;

    std::vector<Rigidbody*> bodies_;
    std::vector<uint32_t> freeBodies_;
    // The slots of the bodies the last step moved, in slot order: only they can be simulating
    // until the next step (a body registered since starts out not simulating).
    std::vector<uint32_t> simulated_;
    // The slots of the bodies that are not kinematic, or turned kinematic since the last step,
    // in slot order: the step visits only them.
    std::vector<uint32_t> dynamic_;
    uint64_t bodyRevision_ = 1;

    uint64_t settingsRevision_ = 1;
    uint64_t steppedSettings_ = 0;
    // Moves with every shape change.
    uint64_t structureRevision_ = 1;
    // Moves whenever a collider comes or goes (the casts' lists by layer follow it).
    uint64_t colliderSetRevision_ = 1;
    // Proxies whose transforms may have moved since they were placed (the switched-off ones wait
    // here until they are back on or a cast looks at their layer), and proxies the next step
    // looks at besides those; each at most once, by its flag.
    std::vector<uint32_t> stale_;
    std::vector<uint32_t> dirty_;
    std::vector<uint32_t> looked_;
    // The proxies a leaving body was the nearest body of.
    std::vector<uint32_t> unheld_;
    std::vector<Transform*> walk_;
    uint64_t steppedStructure_ = 0;
    uint64_t steppedLayers_ = ~0ull;
    uint64_t steppedDestroyed_ = ~0ull;
    // Counts marks on the two lists; the layers placed for casts since the count last moved.
    uint64_t staleMarks_ = 0;
    uint64_t syncedMarks_ = ~0ull;
    uint32_t syncedLayers_ = 0;

    // Declared last: they hold a reference to all of the above.
    ContactFinder contacts_{*this};
    PhysicsCasts casts_{*this};
};
