#include "platform/Transform.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <algorithm>
#include <cstring>

namespace {

Vector3 SafeInverseScale(Vector3 s) {
    auto inv = [](float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}

// The queue of moved carriers has a slot for every entity, so it grows only past that, here and
// out of line: MarkDirty, called for every move, then needs no registers saved on the way in
// and out.
[[gnu::noinline]] void QueueCarrierGrowing(std::vector<Transform*>& queue, size_t& count, Transform* t) {
    queue.push_back(t);
    count = queue.size();
}

// Whether every component is finite and not zero: by the bits, with no library call.
inline bool AllFiniteNonZero(Vector3 v) {
    auto ok = [](float c) {
        uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        // Magnitudes from the smallest subnormal to the largest finite float.
        return (bits & 0x7FFFFFFFu) - 1u < 0x7F7FFFFFu;
    };
    return ok(v.x) & ok(v.y) & ok(v.z);
}

} // namespace

inline Vector3 Transform::ComposePosition(const Transform& parent, Vector3 local) {
    // Under a parent that neither turns nor scales (its kept inverse says so while it belongs to
    // its world values), turning and scaling a finite, non-zero offset gives it back bit for bit:
    // every cross term is a signed zero, and adding one to a non-zero number leaves it be.
    if (parent.inverseStamp_ == parent.worldStamp_ && parent.onlyShifts_ && AllFiniteNonZero(local)) {
        return parent.worldPosition_ + local;
    }
    return parent.worldPosition_ + parent.worldRotation_ * Vector3::Scale(parent.worldScale_, local);
}

void Transform::MarkDirty(bool positionOnly) {
    // A fresh stamp from the world's ever-growing change counter: no walk of the subtree, the
    // descendants see the change through version(), the largest stamp up their parent chain.
    World& world = entity_->world();
    localStamp_ = ++world.transformChanges_;
    if (!positionOnly) {
        turnStamp_ = localStamp_;
    }
    // Only when something below has trusted this transform's cache since the count last moved:
    // otherwise no cache below can be holding on to it.
    if (childrenCheckedAt_ == *carrierMoves_) {
        ++*carrierMoves_;
    }
    // Once per round, and never for a destroyed transform: it may be deleted before the physics
    // reads the queue, and its colliders are going anyway.
    if (collidersInSubtree_ != 0 && colliderMoveRound_ != world.colliderMoveRound_ && IsAlive()) {
        colliderMoveRound_ = world.colliderMoveRound_;
        std::vector<Transform*>& queue = world.movedColliderCarriers_;
        size_t& count = world.movedCarrierCount_;
        if (count < queue.size()) {
            queue[count++] = this;
        } else {
            QueueCarrierGrowing(queue, count, this);
        }
    }
}

Transform::Transform(Entity& entity) : entity_(&entity), carrierMoves_(&treeMoves_) {}

Transform::~Transform() {
    // Still queued for the physics: leave the queue, so it never reads a deleted transform.
    if (colliderMoveRound_ != 0 && colliderMoveRound_ == entity_->world().colliderMoveRound_) {
        World& world = entity_->world();
        const auto queued = world.movedColliderCarriers_.begin();
        const auto end = std::remove(queued, queued + static_cast<ptrdiff_t>(world.movedCarrierCount_), this);
        world.movedCarrierCount_ = static_cast<size_t>(end - queued);
    }
}

void Transform::JoinCount(uint64_t* count) {
    carrierMoves_ = count;
    checkedAt_ = UINT64_MAX;
    childrenCheckedAt_ = UINT64_MAX;
    for (Transform* child : children_) {
        child->JoinCount(count);
    }
}

uint64_t Transform::WalkVersion() const {
    uint64_t v = localStamp_;
    for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
        v = std::max(v, t->localStamp_);
    }
    return v;
}

uint64_t Transform::RefreshWorld() const {
    const uint64_t carrierMoves = *carrierMoves_;
    uint64_t v;
    // Nothing up the parent chain changed since the cache was made.
    bool aboveStands;
    if (checkedAt_ == carrierMoves) {
        // No parent in the tree moved or changed since the parents were last brought up to date, so
        // their caches still hold: only this transform's own change (a newer stamp than any up
        // its chain) can be news. No walk up the parents.
        if (localStamp_ <= worldStamp_) {
            return worldStamp_;
        }
        v = localStamp_;
        aboveStands = true;
    } else {
        uint64_t above = 0;
        if (parent_ != nullptr) {
            parent_->childrenCheckedAt_ = carrierMoves;
            above = parent_->UpdateWorld();
        }
        v = std::max(localStamp_, above);
        checkedAt_ = carrierMoves;
        if (v == worldStamp_) {
            return v;
        }
        // Stamps only grow: a change up the chain since the cache was made would be newer than it.
        aboveStands = worldStamp_ != UINT64_MAX && above <= worldStamp_;
    }
    // Moved only (a body's step) under parents that stand: the world rotation and scale come out
    // as they are.
    const bool positionOnly = aboveStands && turnStamp_ <= worldStamp_;
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else if (positionOnly) {
        worldPosition_ = ComposePosition(*parent_, localPosition_);
    } else {
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    }
    worldStamp_ = v;
    return v;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty(true);
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = Quaternion::Normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetPosition(Vector3 p) {
    if (parent_ == nullptr) {
        SetLocalPosition(p);
    } else {
        SetLocalPosition(parent_->InverseTransformPoint(p));
    }
}

void Transform::SetRotation(Quaternion q) {
    if (parent_ == nullptr) {
        SetLocalRotation(q);
    } else {
        SetLocalRotation(Quaternion::Inverse(parent_->rotation()) * q);
    }
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (parent_ == nullptr) {
        localPosition_ = p;
        localRotation_ = Quaternion::Normalize(q);
    } else {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * q);
    }
    MarkDirty();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return worldPose().TransformPoint(local);
}

Vector3 Transform::InverseTransformPointTurned(Vector3 world) const {
    // The inverse scale is kept with the world values it was made from: a body's every step
    // writes its position through its parent's, which mostly stands.
    if (inverseStamp_ != worldStamp_) {
        inverseScale_ = SafeInverseScale(worldScale_);
        onlyShifts_ = worldRotation_ == Quaternion::identity && worldScale_ == Vector3::one;
        inverseStamp_ = worldStamp_;
    }
    if (onlyShifts_) {
        return world - worldPosition_; // unturned and unscaled, as most holders of moving parts are
    }
    return Vector3::Scale(inverseScale_, Quaternion::Inverse(worldRotation_) * (world - worldPosition_));
}

void Transform::Translate(Vector3 delta, Space space) {
    if (space == Space::Self) {
        SetPosition(position() + TransformDirection(delta));
    } else {
        SetPosition(position() + delta);
    }
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
    Quaternion r = Quaternion::Euler(eulerDegrees);
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * r);
    } else {
        SetRotation(r * rotation());
    }
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) {
        t = t->parent_;
    }
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        return;
    }
    if (newParent != nullptr && newParent->IsChildOf(*this)) {
        Log::Error("cannot parent \"" + entity_->name() + "\" under itself or one of its descendants");
        return;
    }
    Vector3 p = position();
    Quaternion q = rotation();
    Vector3 s = lossyScale();
    World& world = entity_->world();
    world.DetachFromParent(*this);
    for (Transform* t = parent_; t != nullptr; t = t->parent_) {
        t->collidersInSubtree_ -= collidersInSubtree_;
    }
    parent_ = newParent;
    // The chain above this transform changes: what was checked up it no longer holds. Within one
    // tree (a bullet between its pool's lists) the tree's count moves; into another tree, or out
    // to a tree of its own, the subtree takes that tree's count and forgets its checks.
    uint64_t* count = parent_ != nullptr ? parent_->carrierMoves_ : &treeMoves_;
    if (count == carrierMoves_) {
        ++*carrierMoves_;
    } else {
        JoinCount(count);
    }
    for (Transform* t = parent_; t != nullptr; t = t->parent_) {
        t->collidersInSubtree_ += collidersInSubtree_;
    }
    world.AttachToParent(*this, -1);
    if (worldPositionStays) {
        if (parent_ == nullptr) {
            localPosition_ = p;
            localRotation_ = q;
            localScale_ = s;
        } else {
            localPosition_ = parent_->InverseTransformPoint(p);
            localRotation_ = Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * q);
            localScale_ = Vector3::Scale(s, SafeInverseScale(parent_->lossyScale()));
        }
    }
    MarkDirty();
    entity_->OnHierarchyChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& siblings = entity_->world().SiblingsOf(*this);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    World& world = entity_->world();
    // The chain above this transform changes: what was checked up it no longer holds.
    ++*carrierMoves_;
    world.DetachFromParent(*this);
    world.AttachToParent(*this, index);
    world.MarkTreeChanged();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_) {
            if (c->entity_->name() == part) {
                next = c;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}
