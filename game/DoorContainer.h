#pragma once
// A group of doors side by side across the road; the craft passes one of them. Before the first
// frame the group dresses each door by its type from the icon table and listens to it. A group
// with two or more weapon doors is dressed as a choice between two named weapons (every weapon
// door still raises the weapon level by one): the group label reads "Weapon", doors 0 and 1 get
// two different weapon names, and one door, drawn at random, gets the other weapon icon. The
// draws come from the shared generator in the order: that door, the first name, the step to the
// second name.
//
// When any door is passed, every other door sinks and the label area shrinks away; it is
// destroyed 0.6 s later.

#include "core/Ref.h"
#include "game/BaseStack.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

class Door;
class DoorIconScriptable;
class Sprite;
class TextLabel;
class Transform;

class DoorContainer : public Component {
public:
    struct DoorC {
        Ref<Door> door;
        BaseStack::StackType doorType = BaseStack::StackType::Drone;

        static void Describe(TypeBuilder<DoorC>& t);
    };

    static constexpr std::array<std::string_view, 5> WEAPON_NAMES = {
        "Energy Weapon", "Laser Weapon", "Rifle Turret", "Plasma Weapon", "Pistol Turret"};
    static constexpr std::string_view WEAPON_LABEL = "Weapon";

    std::vector<DoorC> doors;
    std::shared_ptr<const DoorIconScriptable> doorIcons;
    Ref<Transform> textArea;

    void OnStart() override;

    static void Describe(TypeBuilder<DoorContainer>& t);

private:
    void DoorPassed();

    Ref<TextLabel> doorText;
    std::shared_ptr<const Sprite> otherWeaponIcon;
};
