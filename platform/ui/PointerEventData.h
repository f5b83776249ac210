#pragma once
// The UI event system's record of the pointer (one finger). Handlers get it with every
// pointer-down, pointer-up and click; it is the same record for the whole run, so a handler
// that keeps it (as a Ref) sees `position` follow the finger while it is down: the event system
// updates it at the start of every frame, before the physics steps.

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector2.h"

class Entity;

class PointerEventData : public Object {
public:
    // Screen position in logical pixels (origin lower-left, Y up).
    Vector2 position;
    // Movement since the previous pointer event.
    Vector2 delta;
    // Where the current (or last) press began.
    Vector2 pressPosition;
    bool pressed = false;
    // The element whose handler got the down: the up goes to it, and a click needs the up over it.
    Ref<Entity> pointerPress;
    // The raycast target under the press.
    Ref<Entity> rawPointerPress;
    // The raycast target under the pointer at the latest down or up (empty over nothing).
    Ref<Entity> pointerCurrentRaycast;
};
