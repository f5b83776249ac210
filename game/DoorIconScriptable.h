#pragma once
// The read-only table a door group dresses its doors from: for each stack type the door icon
// and the caption ("Drone", "Weapon"). Loaded once from a data file under content/data/ and
// shared by every group that names it:
//
//   { "type": "DoorIconScriptable",
//     "icons": [ { "type": "Drone", "icon": "sprites/door-drone", "typeName": "Drone" }, ... ] }
//
// Look-ups return the first entry of a type; a type without an entry has none (null), which
// the door reports as a data fault.

#include "game/BaseStack.h"
#include "platform/content/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

class Sprite;

class DoorIconScriptable {
public:
    struct IconHolder {
        BaseStack::StackType type = BaseStack::StackType::Drone;
        std::shared_ptr<const Sprite> icon;
        std::string typeName;

        static void Describe(TypeBuilder<IconHolder>& t);
    };

    DoorIconScriptable() = default;
    // A table made in code (tools and tests); the game loads its table from data.
    explicit DoorIconScriptable(std::vector<IconHolder> entries) : icons(std::move(entries)) {}

    // The first entry of that type, or null.
    const IconHolder* GetHolder(BaseStack::StackType type) const;
    // The icon of the first entry of that type, or null.
    std::shared_ptr<const Sprite> GetIcon(BaseStack::StackType type) const;

    static void Describe(TypeBuilder<DoorIconScriptable>& t);

private:
    std::vector<IconHolder> icons;
};
