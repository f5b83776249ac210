#pragma once
// A target wall: bullets chip cells off it from the outside in as its health falls, and it
// bursts when the health is gone. The craft flying into a standing wall costs it a level (or,
// for a bonus wall of the finish run, ends the run).

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Transform;

class HitTarget : public Component {
public:
    static constexpr float RANGE = 1.31f;

    void Damage(int dmg);
    void SetBonus();
};
