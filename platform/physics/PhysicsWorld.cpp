#include "platform/physics/PhysicsWorld.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

// Puts `value` in a freed slot of `slots` if there is one, else at the end; returns its index.
template <class T> uint32_t TakeSlot(std::vector<T>& slots, std::vector<uint32_t>& freeSlots, T value) {
    if (freeSlots.empty()) {
        slots.push_back(std::move(value));
        // Room for every slot to be free at once, so giving one back never allocates.
        if (freeSlots.capacity() < slots.size()) {
            freeSlots.reserve(slots.capacity());
        }
        return static_cast<uint32_t>(slots.size() - 1);
    }
    const uint32_t index = freeSlots.back();
    freeSlots.pop_back();
    slots[index] = std::move(value);
    return index;
}

// The bit of `layer` in a layer mask; none for a layer outside the mask's range.
uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < PhysicsSettings::LAYER_COUNT ? 1u << layer : 0u;
}

// Cells a bit larger than the craft and a wall segment: most colliders touch one to four.
constexpr float GRID_CELL_SIZE = 4.0f;
// Colliders spanning more cells than this (a long road or a huge trigger) are kept apart and
// tried against everything, rather than filling hundreds of cells.
constexpr int64_t MAX_CELLS_PER_COLLIDER = 64;
constexpr float INF = std::numeric_limits<float>::infinity();

const Bounds EMPTY_BOUNDS{{INF, INF, INF}, {-INF, -INF, -INF}};

// Equal bit for bit (unlike ==, which takes -0 for 0 and no NaN for itself).
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace

namespace {

// Puts a proxy on one of the step's lists, once, by its flag.
inline void Enlist(bool& flag, std::vector<uint32_t>& list, uint32_t index) {
    if (!flag) {
        flag = true;
        list.push_back(index);
    }
}

} // namespace

// Called for every collider placed or looked at in a step: inline here, where every call is.
inline void PhysicsWorld::MarkStale(uint32_t index) {
    ++staleMarks_;
    Enlist(proxies_[index].stale, stale_, index);
}

inline void PhysicsWorld::MarkDirty(uint32_t index) {
    ++staleMarks_;
    Enlist(proxies_[index].dirty, dirty_, index);
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), grid_(GRID_CELL_SIZE), worldBounds_(EMPTY_BOUNDS) {
    const std::filesystem::path& root = world.options().contentRoot;
    if (!root.empty()) {
        std::vector<std::string> errors;
        if (!PhysicsSettings::Load(root / "physics.json", settings_, errors)) {
            for (const std::string& e : errors) {
                Log::Error(e);
            }
            Log::Error("physics: using the default layers and matrix");
        }
    }
    world.content().SetLayerResolver([this](std::string_view name) { return settings_.LayerIndex(name); });
    proxies_.reserve(512);
    queriers_.reserve(128);
    bodies_.reserve(128);
    simulated_.reserve(128);
    dynamic_.reserve(128);
}

PhysicsWorld::~PhysicsWorld() {
    world_.content().SetLayerResolver(nullptr);
    for (Proxy& p : proxies_) {
        if (p.collider != nullptr) {
            // The transforms stop queueing themselves for a physics that is gone.
            for (Transform* t = &p.collider->transform(); t != nullptr; t = t->parent_) {
                t->collidersInSubtree_ = 0;
                t->firstCollider_ = -1;
            }
            p.collider->physics_ = nullptr;
            p.collider->proxy_ = -1;
        }
    }
    for (Rigidbody* b : bodies_) {
        if (b != nullptr) {
            b->physics_ = nullptr;
            b->slot_ = -1;
        }
    }
}

void PhysicsWorld::Register(Collider& collider) {
    if (collider.physics_ != nullptr) {
        return;
    }
    const uint32_t index = TakeSlot(proxies_, freeProxies_, Proxy{});
    Proxy& p = proxies_[index];
    p.collider = &collider;
    p.serial = nextSerial_++;
    collider.physics_ = this;
    collider.proxy_ = static_cast<int32_t>(index);
    Transform& t = collider.transform();
    p.nextOnEntity = t.firstCollider_;
    t.firstCollider_ = static_cast<int32_t>(index);
    for (Transform* a = &t; a != nullptr; a = a->parent_) {
        ++a->collidersInSubtree_;
    }
    p.stale = false;
    MarkStale(index);
    ++colliderSetRevision_;
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.physics_ != this || collider.proxy_ < 0) {
        return;
    }
    uint32_t index = static_cast<uint32_t>(collider.proxy_);
    if (closing_) {
        // What is left behind (grid entries, list entries, links of transforms that go too)
        // names a slot that stays empty and is never given out again: a query skips it.
        proxies_[index] = Proxy{};
        proxies_[index].stale = false;
        collider.physics_ = nullptr;
        collider.proxy_ = -1;
        ++colliderSetRevision_;
        return;
    }
    RemoveFromBroadPhase(index);
    Transform& t = collider.transform();
    for (int32_t* link = &t.firstCollider_; *link >= 0;
         link = &proxies_[static_cast<size_t>(*link)].nextOnEntity) {
        if (*link == static_cast<int32_t>(index)) {
            *link = proxies_[index].nextOnEntity;
            break;
        }
    }
    for (Transform* a = &t; a != nullptr; a = a->parent_) {
        --a->collidersInSubtree_;
    }
    ForgetIndex(index);
    SetBody(index, nullptr);
    proxies_[index] = Proxy{};
    freeProxies_.push_back(index);
    collider.physics_ = nullptr;
    collider.proxy_ = -1;
    ++colliderSetRevision_;
}

void PhysicsWorld::WorldClosing(World&) {
    closing_ = true;
}

void PhysicsWorld::ForgetContacts(Collider& collider) {
    if (collider.physics_ == this && collider.proxy_ >= 0) {
        proxies_[static_cast<size_t>(collider.proxy_)].serial = nextSerial_++;
        MarkDirty(static_cast<uint32_t>(collider.proxy_));
    }
}

void PhysicsWorld::ShapeChanged(Collider& collider) {
    ++structureRevision_;
    if (collider.physics_ == this && collider.proxy_ >= 0) {
        MarkStale(static_cast<uint32_t>(collider.proxy_));
    }
}

void PhysicsWorld::Touch(Collider& collider) {
    if (collider.physics_ == this && collider.proxy_ >= 0) {
        MarkDirty(static_cast<uint32_t>(collider.proxy_));
    }
}

void PhysicsWorld::ForgetIndex(uint32_t index) {
    if (proxies_[index].stale) {
        std::erase(stale_, index);
    }
    if (proxies_[index].dirty) {
        std::erase(dirty_, index);
    }
}

void PhysicsWorld::ReserveForScene() {
    std::array<size_t, PhysicsSettings::LAYER_COUNT> onLayer{};
    size_t colliders = 0;
    size_t bodies = 0;
    std::vector<Collider*> found;
    std::vector<Rigidbody*> foundBodies;
    // How many colliders each grid cell holds with everything where it stands now, switched on
    // or not: a wall's cells, say, all join one grid cell when the wall is first hit.
    std::unordered_map<uint64_t, size_t> perCell;
    size_t crowded = 0;
    for (Transform* root : world_.roots()) {
        root->entity().GetComponentsInChildren<Collider>(true, found);
        for (const Collider* c : found) {
            const int layer = c->entity().layer();
            if (layer >= 0 && layer < PhysicsSettings::LAYER_COUNT) {
                ++onLayer[static_cast<size_t>(layer)];
            }
            const CellRange cells = grid_.RangeOf(c->bounds());
            if (cells.count() > MAX_CELLS_PER_COLLIDER) {
                continue;
            }
            for (int32_t z = cells.lo[2]; z <= cells.hi[2]; ++z) {
                for (int32_t y = cells.lo[1]; y <= cells.hi[1]; ++y) {
                    for (int32_t x = cells.lo[0]; x <= cells.hi[0]; ++x) {
                        crowded = std::max(crowded, ++perCell[BroadPhaseGrid::Key(x, y, z)]);
                    }
                }
            }
        }
        colliders += found.size();
        root->entity().GetComponentsInChildren<Rigidbody>(true, foundBodies);
        bodies += foundBodies.size();
    }
    colliders = std::max(colliders, proxies_.capacity());
    bodies = std::max(bodies, bodies_.capacity());
    for (std::vector<uint32_t>* list : {&freeProxies_, &queriers_, &stale_, &dirty_, &looked_, &unheld_}) {
        list->reserve(colliders);
    }
    proxies_.reserve(colliders);
    walk_.reserve(world_.entityRoom());
    grid_.Reserve(perCell.size(), crowded);
    bodies_.reserve(bodies);
    freeBodies_.reserve(bodies);
    simulated_.reserve(bodies);
    dynamic_.reserve(bodies);
    casts_.Reserve(onLayer);
}

void PhysicsWorld::Register(Rigidbody& body) {
    if (body.physics_ != nullptr) {
        return;
    }
    const int32_t slot = static_cast<int32_t>(TakeSlot(bodies_, freeBodies_, &body));
    body.physics_ = this;
    body.slot_ = slot;
    body.simulating_ = false;
    body.listed_ = false;
    body.firstHeld_ = -1;
    if (!body.isKinematic) {
        ListDynamic(body);
    }
    // The entity's first body is the one its colliders (and those below) belong to.
    Transform& carrier = body.entity().transform();
    if (carrier.body_ == nullptr) {
        carrier.body_ = &body;
        // Only the colliders from here down can have it for their nearest body now.
        MarkCarriedDirty(carrier);
    }
    ++bodyRevision_;
}

void PhysicsWorld::ListDynamic(Rigidbody& body) {
    const uint32_t slot = static_cast<uint32_t>(body.slot_);
    dynamic_.insert(std::lower_bound(dynamic_.begin(), dynamic_.end(), slot), slot);
    body.listed_ = true;
}

void PhysicsWorld::KinematicSwitched(Rigidbody& body) {
    // A body turned kinematic stays listed until the step finds it so and stops simulating it.
    if (body.physics_ == this && body.slot_ >= 0 && !body.isKinematic && !body.listed_) {
        ListDynamic(body);
    }
}

void PhysicsWorld::MarkCarriedDirty(const Transform& t) {
    uint32_t below = t.collidersInSubtree_;
    for (int32_t i = t.firstCollider_; i >= 0; i = proxies_[static_cast<size_t>(i)].nextOnEntity) {
        MarkDirty(static_cast<uint32_t>(i));
        --below;
    }
    for (size_t k = 0; below != 0 && k < t.children_.size(); ++k) {
        const Transform& child = *t.children_[k];
        if (child.collidersInSubtree_ != 0) {
            below -= child.collidersInSubtree_;
            MarkCarriedDirty(child);
        }
    }
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    if (body.physics_ != this || body.slot_ < 0) {
        return;
    }
    bodies_[static_cast<size_t>(body.slot_)] = nullptr;
    body.physics_ = nullptr;
    if (closing_) {
        // Its colliders, on its own subtree, leave before it is deleted; until then they still
        // point at it, marked destroyed, as do the transforms that carry it.
        body.slot_ = -1;
        ++bodyRevision_;
        return;
    }
    if (body.listed_) {
        dynamic_.erase(std::find(dynamic_.begin(), dynamic_.end(), static_cast<uint32_t>(body.slot_)));
        body.listed_ = false;
    }
    freeBodies_.push_back(static_cast<uint32_t>(body.slot_));
    body.slot_ = -1;
    Transform& carrier = body.entity().transform();
    if (carrier.body_ == &body) {
        carrier.body_ = nullptr;
        // A second body on the same entity takes over.
        for (Rigidbody* other : bodies_) {
            if (other != nullptr && &other->entity() == &body.entity()) {
                carrier.body_ = other;
                break;
            }
        }
    }
    // The colliders it was the nearest body of look for theirs again, in slot order (as a walk
    // over every collider would meet them).
    unheld_.clear();
    for (int32_t i = body.firstHeld_; i >= 0; i = proxies_[static_cast<size_t>(i)].nextOfBody) {
        unheld_.push_back(static_cast<uint32_t>(i));
    }
    std::sort(unheld_.begin(), unheld_.end());
    for (uint32_t i : unheld_) {
        Proxy& p = proxies_[i];
        p.body = nullptr;
        p.prevOfBody = -1;
        p.nextOfBody = -1;
        MarkDirty(i);
    }
    body.firstHeld_ = -1;
    ++bodyRevision_;
}

void PhysicsWorld::RemoveFromBroadPhase(uint32_t index) {
    Proxy& p = proxies_[index];
    if (p.oversized) {
        uint32_t last = oversized_.back();
        oversized_[static_cast<size_t>(p.oversizedIndex)] = last;
        proxies_[last].oversizedIndex = p.oversizedIndex;
        oversized_.pop_back();
        p.oversized = false;
        p.oversizedIndex = -1;
    } else if (p.inGrid) {
        grid_.Remove(index, p.cells, p.cellLists, LISTED_CELLS);
    }
    p.inGrid = false;
}

void PhysicsWorld::Place(uint32_t index) {
    Proxy& p = proxies_[index];
    const Collider& c = *p.collider;
    // One walk up the parents brings the world pose up to date and tells whether it moved.
    const Transform& t = c.entity().transform();
    const uint64_t version = t.UpdateWorld();
    if (p.placed && version == p.version && c.shapeRevision_ == p.shapeRevision) {
        return;
    }
    p.moved = true;
    MarkDirty(index);
    // Most colliders that move (bullets, falling cells) neither turn nor scale: bit for bit the
    // same rotation and scale give the same turned shape.
    if (!p.placed || c.shapeRevision_ != p.shapeRevision || !SameBits(t.worldRotation_, p.turnedRotation) ||
        !SameBits(t.worldScale_, p.turnedScale)) {
        p.shape = c.TurnedShape(t.worldRotation_, t.worldScale_);
        p.offset = p.shape.center;
        p.reach = p.shape.reach();
        p.turnedRotation = t.worldRotation_;
        p.turnedScale = t.worldScale_;
    }
    p.shape.center = t.worldPosition_ + p.offset;
    p.bounds = {p.shape.center - p.reach, p.shape.center + p.reach};
    p.version = version;
    p.shapeRevision = c.shapeRevision_;
    p.placed = true;
    worldBounds_.Encapsulate(p.bounds);
    const CellRange cells = grid_.RangeOf(p.bounds);
    // Mostly still in the same cells (a range in the grid is never a huge one).
    if (p.inGrid && !p.oversized && cells == p.cells) {
        return;
    }
    const bool huge = cells.count() > MAX_CELLS_PER_COLLIDER;
    if (huge && p.oversized) {
        return;
    }
    RemoveFromBroadPhase(index);
    if (huge) {
        p.oversized = true;
        p.oversizedIndex = static_cast<int32_t>(oversized_.size());
        oversized_.push_back(index);
    } else {
        grid_.Insert(index, p.layerBit, cells, p.cellLists, LISTED_CELLS);
        p.cells = cells;
    }
    p.inGrid = true;
}

void PhysicsWorld::Retag(uint32_t index, uint32_t tag) {
    Proxy& p = proxies_[index];
    if (p.layerBit == tag) {
        return;
    }
    p.layerBit = tag;
    if (p.inGrid && !p.oversized) {
        grid_.Remove(index, p.cells, p.cellLists, LISTED_CELLS);
        grid_.Insert(index, tag, p.cells, p.cellLists, LISTED_CELLS);
    }
}

void PhysicsWorld::TakeMoves() {
    // A transform leaves the queue when it is deleted, so every one on it is still there.
    const std::span<Transform* const> moved = world_.movedColliderCarriers();
    // Down each moved transform's subtree, only where colliders are, and once: a craft, its body
    // and its models all move in one frame, and the first walk found everything below them.
    const uint64_t round = world_.colliderMoveRound();
    for (Transform* top : moved) {
        if (top->walkedRound_ == round) {
            continue;
        }
        // The moved transform itself first, off the list: most carry their only collider.
        for (Transform* t = top;; t = walk_.back(), walk_.pop_back()) {
            t->walkedRound_ = round;
            // The count of colliders below tells when the children holding them are all found, so
            // a model's many bare parts are passed over unread.
            uint32_t below = t->collidersInSubtree_;
            for (int32_t i = t->firstCollider_; i >= 0; i = proxies_[static_cast<size_t>(i)].nextOnEntity) {
                MarkStale(static_cast<uint32_t>(i));
                --below;
            }
            for (size_t k = 0; below != 0 && k < t->children_.size(); ++k) {
                Transform* child = t->children_[k];
                if (child->collidersInSubtree_ != 0) {
                    below -= child->collidersInSubtree_;
                    if (child->walkedRound_ != round) {
                        walk_.push_back(child);
                    }
                }
            }
            if (walk_.empty()) {
                break;
            }
        }
    }
    world_.TakeMovedColliderCarriers();
}

void PhysicsWorld::SyncForQuery(int layerMask) {
    TakeMoves();
    // Casts between two steps mostly find nothing new since the last one.
    if (staleMarks_ != syncedMarks_) {
        syncedMarks_ = staleMarks_;
        syncedLayers_ = 0;
    }
    if ((static_cast<uint32_t>(layerMask) & ~syncedLayers_) == 0) {
        return;
    }
    syncedLayers_ |= static_cast<uint32_t>(layerMask);
    // Only the layers the query looks at need to be where their transforms are now. Colliders
    // the last step found switched off cannot be hit: they wait until they are switched on
    // again, which puts them on the dirty list.
    const LayerMask mask(layerMask);
    auto place = [&](uint32_t i) {
        Proxy& p = proxies_[i];
        if (p.stale && p.collider->IsAlive() && mask.Contains(p.collider->entity().layer())) {
            Place(i);
            p.stale = false;
        }
    };
    for (size_t k = 0; k < stale_.size(); ++k) {
        place(stale_[k]);
    }
    for (size_t k = 0; k < dirty_.size(); ++k) {
        place(dirty_[k]);
    }
    std::erase_if(stale_, [this](uint32_t i) { return !proxies_[i].stale; });
    // Placing marked what it moved for the next step; that brings nothing new to place.
    syncedMarks_ = staleMarks_;
}

void PhysicsWorld::ResolveBody(Proxy& p) {
    if (p.bodyRevision == bodyRevision_ && p.body != nullptr && p.body->IsAlive() &&
        &p.body->entity() == &p.collider->entity()) {
        return; // a body on the collider's own entity stays the nearest whatever moves
    }
    if (p.bodyRevision == bodyRevision_ && p.bodyVersion == p.version &&
        (p.body == nullptr || p.body->IsAlive())) {
        return; // not moved, so not reparented either
    }
    if (p.bodyRevision == bodyRevision_ && p.bodyReparents == world_.reparents() &&
        (p.body == nullptr || p.body->IsAlive())) {
        return; // nothing anywhere was reparented, so the chain up to the body still stands
    }
    Rigidbody* nearest = nullptr;
    for (const Transform* t = &p.collider->transform(); t != nullptr; t = t->parent()) {
        if (t->body_ != nullptr && t->body_->IsAlive()) {
            nearest = t->body_;
            break;
        }
    }
    SetBody(static_cast<uint32_t>(&p - proxies_.data()), nearest);
    p.bodyRevision = bodyRevision_;
    p.bodyVersion = p.version;
    p.bodyReparents = world_.reparents();
}

void PhysicsWorld::SetBody(uint32_t index, Rigidbody* body) {
    Proxy& p = proxies_[index];
    if (p.body == body) {
        return;
    }
    if (p.body != nullptr) {
        if (p.prevOfBody >= 0) {
            proxies_[static_cast<size_t>(p.prevOfBody)].nextOfBody = p.nextOfBody;
        } else {
            p.body->firstHeld_ = p.nextOfBody;
        }
        if (p.nextOfBody >= 0) {
            proxies_[static_cast<size_t>(p.nextOfBody)].prevOfBody = p.prevOfBody;
        }
    }
    p.body = body;
    p.prevOfBody = -1;
    p.nextOfBody = -1;
    if (body != nullptr) {
        p.nextOfBody = body->firstHeld_;
        if (body->firstHeld_ >= 0) {
            proxies_[static_cast<size_t>(body->firstHeld_)].prevOfBody = static_cast<int32_t>(index);
        }
        body->firstHeld_ = static_cast<int32_t>(index);
    }
}

void PhysicsWorld::SimulatePhysics(World&, float fixedDeltaTime) {
    MoveBodies(fixedDeltaTime);
    RefreshColliders();
    contacts_.Step();
}

// Inline in the step's body loop, where nearly every call is.
inline void PhysicsWorld::WritePose(Rigidbody& b, uint64_t version) {
    Transform& t = b.entity().transform();
    // Bodies do not spin, so the rotation usually stands; writing it would only renormalise.
    // Untouched since the last write, the transform still holds the rotation written then.
    if (version != b.writtenVersion_ && t.rotation() != b.rotation_) {
        t.SetRotation(b.rotation_);
    }
    t.SetPosition(b.position_);
    b.writtenLocalPosition_ = t.localPosition();
    b.writtenLocalRotation_ = t.localRotation();
    // Just moved, the transform holds the newest stamp of its world: no ancestor's is larger.
    b.writtenVersion_ = t.localStamp_;
}

void PhysicsWorld::MoveBodies(float dt) {
    const Vector3 gravity = settings_.gravity();
    // The same product for every body.
    const Vector3 fall = gravity * dt;
    simulated_.clear();
    // Every body off the list is kinematic and not simulating; those found kinematic leave it.
    size_t kept = 0;
    for (size_t k = 0; k < dynamic_.size(); ++k) {
        const uint32_t i = dynamic_[k];
        Rigidbody* b = bodies_[i];
        if (b->isKinematic) {
            b->simulating_ = false;
            b->listed_ = false;
            continue;
        }
        dynamic_[kept++] = i;
        if (!b->IsAlive() || !b->entity().activeInHierarchy()) {
            b->simulating_ = false;
            continue;
        }
        Transform& t = b->transform();
        const uint64_t version = t.version();
        bool placedByGame = version != b->writtenVersion_ && (t.localPosition() != b->writtenLocalPosition_ ||
                                                              t.localRotation() != b->writtenLocalRotation_);
        if (!b->simulating_ || placedByGame) {
            b->position_ = t.position();
            b->rotation_ = t.rotation();
            b->simulating_ = true;
        }
        if (b->useGravity) {
            b->velocity += fall;
        }
        if (b->drag > 0.0f) {
            b->velocity *= 1.0f / (1.0f + b->drag * dt);
        }
        b->position_ += b->velocity * dt;
        WritePose(*b, version);
        simulated_.push_back(i);
    }
    dynamic_.resize(kept);
}

void PhysicsWorld::EndOfFrame(World&) {
    // Put dynamic bodies back where the physics holds them when only an ancestor moved them.
    for (uint32_t slot : simulated_) {
        // The slot may have been emptied or taken by a newly registered body since the step.
        Rigidbody* b = bodies_[slot];
        if (b == nullptr) {
            continue;
        }
        // Mostly nothing has moved it since the step: that is told first. (A registered body's
        // entity and transform are there, alive or not.)
        Transform& t = b->transform();
        const uint64_t version = t.version();
        if (version == b->writtenVersion_ || !b->simulating_ || b->isKinematic || !b->IsAlive() ||
            !b->entity().activeInHierarchy()) {
            continue;
        }
        if (t.localPosition() == b->writtenLocalPosition_ && t.localRotation() == b->writtenLocalRotation_) {
            WritePose(*b, version);
        }
    }
}

void PhysicsWorld::RefreshColliders() {
    queriers_.clear();
    bool settingsChanged = steppedSettings_ != settingsRevision_;
    steppedSettings_ = settingsRevision_;
    // The bounds only grow as colliders are placed; now and then they are gathered afresh so
    // casts are not clipped to where things used to be.
    bool gatherBounds = (++refreshCount_ & 1023u) == 0;
    if (gatherBounds) {
        worldBounds_ = EMPTY_BOUNDS;
    }
    TakeMoves();
    const bool everything = settingsChanged || gatherBounds || structureRevision_ != steppedStructure_ ||
                            world_.layerChanges() != steppedLayers_;
    steppedStructure_ = structureRevision_;
    steppedLayers_ = world_.layerChanges();
    if (!everything && Object::DestroyedCount() != steppedDestroyed_) {
        // Something died since: a collider marked destroyed (it leaves at the end of the frame)
        // drops out of its pairs, and one whose body died looks for its nearest body again.
        for (uint32_t i = 0; i < proxies_.size(); ++i) {
            const Proxy& p = proxies_[i];
            if (p.collider != nullptr &&
                (!p.collider->IsAlive() || (p.body != nullptr && !p.body->IsAlive()))) {
                MarkDirty(i);
            }
        }
    }
    steppedDestroyed_ = Object::DestroyedCount();

    // What this step looks at, in slot order (as a walk over every collider would meet them):
    // every collider, or those that moved, were switched, or changed in the previous step (their
    // change is over now unless something happened again).
    looked_.clear();
    if (everything) {
        for (uint32_t i = 0; i < proxies_.size(); ++i) {
            if (proxies_[i].collider != nullptr) {
                looked_.push_back(i);
            }
        }
    } else {
        looked_.insert(looked_.end(), dirty_.begin(), dirty_.end());
        for (uint32_t i : stale_) {
            if (!proxies_[i].dirty) {
                looked_.push_back(i);
            }
        }
        // Mostly in order already: the same colliders move step after step, and the dirty list
        // holds them in the order the last step looked at them.
        if (!std::is_sorted(looked_.begin(), looked_.end())) {
            std::sort(looked_.begin(), looked_.end());
        }
    }
    // Every proxy on the dirty list is looked at, and a look marks no other proxy than its own:
    // each leaves the list as it is looked at, and may join it again there.
    dirty_.clear();

    for (uint32_t i : looked_) {
        Proxy& p = proxies_[i];
        p.dirty = false;
        Collider* c = p.collider;
        const Entity& e = c->entity();
        if (!c->IsAlive()) {
            p.eligible = false;
            p.querier = false;
            p.changed = true;
            MarkDirty(i);
            continue;
        }
        bool eligible = c->enabled() && e.activeInHierarchy();
        if (eligible) {
            if (everything || p.stale) {
                Place(i);
                p.stale = false;
            }
            if (gatherBounds) {
                worldBounds_.Encapsulate(p.bounds);
            }
        }
        // Switched-off colliders (the craft's spare models) wait to be placed until they are
        // back on, or until a query looks at their layer.
        bool changed = p.moved || settingsChanged || eligible != p.eligible || p.serial != p.steppedSerial;
        p.moved = false;
        p.eligible = eligible;
        p.steppedSerial = p.serial;
        p.querier = false;
        if (!eligible) {
            p.changed = changed;
            if (changed) {
                MarkDirty(i);
            }
            continue;
        }
        int layer = e.layer();
        bool trigger = c->isTrigger;
        Rigidbody* body = p.body;
        // A body on the collider's own entity (a bullet's, a falling cell's) stays the nearest
        // whatever moves: that check inline, the rest in ResolveBody.
        if (p.bodyRevision != bodyRevision_ || body == nullptr || !body->IsAlive() || &body->entity() != &e) {
            ResolveBody(p);
        }
        changed = changed || layer != p.layer || trigger != p.isTrigger || body != p.body;
        p.changed = changed;
        if (!changed) {
            continue;
        }
        MarkDirty(i);
        p.layer = layer;
        p.isTrigger = trigger;
        p.meetMask = settings_.MeetMask(layer);
        if (p.layerBit != LayerBit(layer)) {
            Retag(i, LayerBit(layer));
        }
        if (p.meetMask != 0) {
            p.querier = true;
            queriers_.push_back(i);
        }
    }
    // A collider left unplaced because it is switched off stays stale but leaves the list: it is
    // looked at again when it is switched on.
    std::erase_if(stale_, [this](uint32_t i) { return !proxies_[i].stale || !proxies_[i].eligible; });
}
