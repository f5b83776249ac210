/*
 * A press passes through three stages that share the pointer record, the start points and the
 * slide flag. OnPointerDown fills them, OnPhysicsStep measures the finger against them to raise
 * the drag, joystick and slide events, and OnPointerUp drops the record, which idles the stepping,
 * and then decides on a tap. CastPointerRay leaves its result in `hit`, which both the ray events
 * and the pick read. Drags and slides are measured in viewport units, the joystick and the tap in
 * pixels.
 */
#include "template/InputManager.h"

#include "core/Vector3.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "template/CameraManager.h"
#include "template/IPickable.h"
#include "template/UIManager.h"

#include <cmath>

namespace TamberTemplate {

void InputManager::OnCreate() {
    if (!instance) {
        instance = this;
    }
}

void InputManager::OnStart() {
    Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    cursor = first != nullptr ? first->entity().GetComponent<RectTransform>() : nullptr;
    if (RectTransform* c = cursor.Get()) {
        // Scale zero hides the cursor until a press grows it, even if useCursor is off now and
        // switched on later.
        c->transform().SetLocalScale(Vector3::zero);
    } else if (useCursor) {
        Log::Error("InputManager on \"" + name() +
                   "\" uses a cursor but its element has no first child with a RectTransform to show");
    }
}

Vector2 InputManager::ToViewport(Vector2 screen) const {
    const Vector2 size = world().screenSize();
    return {screen.x / size.x, screen.y / size.y};
}

void InputManager::CastPointerRay(Vector2 screen) {
    // Cleared first, so that without a camera the listeners get an empty hit and not the previous
    // ray's.
    hit = RaycastHit();
    CameraManager* manager = CameraManager::instance.Get();
    Camera* camera = manager != nullptr ? manager->cam.Get() : nullptr;
    if (camera == nullptr) {
        return;
    }
    Ray ray = camera->ScreenPointToRay(screen + rayOffset);
    Physics::Raycast(ray, hit, RAY_LENGTH, selectedLayers);
}

void InputManager::PlaceCursor(Vector2 viewport) {
    RectTransform* c = cursor.Get();
    if (c == nullptr) {
        return;
    }
    const Vector2 screen = world().screenSize();
    // Without a UI hub the canvas size is the screen's over the canvas's scale.
    UIManager* ui = UIManager::instance.Get();
    const Vector2 canvas = ui != nullptr ? ui->canvasSize : screen / Canvas::ScaleFactorOf(c->transform());
    // The offset is in pixels and must become a viewport fraction first: 54 on a screen 1080 wide
    // moves the cursor by 0.05 of the canvas width.
    const Vector2 point = viewport + Vector2(rayOffset.x / screen.x, rayOffset.y / screen.y);
    c->SetAnchoredPosition(Vector2::Scale(canvas, point));
}

void InputManager::OnPointerDown(PointerEventData& data) {
    // These listeners run before the record and the start points of this press are stored.
    onDown.Invoke();
    eventData = &data;

    const Vector2 screen = data.position;
    CastPointerRay(screen);
    onClickRaycast.Invoke(hit);
    if (enablePick) {
        if (Entity* picked = hit.entity.Get()) {
            if (IPickable* pickable = picked->GetComponent<IPickable>()) {
                pickable->OnPick();
            }
        }
    }

    startPointView = ToViewport(screen);
    // The first drag step then measures from the press point, not from where the last drag ended.
    lastPointView = startPointView;
    startPointRaw = screen;
    slideTriggered = false;

    if (useCursor) {
        if (RectTransform* c = cursor.Get()) {
            // A shrink still running from the last release is finished first, so it cannot work
            // against the growth below.
            Tweens::CompleteAll(&c->transform(), false);
            PlaceCursor(startPointView);
            Tweens::Scale(c->transform(), 1.0f, CURSOR_TWEEN);
        }
    }
}

void InputManager::OnPhysicsStep() {
    PointerEventData* data = eventData.Get();
    if (data == nullptr) {
        return;
    }
    const Vector2 screen = data->position;
    // A ray every step only for those who listen to it.
    if (onDragRaycast.ListenerCount() > 0) {
        CastPointerRay(screen);
        onDragRaycast.Invoke(hit);
    }

    const Vector2 v = ToViewport(screen);
    onDragDelta.Invoke(v - lastPointView);

    const Vector2 fromPress = screen - startPointRaw;
    // Clamping the length keeps the direction: 30 right and 40 up gives (0.3, 0.4), while 300
    // right is cut to 100 and gives (1, 0).
    const Vector3 stick = Vector3::ClampMagnitude(Vector3(fromPress.x, fromPress.y, 0.0f), JOYSTICK_RANGE);
    onJoystick.Invoke(Vector2(stick.x, stick.y) * (1.0f / JOYSTICK_RANGE));

    if (!slideTriggered) {
        // Measured from the press and not from the last step, so a slow drag counts too: from 0.5
        // to 0.71 across is 0.21, past 0.2, and sends 1.
        const Vector2 travel = v - startPointView;
        // Sideways wins when both thresholds are passed in the same step.
        if (std::fabs(travel.x) > HORIZONTAL_SLIDE) {
            slideTriggered = true;
            horizontalSlide.Invoke(travel.x > 0.0f ? 1 : -1);
        } else if (std::fabs(travel.y) > VERTICAL_SLIDE) {
            slideTriggered = true;
            verticalSlide.Invoke(travel.y > 0.0f ? 1 : -1);
        }
    }

    lastPointView = v;
    // Only a picture shows the cursor: where nothing draws the world it stays where the press
    // put it.
    if (useCursor && world().drawn()) {
        PlaceCursor(v);
    }
}

void InputManager::OnPointerUp(PointerEventData& data) {
    eventData.Reset();
    onUp.Invoke();
    // Squared lengths save the root: 30 by 30 pixels is 1800, below 2500, and taps; 40 by 40 is
    // 3200 and does not. Only the end points count, so a finger that wanders off and returns still
    // taps.
    if ((data.position - startPointRaw).sqrMagnitude() < TAP_DISTANCE * TAP_DISTANCE) {
        onTap.Invoke();
    }
    if (RectTransform* c = cursor.Get()) {
        // The scale test also shrinks a cursor left visible when useCursor was switched off during
        // the press.
        if (useCursor || c->transform().localScale().x > 0.01f) {
            Tweens::Scale(c->transform(), 0.0f, CURSOR_TWEEN);
        }
    }
}

void InputManager::AddLayer(const std::vector<std::string>& layerN) {
    selectedLayers = selectedLayers.value | LayerMask::GetMask(layerN);
}

void InputManager::RemoveLayer(const std::vector<std::string>& layerN) {
    // Clears just the named bits; a layer that was not in the mask stays out.
    selectedLayers = selectedLayers.value & ~LayerMask::GetMask(layerN);
}

void InputManager::Describe(TypeBuilder<InputManager>& t) {
    t.Field("selectedLayers", &InputManager::selectedLayers)
        .Field("useCursor", &InputManager::useCursor)
        .Field("enablePick", &InputManager::enablePick)
        .Field("rayOffset", &InputManager::rayOffset);
}

static ComponentRegistration<InputManager> registration("InputManager");

} // namespace TamberTemplate
