#pragma once
// The weapon stack: one object per weapon level under the runner's weapon parent. Each Fire call
// runs its countdown down by the frame time; when it has run out, a volley leaves, one bullet
// from each fire point (in order, along the point's forward) taken from object pool 0, and the
// countdown restarts at 1 / firerate. The countdown stands still between Fire calls; the first
// call fires at once; a firerate of 0 fires once and never again.
//
// A pool that hands out nothing (no template, or no pool 0) skips that bullet; the pool reports
// its own fault at start-up.

#include "core/Ref.h"
#include "game/BaseStack.h"

#include <string>
#include <vector>

class Transform;

class Weapon : public BaseStack {
public:
    static constexpr float BULLET_SPEED = 10.0f;
    static constexpr int BULLET_POOL = 0;

    void Fire();
    void ActivateStack() override;
    void DestroyStack() override;

    float fireRate() const { return firerate; }
    const std::vector<Ref<Transform>>& muzzles() const { return firePoints; }
    int bulletDamage() const { return damage; }
    // For code that builds a weapon rather than loading one.
    void Configure(float rate, std::vector<Ref<Transform>> points, int bulletDamage);

    static void Describe(TypeBuilder<Weapon>& t);

private:
    float firerate = 2.0f;
    std::vector<Ref<Transform>> firePoints;
    int damage = 0;
    float fireTimer = 0.0f;
    bool reportedBadBullet_ = false;
};
