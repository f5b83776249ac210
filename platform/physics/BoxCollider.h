#pragma once
// A box collider: `size` (local units, before the entity's scale) centred at `center` in the
// entity's local space. It turns and scales with its entity, so it is an oriented box in the
// world with each half size times the entity's world scale along that axis.

#include "platform/physics/Collider.h"

class BoxCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    Vector3 size() const { return size_; }
    void SetCenter(Vector3 center);
    void SetSize(Vector3 size);

    ColliderShape TurnedShape(Quaternion rotation, Vector3 scale) const override;

    static void Describe(TypeBuilder<BoxCollider>& t);

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one;
};
