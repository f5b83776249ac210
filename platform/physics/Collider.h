#pragma once
// Base of the shapes the physics knows (BoxCollider, SphereCollider). A collider takes part in
// trigger contacts and casts while it is enabled (the Component switch, SetEnabled) and its
// entity is active in the hierarchy; the entity's layer and tag are the collider's. The
// collider belongs to the rigid body on its entity or nearest ancestor, if any (see Rigidbody).
//
// A collider that is switched off, deactivated or destroyed forgets what it was touching:
// touching again later starts a new contact. Switching either way is seen at once.

#include "platform/Component.h"
#include "platform/Transform.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/ColliderShape.h"

#include <cstdint>

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    // Reports contacts without blocking anything (there is no collision response at all).
    bool isTrigger = false;

    ~Collider() override;

    // The shape where the entity stands now.
    ColliderShape WorldShape() const;
    // The shape with the entity's world placement `pose`: the turned shape moved by the position.
    ColliderShape ShapeAt(const Transform::Pose& pose) const {
        ColliderShape shape = TurnedShape(pose.rotation, pose.scale);
        shape.center = pose.position + shape.center;
        return shape;
    }
    // The shape as the entity's world rotation and scale make it, its centre left at the offset
    // from the entity's position: a shape that only moves keeps all of it but the centre.
    virtual ColliderShape TurnedShape(Quaternion rotation, Vector3 scale) const = 0;
    Bounds bounds() const { return WorldShape().bounds(); }
    Vector3 ClosestPoint(Vector3 point) const { return WorldShape().ClosestPoint(point); }
    // The rigid body on this entity or its nearest ancestor; null when there is none.
    Rigidbody* attachedRigidbody() const;

    void OnCreate() override;
    void OnDestroy() override;
    void OnActivated() override;
    void OnDeactivated() override;

protected:
    Collider() = default;

    void OnEnabledChanged() override;

    template <class T> static void DescribeBase(TypeBuilder<T>& t) { t.Field("isTrigger", &T::isTrigger); }
    // Subclasses call this when a shape field changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;

    PhysicsWorld* physics_ = nullptr;
    int32_t proxy_ = -1;
    uint32_t shapeRevision_ = 0;
};
