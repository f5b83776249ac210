#pragma once
// Turns one finger (or mouse button) on the input element of the canvas into the game's input
// events: press, release, tap, the drag movement of every physics step in viewport units, a
// joystick vector, one slide per press, and pointer rays from the camera.

#include "core/Event.h"
#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/RaycastHit.h"

namespace TamberTemplate {

using OnClickEvent = Event<RaycastHit>;
using OnDeltaEvent = Event<Vector2>;
using OnSlideEvent = Event<int>;

class InputManager : public Component {
public:
    Event<> onDown;
    OnClickEvent onClickRaycast;
    OnClickEvent onDragRaycast;
    OnDeltaEvent onDragDelta;
    OnDeltaEvent onJoystick;
    OnSlideEvent horizontalSlide;
    OnSlideEvent verticalSlide;
    Event<> onUp;
    Event<> onTap;

    static inline Ref<InputManager> instance;
};

} // namespace TamberTemplate
