/*
 * Sets up a row of doors at start and closes it after the first pass. OnStart initializes each
 * door and subscribes DoorPassed to its OnPass; only afterwards does it overwrite icons and
 * captions for a weapon choice, since Initialize would otherwise replace them. When a door is
 * flown through, its event runs DoorPassed, which disables the row and removes the label area.
 */
#include "game/DoorContainer.h"

#include "core/Random.h"
#include "game/Door.h"
#include "game/DoorIconScriptable.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tweens.h"

#include <string>

void DoorContainer::OnStart() {
    if (!doorIcons) {
        Log::Error("DoorContainer on \"" + name() +
                   "\" has no icon table (doorIcons), so its doors go undressed");
    }
    int weaponDoors = 0;
    for (size_t i = 0; i < doors.size(); ++i) {
        Door* door = doors[i].door.Get();
        if (door == nullptr) {
            Log::Error("DoorContainer on \"" + name() + "\": door " + std::to_string(i) + " is missing");
            continue;
        }
        // Without a table the holder is null, and Initialize still sets the door's type and
        // colours.
        const DoorIconScriptable::IconHolder* holder =
            doorIcons ? doorIcons->GetHolder(doors[i].doorType) : nullptr;
        door->Initialize(doors[i].doorType, holder);
        door->OnPass.AddListener(Callback::Of<&DoorContainer::DoorPassed>(this));
        if (doors[i].doorType == BaseStack::StackType::Weapon) {
            ++weaponDoors;
        }
    }
    // Two counted weapon doors also guarantee that doors[0] and doors[1] exist for the captions
    // below.
    if (weaponDoors < 2) {
        return;
    }

    // The upper bound is exclusive, so the result is a valid index. This draw and the next two do
    // not depend on whether the doors they affect are present, so the number of draws stays the
    // same.
    const int a = Random::Range(0, static_cast<int>(doors.size()));
    if (TextLabel* label = doorText.Get()) {
        label->SetText(std::string(WEAPON_LABEL));
    }
    const int b = Random::Range(0, 5);
    // A step of 1 to 3 round the five names never lands back on the first.
    const int c = Random::Range(1, 4);
    if (Door* other = doors[static_cast<size_t>(a)].door.Get()) {
        other->ChangeIcon(otherWeaponIcon);
    }
    if (Door* first = doors[0].door.Get()) {
        first->ChangeText(std::string(WEAPON_NAMES[static_cast<size_t>(b)]));
    }
    if (Door* second = doors[1].door.Get()) {
        // The remainder wraps round the five names: b = 4 and c = 3 give 7 % 5 = 2.
        second->ChangeText(std::string(WEAPON_NAMES[static_cast<size_t>((b + c) % 5)]));
    }
}

void DoorContainer::DoorPassed() {
    for (DoorC& entry : doors) {
        if (Door* door = entry.door.Get()) {
            // The passed door is in this list too, but it is already marked disabled, so its call
            // returns at once.
            door->Disable();
        }
    }
    if (Transform* area = textArea.Get()) {
        Tweens::Scale(*area, 0.0f, 0.5f).SetEase(Ease::OutExpo);
        // The 0.6 s delay lets the 0.5 s shrink finish before its target is destroyed.
        world().Destroy(area->entity(), 0.6f);
    }
}

void DoorContainer::DoorC::Describe(TypeBuilder<DoorC>& t) {
    t.Field("door", &DoorC::door).Field("doorType", &DoorC::doorType);
}

void DoorContainer::Describe(TypeBuilder<DoorContainer>& t) {
    t.Field("doors", &DoorContainer::doors)
        .Field("doorIcons", &DoorContainer::doorIcons)
        .Field("textArea", &DoorContainer::textArea)
        .Field("doorText", &DoorContainer::doorText)
        .Field("otherWeaponIcon", &DoorContainer::otherWeaponIcon);
}

static ComponentRegistration<DoorContainer> registration("DoorContainer");
