#pragma once
// The root of a UI tree: a screen-space canvas the size of the logical screen, one canvas unit
// per logical pixel, its lower-left corner at the world origin, so canvas points, screen points
// and the world positions of UI elements are the same numbers. It sits on an entity that has a
// RectTransform and no UI parent; it follows the screen size, keeping every element's anchored
// position. A canvas under another UI rect is an ordinary rect of the outer canvas.
//
// Drawing order is tree order, later on top; CollectGraphics lists what a front end draws.

#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <vector>

class Graphic;

class Canvas : public Component {
public:
    void OnCreate() override;
    void OnDestroy() override;

    // On an entity whose parent carries no RectTransform.
    bool isRootCanvas() const;
    // The logical screen size it is laid out for.
    Vector2 size() const;
    // Follows a change of the screen size; called by the UI event system every frame.
    void Refresh();

    // The graphics under this canvas that are active and enabled, in drawing order.
    void CollectGraphics(std::vector<Graphic*>& out) const;

private:
    Vector2 size_;
    bool laidOut_ = false;
};
