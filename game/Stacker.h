#pragma once
// A self-contained level switcher for a drone model and a weapon model: one child active under
// each parent, the child index being the level. A step up at the top pays level x 2 money
// instead; a step down at the bottom fails the level. Only the sign of the amount matters, a step
// is always one level. The model switched to is activated through its stack (with a fresh
// immunity window); the old one is merely deactivated, so its pending end of immunity still runs.
// Initialize shows the chosen models without activating their stacks.

#include "core/Ref.h"
#include "game/BaseStack.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class Transform;

class Stacker : public Component {
public:
    Ref<Transform> droneParent;
    Ref<Transform> weaponParent;

    void Initialize(int droneLevel, int weaponLevel);
    void Upgrade(int a, BaseStack::StackType sType);
    void Degrade(int a, BaseStack::StackType sType);
    void Shake(float degree);

    int droneLevel() const { return currentDroneLevel; }
    int weaponLevel() const { return currentWeaponLevel; }
    BaseStack* droneStack() const { return currentDroneStack.Get(); }
    BaseStack* weaponStack() const { return currentWeaponStack.Get(); }

    static void Describe(TypeBuilder<Stacker>& t);

private:
    struct Kind {
        Transform* parent;
        Ref<BaseStack>* stack;
        int* level;
    };
    Kind Select(BaseStack::StackType sType);
    // Shows child `level` of `parent` and hides the others; returns the level clamped to the
    // children, or -1 (reported) when there are none.
    int ShowOnly(Transform* parent, int level, const char* field);
    // Deactivates the current model, moves the level by `step` and activates the new model's stack.
    void Switch(Kind kind, int step);

    Ref<BaseStack> currentDroneStack;
    Ref<BaseStack> currentWeaponStack;
    int currentDroneLevel = 0;
    int currentWeaponLevel = 0;
};
