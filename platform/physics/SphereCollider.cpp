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

ColliderShape SphereCollider::ShapeAt(const Transform::Pose& pose) const {
    const Vector3 s = pose.scale;
    float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return ColliderShape::Sphere(pose.TransformPoint(center_), radius_ * scale);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    DescribeBase(t);
    t.Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
}

static ComponentRegistration<SphereCollider> registration("SphereCollider");
