#pragma once
// A target wall: bullets chip cells off it from the outside in as its health falls, and it
// bursts when the health is gone. The craft flying into a standing wall costs it a level (or,
// for a bonus wall of the finish run, ends the run).
//
// Layout: child 0 of the wall is the intact model, shown until the first hit of any size swaps
// it for the cells, the direct children of `cellParent`, each with a rigid body that stays
// kinematic while the cell holds. The wall's own trigger collider sits on its root. While the
// wall stands, the cells kept are those within (health / maxHealth) x RANGE of the wall's
// origin, and any cell 0.5 or more below the origin; a cell knocked off is pushed outward
// (faster the further out it is) and destroyed 1.5 s later. A burst switches the collider off
// and flings every cell left.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <string>

class Transform;

class HitTarget : public Component {
public:
    static constexpr float RANGE = 1.31f;
    // Cells further below the wall's origin than this stay until the wall bursts.
    static constexpr float LOW_CELL_DEPTH = 0.5f;
    static constexpr float CELL_LIFETIME = 1.5f;

    void Damage(int dmg);
    void SetBonus();

    int currentHealth() const { return health; }
    bool isBonus() const { return bonus; }

    void OnStart() override;
    void OnTriggerContact(Collider& other) override;

    static void Describe(TypeBuilder<HitTarget>& t);
    bool ValidateData(std::string& error) const;

private:
    // Unhooks a cell: it falls free, pushed along its offset from the wall, and goes 1.5 s later.
    void KnockOff(Transform& cell, Vector3 offset);

    int maxHealth = 100;
    Ref<Transform> cellParent;
    int health = 0;
    bool bonus = false;
};
