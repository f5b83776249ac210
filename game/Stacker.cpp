/*
 * Keeps a drone level and a weapon level, each the index of a child model under its parent.
 * Initialize picks the starting models; after that Upgrade and Degrade choose the kind through
 * Select and hand the step to Switch. Only the sign of the amount counts, so each call moves at
 * most one level. Past the top an upgrade pays money instead, and below the bottom a degrade fails
 * the level.
 */
#include "game/Stacker.h"

#include "core/Mathf.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/tween/Tweens.h"
#include "template/GamePanel.h"
#include "template/LevelManager.h"
#include "template/UIManager.h"

#include <string>

using TamberTemplate::GamePanel;
using TamberTemplate::LevelManager;
using TamberTemplate::UIManager;

void Stacker::Initialize(int droneLevel, int weaponLevel) {
    // The levels are settled first because the stack lookups below index with them; -1 means there
    // is no model to look up.
    currentDroneLevel = ShowOnly(droneParent.Get(), droneLevel, "droneParent");
    currentWeaponLevel = ShowOnly(weaponParent.Get(), weaponLevel, "weaponParent");
    currentDroneStack = currentDroneLevel >= 0
                            ? droneParent->GetChild(currentDroneLevel)->entity().GetComponent<BaseStack>()
                            : nullptr;
    currentWeaponStack = currentWeaponLevel >= 0
                             ? weaponParent->GetChild(currentWeaponLevel)->entity().GetComponent<BaseStack>()
                             : nullptr;
}

int Stacker::ShowOnly(Transform* parent, int level, const char* field) {
    if (parent == nullptr || parent->childCount() == 0) {
        Log::Error("Stacker on \"" + name() + "\": " + field + " " +
                   (parent == nullptr ? "is missing" : "has no models"));
        return -1;
    }
    // Out-of-range levels are pulled in: with 4 models, 7 shows model 3 and -2 shows model 0.
    const int shown = Mathf::Clamp(level, 0, parent->childCount() - 1);
    for (int i = 0; i < parent->childCount(); ++i) {
        Entity& model = parent->GetChild(i)->entity();
        if (model.activeSelf() != (i == shown)) {
            model.SetActive(i == shown);
        }
    }
    return shown;
}

// The result points at the member fields, so Switch changes the real level and stack although it
// receives its Kind by value. Any type other than Weapon selects the drone.
Stacker::Kind Stacker::Select(BaseStack::StackType sType) {
    if (sType == BaseStack::StackType::Weapon) {
        return {weaponParent.Get(), &currentWeaponStack, &currentWeaponLevel};
    }
    return {droneParent.Get(), &currentDroneStack, &currentDroneLevel};
}

void Stacker::Upgrade(int a, BaseStack::StackType sType) {
    if (a <= 0) {
        return;
    }
    Kind kind = Select(sType);
    if (kind.parent == nullptr || kind.parent->childCount() == 0) {
        return;
    }
    // With 4 models, level 3 is the top and pays 3 * 2 = 6; the level and the model stay as they
    // are. A parent with a single model pays 0.
    if (*kind.level + 1 >= kind.parent->childCount()) {
        UIManager* ui = UIManager::instance.Get();
        GamePanel* panel = ui != nullptr ? ui->gamePanel.Get() : nullptr;
        if (panel == nullptr) {
            Log::Error("Stacker on \"" + name() + "\" is at the top level but there is no game panel to pay");
            return;
        }
        panel->SpawnMoney(*kind.level * 2);
        return;
    }
    Switch(kind, 1);
}

void Stacker::Degrade(int a, BaseStack::StackType sType) {
    if (a >= 0) {
        return;
    }
    Kind kind = Select(sType);
    if (kind.parent == nullptr || kind.parent->childCount() == 0) {
        return;
    }
    // Fails without stepping, so the bottom model stays shown and the level is not lowered.
    if (*kind.level <= 0) {
        if (LevelManager* manager = LevelManager::instance.Get()) {
            manager->Fail();
        } else {
            Log::Error("Stacker on \"" + name() +
                       "\" stepped below the bottom level but there is no LevelManager to fail");
        }
        return;
    }
    Switch(kind, -1);
}

void Stacker::Switch(Kind kind, int step) {
    // A level of -1 has no old model to switch off.
    if (*kind.level >= 0 && *kind.level < kind.parent->childCount()) {
        kind.parent->GetChild(*kind.level)->entity().SetActive(false);
    }
    *kind.level += step;
    if (*kind.level < 0 || *kind.level >= kind.parent->childCount()) {
        *kind.stack = nullptr;
        return;
    }
    // The stored stack is replaced even when the model has none, so it never keeps pointing at the
    // previous model's stack.
    BaseStack* stack = kind.parent->GetChild(*kind.level)->entity().GetComponent<BaseStack>();
    *kind.stack = stack;
    if (stack == nullptr) {
        Log::Error("Stacker on \"" + name() + "\": model " + std::to_string(*kind.level) + " of \"" +
                   kind.parent->entity().name() + "\" has no stack to activate");
        return;
    }
    // Nothing in this method switches the new model on; the step ends with the stack's own
    // activation.
    stack->ActivateStack();
}

void Stacker::Shake(float degree) {
    Transform& t = transform();
    // Finishes an earlier shake first, so the new one starts from the settled rotation and
    // repeated hits do not add up to a lasting tilt.
    Tweens::CompleteAll(&t, false);
    Tweens::PunchRotation(t, t.forward() * degree, 0.5f, 5, 0.0f);
}

void Stacker::Describe(TypeBuilder<Stacker>& t) {
    t.Field("droneParent", &Stacker::droneParent).Field("weaponParent", &Stacker::weaponParent);
}

static ComponentRegistration<Stacker> registration("Stacker");
