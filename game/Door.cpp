/*
 * Dresses a door, then takes it out of play in one of two ways: OnTriggerContact tips the door
 * that was flown through, and Disable sinks one that was not. Both go through DisableCols, and the
 * `disabled` flag set there lets only the first of them act. A pass runs in a fixed order: door
 * inert, group, listeners, haptics, level, tilt.
 */
#include "game/Door.h"

#include "core/Random.h"
#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/Haptics.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tweens.h"
#include "template/DataManager.h"
#include "utils/MaterialUtils.h"

using TamberTemplate::DataManager;
using TamberUtils::MaterialManagament::MaterialUtils;

void Door::Initialize(BaseStack::StackType sT, const DoorIconScriptable::IconHolder* holder) {
    doorType = sT;
    const bool weapon = sT == BaseStack::StackType::Weapon;
    const Color mainColor = MaterialUtils::GetColor(weapon ? WEAPON_MAIN_COLOR : DRONE_MAIN_COLOR);
    const Color backColor = MaterialUtils::GetColor(weapon ? WEAPON_BACK_COLOR : DRONE_BACK_COLOR);

    if (SpriteRenderer* back = backG.Get()) {
        back->SetColor(backColor.WithAlpha(0.5f));
    }
    for (const Ref<MeshRenderer>& part : changeColorObjs) {
        MeshRenderer* renderer = part.Get();
        // material() gives this renderer's own copy, so doors that share a material can still
        // differ in colour.
        Material* own = renderer != nullptr ? renderer->material() : nullptr;
        if (own != nullptr) {
            own->SetColor(Material::BASE_COLOR, mainColor);
        }
    }

    // The colours depend on the type alone and are already set here, so a door without a table
    // entry still shows its type by colour.
    if (holder == nullptr) {
        Log::Error("Door on \"" + name() + "\": the icon table has no entry for door type " +
                   (weapon ? "Weapon" : "Drone") + ", so the door keeps its icon and caption");
        return;
    }
    ChangeIcon(holder->icon);
    ChangeText(holder->typeName);
}

void Door::ChangeIcon(std::shared_ptr<const Sprite> nIcon) {
    if (SpriteRenderer* icon = iconR.Get()) {
        icon->SetSprite(std::move(nIcon));
    }
}

void Door::ChangeText(const std::string& t) {
    if (TextLabel* label = doorText.Get()) {
        label->SetText(t);
    }
}

void Door::Disable() {
    if (disabled) {
        return;
    }
    DisableCols();
    Transform& t = transform();
    // Relative, so the door sinks 3 from where it stands instead of moving to height -3. The scale
    // tween waits out this half second and ends after one second.
    Tweens::MoveY(t, -3.0f, 0.5f).SetRelative();
    Tweens::Scale(t, 0.5f, 0.5f).SetDelay(0.5f);
}

void Door::DisableCols() {
    // Set even when the door has no collider, because Disable and OnTriggerContact both test this
    // flag.
    disabled = true;
    if (Collider* own = GetComponent<Collider>()) {
        own->SetEnabled(false);
    }
}

void Door::OnTriggerContact(Collider& other) {
    if (disabled) {
        return;
    }
    PlayerController* runner = other.entity().GetComponentInParent<PlayerController>();
    if (runner == nullptr) {
        return;
    }
    // Must come before OnPass: the group answers by calling Disable on all its doors, this one
    // included, and the flag makes that call return, so this door tips instead of sinking.
    DisableCols();
    OnPass.Invoke();
    OnPlayerPass.Invoke(*runner);
    DataManager* data = DataManager::instance.Get();
    if (data != nullptr && data->vibration) {
        world().haptics().Medium();
    }
    runner->DoorPassed(1, doorType);
    // Gives each tipped door its own roll of up to 15 degrees to either side.
    const float z = Random::Range(-15.0f, 15.0f);
    Tweens::LocalRotate(transform(), {90.0f, 0.0f, z}, 0.4f, RotateMode::Fast);
}

void Door::Describe(TypeBuilder<Door>& t) {
    t.Field("changeColorObjs", &Door::changeColorObjs)
        .Field("iconR", &Door::iconR)
        .Field("backG", &Door::backG)
        .Field("doorType", &Door::doorType)
        .Field("doorText", &Door::doorText);
}

static ComponentRegistration<Door> registration("Door");
