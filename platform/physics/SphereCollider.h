#pragma once
// A sphere collider: `radius` around `center` in the entity's local space. Under a non-uniform
// scale it stays a sphere, with the radius times the largest scale factor.

#include "platform/physics/Collider.h"

class SphereCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    float radius() const { return radius_; }
    void SetCenter(Vector3 center);
    void SetRadius(float radius);

    ColliderShape TurnedShape(Quaternion rotation, Vector3 scale) const override;

    static void Describe(TypeBuilder<SphereCollider>& t);

private:
    Vector3 center_;
    float radius_ = 0.5f;
};
