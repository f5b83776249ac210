/*
 * Turns a local centre and radius into the shape the physics places, and reports each change made
 * through the setters.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/Transform.h"

#include <cmath>

void SphereCollider::SetCenter(Vector3 center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

ColliderShape SphereCollider::TurnedShape(Quaternion rotation, Vector3 scale) const {
    float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return ColliderShape::Sphere(rotation * Vector3::Scale(scale, center_), radius_ * largest);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    DescribeBase(t);
    t.Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
}

static ComponentRegistration<SphereCollider> registration("SphereCollider");
