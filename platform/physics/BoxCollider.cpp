/*
 * Turns a box's centre and size into an oriented shape: the entity's scale is applied to both
 * before the rotation turns the centre, and each setter ends in ShapeChanged so the physics learns
 * of the edit.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/Transform.h"

void BoxCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    ShapeChanged();
}

ColliderShape BoxCollider::TurnedShape(Quaternion rotation, Vector3 scale) const {
    return ColliderShape::Box(rotation * Vector3::Scale(scale, center_), rotation,
                              Vector3::Scale(scale, size_) * 0.5f);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    DescribeBase(t);
    t.Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}

static ComponentRegistration<BoxCollider> registration("BoxCollider");
