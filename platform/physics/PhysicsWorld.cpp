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
#include <limits>

namespace {

// Puts `value` in a freed slot of `slots` if there is one, else at the end; returns its index.
template <class T> uint32_t TakeSlot(std::vector<T>& slots, std::vector<uint32_t>& freeSlots, T value) {
    if (freeSlots.empty()) {
        slots.push_back(std::move(value));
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
// A sphere cast or overlap whose box covers more cells than this tries every collider.
constexpr int64_t MAX_CELLS_PER_QUERY = 512;
constexpr float INF = std::numeric_limits<float>::infinity();

const Bounds EMPTY_BOUNDS{{INF, INF, INF}, {-INF, -INF, -INF}};

uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent() != nullptr; t = t->parent()) {
        ++d;
    }
    return d;
}

// Tree order (depth first, parents before children, siblings in order).
bool EntityBefore(const Entity& x, const Entity& y) {
    const Transform* ax = &x.transform();
    const Transform* ay = &y.transform();
    int dx = Depth(ax);
    int dy = Depth(ay);
    int depthX = dx;
    int depthY = dy;
    while (dx > dy) {
        ax = ax->parent();
        --dx;
    }
    while (dy > dx) {
        ay = ay->parent();
        --dy;
    }
    if (ax == ay) {
        return depthX < depthY;
    }
    while (ax->parent() != ay->parent()) {
        ax = ax->parent();
        ay = ay->parent();
    }
    return ax->GetSiblingIndex() < ay->GetSiblingIndex();
}

int ComponentIndex(const Component& c) {
    const auto& list = c.entity().components();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &c) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(list.size());
}

bool ColliderBefore(const Collider& a, const Collider& b) {
    if (&a.entity() == &b.entity()) {
        return ComponentIndex(a) < ComponentIndex(b);
    }
    return EntityBefore(a.entity(), b.entity());
}

// The part [t0, t1] of a ray (unit direction) inside a box, clipped to [0, maxDistance].
bool ClipToBounds(Vector3 o, Vector3 d, const Bounds& b, float maxDistance, float& t0, float& t1) {
    t0 = 0.0f;
    t1 = maxDistance;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (o[k] < b.min[k] || o[k] > b.max[k]) {
                return false;
            }
            continue;
        }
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

void Tell(Entity& entity, Collider& other) {
    // Counted first: a component added by a handler hears of the next contact, not this one.
    const auto& list = entity.components();
    size_t count = list.size();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c->started() && c->isActiveAndEnabled()) {
            c->OnTriggerContact(other);
        }
    }
}

} // namespace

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
    previous_.reserve(128);
    current_.reserve(128);
    newContacts_.reserve(32);
    bodies_.reserve(128);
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

// ---------------------------------------------------------------------------------------------
// Registration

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
    ++structureRevision_;
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.physics_ != this || collider.proxy_ < 0) {
        return;
    }
    uint32_t index = static_cast<uint32_t>(collider.proxy_);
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
    proxies_[index] = Proxy{};
    freeProxies_.push_back(index);
    collider.physics_ = nullptr;
    collider.proxy_ = -1;
    ++structureRevision_;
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

void PhysicsWorld::Register(Rigidbody& body) {
    if (body.physics_ != nullptr) {
        return;
    }
    const int32_t slot = static_cast<int32_t>(TakeSlot(bodies_, freeBodies_, &body));
    body.physics_ = this;
    body.slot_ = slot;
    body.simulating_ = false;
    bodyByEntity_.try_emplace(&body.entity(), &body);
    ++bodyRevision_;
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    if (body.physics_ != this || body.slot_ < 0) {
        return;
    }
    bodies_[static_cast<size_t>(body.slot_)] = nullptr;
    freeBodies_.push_back(static_cast<uint32_t>(body.slot_));
    body.physics_ = nullptr;
    body.slot_ = -1;
    auto it = bodyByEntity_.find(&body.entity());
    if (it != bodyByEntity_.end() && it->second == &body) {
        bodyByEntity_.erase(it);
        // A second body on the same entity takes over.
        for (Rigidbody* other : bodies_) {
            if (other != nullptr && &other->entity() == &body.entity()) {
                bodyByEntity_.emplace(&body.entity(), other);
                break;
            }
        }
    }
    for (Proxy& p : proxies_) {
        if (p.body == &body) {
            p.body = nullptr;
        }
    }
    ++bodyRevision_;
}

// ---------------------------------------------------------------------------------------------
// Placement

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
        grid_.Remove(index, p.cells);
    }
    p.inGrid = false;
}

void PhysicsWorld::Place(uint32_t index) {
    Proxy& p = proxies_[index];
    const Collider& c = *p.collider;
    uint64_t version = c.entity().transform().version();
    if (p.placed && version == p.version && c.shapeRevision_ == p.shapeRevision) {
        return;
    }
    p.moved = true;
    MarkDirty(index);
    p.shape = c.WorldShape();
    p.bounds = p.shape.bounds();
    p.version = version;
    p.shapeRevision = c.shapeRevision_;
    p.placed = true;
    worldBounds_.Encapsulate(p.bounds);
    CellRange cells = grid_.RangeOf(p.bounds);
    bool huge = cells.count() > MAX_CELLS_PER_COLLIDER;
    if ((huge && p.oversized) || (!huge && p.inGrid && !p.oversized && cells == p.cells)) {
        return;
    }
    RemoveFromBroadPhase(index);
    if (huge) {
        p.oversized = true;
        p.oversizedIndex = static_cast<int32_t>(oversized_.size());
        oversized_.push_back(index);
    } else {
        grid_.Insert(index, p.layerBit, cells);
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
        grid_.Remove(index, p.cells);
        grid_.Insert(index, tag, p.cells);
    }
}

void PhysicsWorld::MarkStale(uint32_t index) {
    Proxy& p = proxies_[index];
    if (!p.stale) {
        p.stale = true;
        stale_.push_back(index);
    }
}

void PhysicsWorld::MarkDirty(uint32_t index) {
    Proxy& p = proxies_[index];
    if (!p.dirty) {
        p.dirty = true;
        dirty_.push_back(index);
    }
}

void PhysicsWorld::TakeMoves() {
    const std::vector<Transform*>& moved = world_.movedColliderCarriers();
    if (Object::DestroyedCount() != movesReadAt_) {
        // A queued transform may have been deleted since: read none of them, and take every
        // collider for moved (placing checks each one's version, so none moves that did not).
        movesReadAt_ = Object::DestroyedCount();
        for (uint32_t i = 0; i < proxies_.size(); ++i) {
            if (proxies_[i].collider != nullptr) {
                MarkStale(i);
            }
        }
        world_.TakeMovedColliderCarriers();
        return;
    }
    // Down each moved transform's subtree, only where colliders are.
    for (Transform* top : moved) {
        walk_.push_back(top);
        while (!walk_.empty()) {
            Transform* t = walk_.back();
            walk_.pop_back();
            for (int32_t i = t->firstCollider_; i >= 0; i = proxies_[static_cast<size_t>(i)].nextOnEntity) {
                MarkStale(static_cast<uint32_t>(i));
            }
            for (Transform* child : t->children_) {
                if (child->collidersInSubtree_ != 0) {
                    walk_.push_back(child);
                }
            }
        }
    }
    world_.TakeMovedColliderCarriers();
}

void PhysicsWorld::SyncForQuery(int layerMask) {
    TakeMoves();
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
    p.body = nullptr;
    if (!bodyByEntity_.empty()) {
        for (const Transform* t = &p.collider->transform(); t != nullptr; t = t->parent()) {
            auto it = bodyByEntity_.find(&t->entity());
            if (it != bodyByEntity_.end() && it->second->IsAlive()) {
                p.body = it->second;
                break;
            }
        }
    }
    p.bodyRevision = bodyRevision_;
    p.bodyVersion = p.version;
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::SimulatePhysics(World&, float fixedDeltaTime) {
    MoveBodies(fixedDeltaTime);
    RefreshColliders();
    FindOverlaps();
    CollectNewContacts();
    DeliverContacts();
    KeepLiveOverlaps();
}

void PhysicsWorld::WritePose(Rigidbody& b) {
    Transform& t = b.entity().transform();
    // Bodies do not spin, so the rotation usually stands; writing it would only renormalise.
    // Untouched since the last write, the transform still holds the rotation written then.
    if (t.version() != b.writtenVersion_ && t.rotation() != b.rotation_) {
        t.SetRotation(b.rotation_);
    }
    t.SetPosition(b.position_);
    b.writtenLocalPosition_ = t.localPosition();
    b.writtenLocalRotation_ = t.localRotation();
    b.writtenVersion_ = t.version();
}

void PhysicsWorld::MoveBodies(float dt) {
    Vector3 gravity = settings_.gravity();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* b = bodies_[i];
        if (b == nullptr) {
            continue;
        }
        if (b->isKinematic || !b->IsAlive() || !b->entity().activeInHierarchy()) {
            b->simulating_ = false;
            continue;
        }
        Transform& t = b->transform();
        bool placedByGame =
            t.version() != b->writtenVersion_ &&
            (t.localPosition() != b->writtenLocalPosition_ || t.localRotation() != b->writtenLocalRotation_);
        if (!b->simulating_ || placedByGame) {
            b->position_ = t.position();
            b->rotation_ = t.rotation();
            b->simulating_ = true;
        }
        if (b->useGravity) {
            b->velocity += gravity * dt;
        }
        if (b->drag > 0.0f) {
            b->velocity *= 1.0f / (1.0f + b->drag * dt);
        }
        b->position_ += b->velocity * dt;
        WritePose(*b);
    }
}

void PhysicsWorld::EndOfFrame(World&) {
    // Put dynamic bodies back where the physics holds them when only an ancestor moved them.
    for (Rigidbody* b : bodies_) {
        if (b == nullptr || !b->simulating_ || b->isKinematic || !b->IsAlive() ||
            !b->entity().activeInHierarchy()) {
            continue;
        }
        Transform& t = b->transform();
        if (t.version() != b->writtenVersion_ && t.localPosition() == b->writtenLocalPosition_ &&
            t.localRotation() == b->writtenLocalRotation_) {
            WritePose(*b);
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
                            bodyRevision_ != steppedBodies_ || world_.layerChanges() != steppedLayers_ ||
                            Object::DestroyedCount() != steppedDestroyed_;
    steppedStructure_ = structureRevision_;
    steppedBodies_ = bodyRevision_;
    steppedLayers_ = world_.layerChanges();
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
        std::sort(looked_.begin(), looked_.end());
    }
    for (uint32_t i : dirty_) {
        proxies_[i].dirty = false;
    }
    dirty_.clear();

    for (uint32_t i : looked_) {
        Proxy& p = proxies_[i];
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
        ResolveBody(p);
        changed = changed || layer != p.layer || trigger != p.isTrigger || body != p.body;
        p.changed = changed;
        if (!changed) {
            continue;
        }
        MarkDirty(i);
        p.layer = layer;
        p.isTrigger = trigger;
        p.meetMask = settings_.MeetMask(layer);
        Retag(i, LayerBit(layer));
        if (p.meetMask != 0) {
            p.querier = true;
            queriers_.push_back(i);
        }
    }
    // A collider left unplaced because it is switched off stays stale but leaves the list: it is
    // looked at again when it is switched on.
    std::erase_if(stale_, [this](uint32_t i) { return !proxies_[i].stale || !proxies_[i].eligible; });
}

void PhysicsWorld::TestPair(uint32_t q, uint32_t j) {
    Proxy& o = proxies_[j];
    if (j == q || o.mark == queryMark_) {
        return;
    }
    o.mark = queryMark_;
    const Proxy& p = proxies_[q];
    if (!o.eligible || (p.meetMask & o.layerBit) == 0 || !(p.isTrigger || o.isTrigger) || o.body == p.body) {
        return;
    }
    // Two colliders that both changed find each other twice; the lower slot keeps the pair.
    if (o.querier && j < q) {
        return;
    }
    if (!p.bounds.Intersects(o.bounds) || !ColliderShape::Overlap(p.shape, o.shape)) {
        return;
    }
    current_.push_back({PairKey(p.serial, o.serial), q, j, p.serial, o.serial});
}

template <class Visit> void PhysicsWorld::VisitCells(const CellRange& range, Visit&& visit) {
    for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
        for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
            for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
                if (const std::vector<GridEntry>* items = grid_.Cell(x, y, z)) {
                    for (const GridEntry& e : *items) {
                        visit(e);
                    }
                }
            }
        }
    }
}

template <class Test> void PhysicsWorld::VisitBox(const Bounds& box, Test&& test) {
    CellRange cells = grid_.RangeOf(box);
    if (cells.count() <= MAX_CELLS_PER_QUERY) {
        VisitCells(cells, [&](const GridEntry& e) { test(e.item); });
        return;
    }
    for (uint32_t j = 0; j < proxies_.size(); ++j) {
        test(j);
    }
}

bool PhysicsWorld::TakeCandidate(uint32_t index, const LayerMask& mask) {
    Proxy& p = proxies_[index];
    if (p.mark == queryMark_) {
        return false;
    }
    p.mark = queryMark_;
    return p.collider != nullptr && p.placed && mask.Contains(p.collider->entity().layer()) &&
           p.collider->isActiveAndEnabled();
}

void PhysicsWorld::FindOverlaps() {
    current_.clear();
    for (const Overlap& o : previous_) {
        if (!proxies_[o.a].changed && !proxies_[o.b].changed) {
            current_.push_back(o);
        }
    }
    for (uint32_t q : queriers_) {
        ++queryMark_;
        const Proxy& p = proxies_[q];
        if (p.oversized) {
            for (uint32_t j = 0; j < proxies_.size(); ++j) {
                TestPair(q, j);
            }
            continue;
        }
        uint32_t wanted = p.meetMask;
        VisitCells(p.cells, [&](const GridEntry& e) {
            if ((e.tag & wanted) != 0) {
                TestPair(q, e.item);
            }
        });
        for (size_t k = 0; k < oversized_.size(); ++k) {
            TestPair(q, oversized_[k]);
        }
    }
    std::sort(current_.begin(), current_.end(),
              [](const Overlap& a, const Overlap& b) { return a.key < b.key; });
}

void PhysicsWorld::CollectNewContacts() {
    newContacts_.clear();
    size_t k = 0;
    for (const Overlap& o : current_) {
        while (k < previous_.size() && previous_[k].key < o.key) {
            ++k;
        }
        if (k < previous_.size() && previous_[k].key == o.key) {
            continue;
        }
        const Proxy& a = proxies_[o.a];
        const Proxy& b = proxies_[o.b];
        bool aFirst = a.isTrigger && (!b.isTrigger || ColliderBefore(*a.collider, *b.collider));
        if (aFirst) {
            newContacts_.push_back({a.collider, b.collider, o.a, o.b});
        } else {
            newContacts_.push_back({b.collider, a.collider, o.b, o.a});
        }
    }
    std::sort(newContacts_.begin(), newContacts_.end(), [](const Contact& x, const Contact& y) {
        if (x.trigger != y.trigger) {
            return ColliderBefore(*x.trigger, *y.trigger);
        }
        return x.other != y.other && ColliderBefore(*x.other, *y.other);
    });
}

void PhysicsWorld::DeliverContacts() {
    for (size_t i = 0; i < newContacts_.size(); ++i) {
        Contact c = newContacts_[i];
        // An earlier delivery may have switched either side off.
        if (!c.trigger->isActiveAndEnabled() || !c.other->isActiveAndEnabled()) {
            continue;
        }
        Rigidbody* triggerBody = proxies_[c.triggerProxy].body;
        Rigidbody* otherBody = proxies_[c.otherProxy].body;
        Entity* triggerBodyEntity = triggerBody != nullptr && &triggerBody->entity() != &c.trigger->entity()
                                        ? &triggerBody->entity()
                                        : nullptr;
        Entity* otherBodyEntity = otherBody != nullptr && &otherBody->entity() != &c.other->entity()
                                      ? &otherBody->entity()
                                      : nullptr;
        Tell(c.trigger->entity(), *c.other);
        if (triggerBodyEntity != nullptr) {
            Tell(*triggerBodyEntity, *c.other);
        }
        Tell(c.other->entity(), *c.trigger);
        if (otherBodyEntity != nullptr) {
            Tell(*otherBodyEntity, *c.trigger);
        }
    }
}

void PhysicsWorld::KeepLiveOverlaps() {
    // A collider switched off or deactivated by a delivery keeps no record of what it touched.
    auto live = [&](uint32_t index, uint32_t serial) {
        const Proxy& p = proxies_[index];
        return p.collider != nullptr && p.serial == serial && p.collider->isActiveAndEnabled();
    };
    std::erase_if(current_, [&](const Overlap& o) { return !live(o.a, o.serialA) || !live(o.b, o.serialB); });
    previous_.swap(current_);
}

// ---------------------------------------------------------------------------------------------
// Casts

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return Cast(ray.origin, ray.direction.normalized(), 0.0f, maxDistance, layerMask, hit);
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                              float maxDistance, int layerMask) {
    return Cast(origin, direction.normalized(), std::max(0.0f, radius), maxDistance, layerMask, hit);
}

void PhysicsWorld::SortByLayer() {
    if (sortedStructure_ == structureRevision_ && sortedLayerChanges_ == world_.layerChanges()) {
        return;
    }
    for (std::vector<uint32_t>& list : proxiesOnLayer_) {
        list.clear();
    }
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Collider* c = proxies_[i].collider;
        const int layer = c != nullptr ? c->entity().layer() : -1;
        if (layer >= 0 && layer < PhysicsSettings::LAYER_COUNT) {
            proxiesOnLayer_[static_cast<size_t>(layer)].push_back(i);
        }
    }
    sortedStructure_ = structureRevision_;
    sortedLayerChanges_ = world_.layerChanges();
}

bool PhysicsWorld::AnyCastable(int layerMask) {
    SortByLayer();
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    for (int layer = 0; layer < PhysicsSettings::LAYER_COUNT; ++layer) {
        if ((mask & LayerBit(layer)) == 0) {
            continue;
        }
        for (uint32_t i : proxiesOnLayer_[static_cast<size_t>(layer)]) {
            if (proxies_[i].collider->isActiveAndEnabled()) {
                return true;
            }
        }
    }
    return false;
}

bool PhysicsWorld::Cast(Vector3 origin, Vector3 direction, float radius, float maxDistance, int layerMask,
                        RaycastHit& hit) {
    hit = RaycastHit{};
    if (direction == Vector3::zero || !(maxDistance >= 0.0f) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
        return false;
    }
    if (!AnyCastable(layerMask)) {
        // Nothing on those layers could be hit, wherever it stands: bringing the placement up to
        // date would be wasted work (the step does it anyway).
        return false;
    }
    SyncForQuery(layerMask);
    ++queryMark_;
    LayerMask mask(layerMask);
    float best = INF;
    uint32_t bestIndex = 0;
    CastResult bestResult;
    auto test = [&](uint32_t j) {
        if (!TakeCandidate(j, mask)) {
            return;
        }
        const Proxy& p = proxies_[j];
        float t0;
        float t1;
        if (!ClipToBounds(origin, direction, p.bounds.Expanded(radius), std::min(maxDistance, best), t0,
                          t1)) {
            return;
        }
        CastResult r;
        bool touched = radius > 0.0f ? p.shape.SphereCast(origin, radius, direction, maxDistance, r)
                                     : p.shape.Raycast(origin, direction, maxDistance, r);
        if (touched && (r.distance < best || (r.distance == best && j < bestIndex))) {
            best = r.distance;
            bestIndex = j;
            bestResult = r;
        }
    };

    for (size_t k = 0; k < oversized_.size(); ++k) {
        test(oversized_[k]);
    }
    float t0;
    float t1;
    if (ClipToBounds(origin, direction, worldBounds_.Expanded(radius), maxDistance, t0, t1)) {
        float cs = grid_.cellSize();
        float span =
            (t1 - t0) * (std::fabs(direction.x) + std::fabs(direction.y) + std::fabs(direction.z)) / cs;
        if (!(span <= static_cast<float>(MAX_CELLS_PER_QUERY))) {
            // A very long ray through a spread-out scene: trying everything is cheaper.
            for (uint32_t j = 0; j < proxies_.size(); ++j) {
                test(j);
            }
        } else if (radius == 0.0f) {
            // Walk the cells along the ray, nearest first, and stop once a hit lies before the
            // far side of the current cell.
            Vector3 start = origin + direction * t0;
            int32_t cell[3];
            int32_t step[3];
            float tMax[3];
            float tDelta[3];
            for (int k = 0; k < 3; ++k) {
                cell[k] = grid_.CellOf(start[k]);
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
            int64_t guard = static_cast<int64_t>(span) + 8;
            for (; guard > 0; --guard) {
                if (const std::vector<GridEntry>* items = grid_.Cell(cell[0], cell[1], cell[2])) {
                    for (const GridEntry& e : *items) {
                        test(e.item);
                    }
                }
                int k = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
                float exit = tMax[k];
                if (best <= exit || exit > t1) {
                    break;
                }
                cell[k] += step[k];
                tMax[k] += tDelta[k];
            }
        } else {
            Vector3 a = origin + direction * t0;
            Vector3 b = origin + direction * t1;
            Bounds sweep = Bounds{Vector3::Min(a, b), Vector3::Max(a, b)}.Expanded(radius);
            VisitBox(sweep, test);
        }
    }

    if (best == INF) {
        return false;
    }
    Collider* c = proxies_[bestIndex].collider;
    hit.point = bestResult.point;
    hit.normal = bestResult.normal;
    hit.distance = bestResult.distance;
    hit.collider = Ref<Collider>(c);
    hit.entity = Ref<Entity>(c->entity());
    return true;
}

void PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                 std::vector<Collider*>& results) {
    SyncForQuery(layerMask);
    ++queryMark_;
    LayerMask mask(layerMask);
    ColliderShape sphere = ColliderShape::Sphere(center, radius);
    Bounds box = sphere.bounds();
    auto test = [&](uint32_t j) {
        if (!TakeCandidate(j, mask)) {
            return;
        }
        const Proxy& p = proxies_[j];
        if (box.Intersects(p.bounds) && ColliderShape::Overlap(sphere, p.shape)) {
            results.push_back(p.collider);
        }
    };
    for (size_t k = 0; k < oversized_.size(); ++k) {
        test(oversized_[k]);
    }
    VisitBox(box, test);
}
