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

ColliderShape SphereCollider::WorldShape() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return ColliderShape::Sphere(t.TransformPoint(center_), radius_ * scale);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    DescribeBase(t);
    t.Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
}

static ComponentRegistration<SphereCollider> registration("SphereCollider");
