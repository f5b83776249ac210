#pragma once
// Turns one finger (or mouse button) on the input element of the canvas into the game's input
// events: press, release, tap, the drag movement of every physics step in viewport units, a
// joystick vector, one slide per press, and pointer rays from the camera.
//
// It sits on a UI element and takes the event system's pointer-down and pointer-up for presses
// that land there. It keeps the event system's live pointer record while a finger is down and
// samples its position once per physics step; the record follows the finger at the start of
// each frame, so the drag deltas of a press add up to the finger's whole travel, whatever the
// frame and step rates (a second step within one frame reports zero). Screen positions are
// logical pixels; viewport positions divide them by the screen size read anew at each use.
//
// The pointer rays need CameraManager.instance.cam; without a camera every ray misses and the
// events still come. A press always casts one; a drag casts one each physics step only while
// something listens to onDragRaycast. The cursor (the input element's first child) is placed in
// canvas units through UIManager.instance.canvasSize, at the press and, in a World something
// draws, at every step of the drag.
//
// A scene singleton: it claims `instance` when no live one exists and goes with its scene.

#include "core/Event.h"
#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"

#include <string>
#include <vector>

class PointerEventData;
class RectTransform;

namespace TamberTemplate {

using OnClickEvent = Event<RaycastHit>;
using OnDeltaEvent = Event<Vector2>;
using OnSlideEvent = Event<int>;

class InputManager : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // Joystick vectors reach length 1 this many pixels from the press point.
    static constexpr float JOYSTICK_RANGE = 100.0f;
    // Viewport travel a slide needs, sideways and up or down.
    static constexpr float HORIZONTAL_SLIDE = 0.2f;
    static constexpr float VERTICAL_SLIDE = 0.1f;
    // A release closer than this many pixels to the press point is a tap.
    static constexpr float TAP_DISTANCE = 50.0f;
    static constexpr float RAY_LENGTH = 1000.0f;
    static constexpr float CURSOR_TWEEN = 0.3f;

    // The record of the press in progress; empty while no pointer is down.
    Ref<PointerEventData> eventData;
    Event<> onDown;
    OnClickEvent onClickRaycast;
    OnClickEvent onDragRaycast;
    OnDeltaEvent onDragDelta;
    OnDeltaEvent onJoystick;
    OnSlideEvent horizontalSlide;
    OnSlideEvent verticalSlide;
    Event<> onUp;
    Event<> onTap;
    LayerMask selectedLayers;
    bool useCursor = false;
    bool enablePick = true;
    Ref<RectTransform> cursor;

    static inline thread_local Ref<InputManager> instance;

    // The last pointer ray's hit.
    RaycastHit hit;
    // Screen pixels added to the finger for the rays and the cursor.
    Vector2 rayOffset;
    Vector2 startPointView;
    Vector2 lastPointView;
    Vector2 startPointRaw;
    bool slideTriggered = false;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    // Adds the named layers to, or takes them out of, the layers the pointer rays can hit.
    void AddLayer(const std::vector<std::string>& layerN);
    void RemoveLayer(const std::vector<std::string>& layerN);

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    static void Describe(TypeBuilder<InputManager>& t);

private:
    // Casts from the camera through the screen point plus rayOffset into `hit`.
    void CastPointerRay(Vector2 screen);
    Vector2 ToViewport(Vector2 screen) const;
    void PlaceCursor(Vector2 viewport);
};

} // namespace TamberTemplate
