#pragma once
// Placement of an entity in the scene tree: local position, rotation and scale relative to
// the parent, with world getters and setters. World values are cached and recomputed lazily
// when the entity or one of its ancestors moves. `version()` changes whenever the world
// placement may have changed, so the physics can tell which colliders moved. Moving a transform
// costs the same however many descendants it carries; reading a world value walks the parent
// chain once, and not at all while no parent that anything below checked against has moved
// since. A transform that carries colliders (on its entity or below) also queues itself for the
// physics when it moves, so colliders nothing moved are never looked at.

#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

class Entity;
class Rigidbody;

enum class Space { World, Self };

class Transform : public Object {
public:
    explicit Transform(Entity& entity);
    ~Transform() override;

    Entity& entity() const { return *entity_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const {
        UpdateWorld();
        return worldPosition_;
    }
    Quaternion rotation() const {
        UpdateWorld();
        return worldRotation_;
    }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    // Scale relative to the world, ignoring any shear from rotated non-uniform parents.
    Vector3 lossyScale() const {
        UpdateWorld();
        return worldScale_;
    }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 up() const { return rotation() * Vector3::up; }
    Vector3 right() const { return rotation() * Vector3::right; }

    // Position, rotation and lossy scale from one look at the cache, for callers that need all three.
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        Vector3 TransformPoint(Vector3 local) const {
            return position + rotation * Vector3::Scale(scale, local);
        }
    };
    Pose worldPose() const {
        UpdateWorld();
        return {worldPosition_, worldRotation_, worldScale_};
    }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const {
        // Inline while the kept inverse still belongs to the world values and they neither turn
        // nor scale, as for most holders of moving parts (a pool's bullets, a wall's cells).
        if (UpdateWorld() == inverseStamp_ && onlyShifts_) {
            return world - worldPosition_;
        }
        return InverseTransformPointTurned(world);
    }
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    Vector3 TransformVector(Vector3 local) const { return rotation() * Vector3::Scale(lossyScale(), local); }

    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);

    Transform* parent() const { return parent_; }
    Transform* root();
    // Reparents; with worldPositionStays the world placement is kept, otherwise the local one.
    // A null parent makes the entity a scene root. Parenting under oneself or a descendant is
    // refused with an error.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Room for `count` children, so moving that many under it allocates nothing.
    void ReserveChildren(int count) { children_.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    bool IsChildOf(const Transform& ancestor) const;
    // Finds a descendant by a slash-separated path of names ("Body/Label").
    Transform* Find(std::string_view path) const;

    uint64_t version() const {
        // While no parent in its tree moved since the cache was checked, only this transform's own
        // stamp can be newer than the cached version.
        return checkedAt_ == *carrierMoves_ ? std::max(localStamp_, worldStamp_) : WalkVersion();
    }

private:
    friend class Entity;
    friend class HookLists;
    friend class PhysicsWorld;
    friend class SceneTree;
    friend class World;

    // `positionOnly`: only the local position changed (not the rotation, scale or parent).
    void MarkDirty(bool positionOnly = false);
    // Brings the cached world values up to date and returns their version; inline while they
    // stand, which is most reads.
    uint64_t UpdateWorld() const {
        if (checkedAt_ == *carrierMoves_ && localStamp_ <= worldStamp_) {
            return worldStamp_;
        }
        return RefreshWorld();
    }
    uint64_t RefreshWorld() const;
    // The world position of `local` under `parent`, whose world values are up to date.
    static Vector3 ComposePosition(const Transform& parent, Vector3 local);
    uint64_t WalkVersion() const;
    // InverseTransformPoint past its inline case: renews the kept inverse when the world values
    // have changed since it was made.
    Vector3 InverseTransformPointTurned(Vector3 world) const;

    // Points every transform of a tree at its root's count of carrier moves, and forgets what
    // they checked against the count they had.
    void JoinCount(uint64_t* count);

    Entity* entity_;
    // The count of moves of transforms that carry others in this transform's tree: its root's
    // own `treeMoves_` (see UpdateWorld). A move in one tree (the craft's) leaves the caches of
    // every other tree (bullets, walls) trusted.
    uint64_t* carrierMoves_;
    // The count kept while this transform is a root.
    uint64_t treeMoves_ = 0;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one;

    // The world's change counter when this transform's own placement or parent last changed.
    uint64_t localStamp_ = 0;
    // The stamp of the last change to anything but the local position.
    uint64_t turnStamp_ = 0;
    // The version the cached world values belong to; no version is ever this large.
    mutable uint64_t worldStamp_ = UINT64_MAX;
    // The tree's count of carrier moves when the parents' caches were last brought up to date;
    // while it stands, they hold (the count never reaches this initial value).
    mutable uint64_t checkedAt_ = UINT64_MAX;
    // The count when a child last checked its cache against this one; a move while it stands
    // must move the count.
    mutable uint64_t childrenCheckedAt_ = UINT64_MAX;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one;
    // 1 / worldScale_ per axis (0 where the scale is 0), for the world values of inverseStamp_.
    mutable Vector3 inverseScale_ = Vector3::one;
    // Whether those world values neither turn nor scale, so going to local only subtracts.
    mutable bool onlyShifts_ = false;
    mutable uint64_t inverseStamp_ = UINT64_MAX;

    // Colliders registered with the physics on this entity and below it, so a move of a transform
    // that carries none tells the physics nothing.
    uint32_t collidersInSubtree_ = 0;
    // The physics' first collider proxy on this entity (the rest are chained from it), or -1.
    int32_t firstCollider_ = -1;
    // The rigid body the physics counts as this entity's (its first registered), or null.
    Rigidbody* body_ = nullptr;
    // The World's collider-move round in which this transform was last queued for the physics, and
    // the round in which the physics last walked it for the colliders it carries.
    uint64_t colliderMoveRound_ = 0;
    uint64_t walkedRound_ = 0;
};
