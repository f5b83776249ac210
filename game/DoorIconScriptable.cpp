/*
 * Finds the door dressing of a stack type by scanning the entries in order, with GetIcon built on
 * GetHolder.
 */
#include "game/DoorIconScriptable.h"

#include "platform/render/Sprite.h"

const DoorIconScriptable::IconHolder* DoorIconScriptable::GetHolder(BaseStack::StackType type) const {
    for (const IconHolder& holder : icons) {
        if (holder.type == type) {
            // Points into `icons`, so the result must not be kept longer than the table itself.
            return &holder;
        }
    }
    return nullptr;
}

std::shared_ptr<const Sprite> DoorIconScriptable::GetIcon(BaseStack::StackType type) const {
    const IconHolder* holder = GetHolder(type);
    // Null can mean that the type has no entry or that its entry has no icon.
    return holder != nullptr ? holder->icon : nullptr;
}

void DoorIconScriptable::IconHolder::Describe(TypeBuilder<IconHolder>& t) {
    t.Field("type", &IconHolder::type)
        .Field("icon", &IconHolder::icon)
        .Field("typeName", &IconHolder::typeName);
}

void DoorIconScriptable::Describe(TypeBuilder<DoorIconScriptable>& t) {
    t.Field("icons", &DoorIconScriptable::icons);
}

static DataAssetRegistration<DoorIconScriptable> registration("DoorIconScriptable");
