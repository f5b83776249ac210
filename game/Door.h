#pragma once
// One gate of a door group. The group dresses it at start (Initialize: type, colours, icon,
// caption); when the craft flies through, the door goes inert, tells its group (OnPass, which
// sinks the other doors), tells listeners which runner passed (OnPlayerPass), gives a medium
// haptic pulse when vibration is on, raises the runner's level of the door's type by one and
// tips over. Disable() makes a door inert and sinks it: down 3 and, after half a second, to half
// its size. A door never becomes active again.
//
// Only a collider with a runner on its object or an ancestor passes a door; anything else that
// reaches the trigger is ignored and the door stays active, so stray debris cannot use up a
// group.

#include "core/Event.h"
#include "core/Ref.h"
#include "game/BaseStack.h"
#include "game/DoorIconScriptable.h"
#include "game/OnPlayerPassed.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

class MeshRenderer;
class Sprite;
class SpriteRenderer;
class TextLabel;

class Door : public Component {
public:
    // Frame colour and backdrop colour codes per door type.
    static constexpr const char* DRONE_MAIN_COLOR = "0E4ECF";
    static constexpr const char* DRONE_BACK_COLOR = "83B7EC";
    static constexpr const char* WEAPON_MAIN_COLOR = "CF9E0E";
    static constexpr const char* WEAPON_BACK_COLOR = "ECD783";

    std::vector<Ref<MeshRenderer>> changeColorObjs;
    Ref<SpriteRenderer> iconR;
    Ref<SpriteRenderer> backG;
    BaseStack::StackType doorType = BaseStack::StackType::Drone;
    Event<> OnPass;
    OnPlayerPassed OnPlayerPass;
    bool disabled = false;

    // `holder` is the icon-table entry for `sT`; null (a type missing from the table) leaves
    // the icon and caption as they are and is reported.
    void Initialize(BaseStack::StackType sT, const DoorIconScriptable::IconHolder* holder);
    void ChangeIcon(std::shared_ptr<const Sprite> nIcon);
    void ChangeText(const std::string& t);
    void Disable();

    void OnTriggerContact(Collider& other) override;

    static void Describe(TypeBuilder<Door>& t);

private:
    void DisableCols();

    Ref<TextLabel> doorText;
};
