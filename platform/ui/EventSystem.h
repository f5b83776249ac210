#pragma once
// The UI event system: turns device pointer events (logical pixels, queued on World::Pointer()
// by a front end, an input script or the bot) into pointer-down, pointer-up and click calls on
// UI elements.
//
// At the start of a frame it takes every queued event and moves the pointer record to the
// newest position, so the physics steps of that frame see where the finger is. After the
// physics steps it delivers the events in order:
// - The target of a down or up is the topmost raycast target under the pointer: an active,
//   enabled graphic with `raycastTarget` under a canvas, not on or below an element whose canvas
//   group stops blocking; drawing order is tree order, later on top.
// - A down goes to the nearest pointer-down handler on the target or its ancestors, and the
//   press remembers the nearest up and click handlers from there.
// - The up goes to the remembered up handler wherever the finger is; then, when the nearest
//   click handler under the release is the one remembered, that handler gets the click.
// Handlers are components implementing IPointerDownHandler, IPointerUpHandler or
// IPointerClickHandler; every active, enabled one on the handler's entity is called.

#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/PointerInput.h"
#include "platform/WorldSystem.h"
#include "platform/ui/PointerEventData.h"

#include <memory>
#include <vector>

class Canvas;
class Entity;
class Graphic;
class Transform;

class EventSystem : public WorldSystem {
public:
    EventSystem();

    void ReadInput(World& world) override;
    void DeliverPointer(World& world) override;

    // The live pointer record.
    PointerEventData& pointer() { return *pointer_; }
    // The topmost raycast target under a screen point, or null.
    Graphic* Raycast(World& world, Vector2 screen) const;

    // Canvases follow the screen size; they register themselves at creation.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    void Deliver(World& world, const PointerEvent& e);
    void MoveTo(Vector2 position);

    std::unique_ptr<PointerEventData> pointer_;
    std::vector<PointerEvent> pending_;
    // The position the next event's delta is measured from.
    Vector2 cursor_;
    Ref<Entity> upHandler_;
    Ref<Entity> clickHandler_;
    std::vector<Ref<Canvas>> canvases_;
    // The outermost canvases a raycast walks, in tree order; kept so a raycast allocates nothing.
    mutable std::vector<const Transform*> raycastRoots_;
};
