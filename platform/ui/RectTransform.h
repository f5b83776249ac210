#pragma once
// The rectangle of a UI element inside its parent's rectangle. The entity's Transform stays the
// one truth for placement: the rect drives the Transform's local X and Y, so the world
// position of a UI element is its canvas point (one unit per logical pixel, origin lower-left)
// and moving the Transform directly (a tween, SetPosition) moves the anchored position with it.
//
//   size            = parent size * (anchorMax - anchorMin) + sizeDelta
//   anchor point    = the point at `pivot` between the anchors, in the parent's rect
//   anchoredPosition = this rect's pivot relative to that anchor point
//
// Changing anchors, pivot or size keeps the anchored positions of this rect and of everything
// below it, as a resize of the screen does. A rect on the canvas entity itself takes the
// canvas's size and placement. Values read from scene data take effect when the rect is created
// or first asked for anything, whichever comes first (the inactive end-screen variants are read
// before they are ever shown); the Transform's own X and Y from scene data are replaced.

#include "core/Rect.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class RectTransform : public Component {
public:
    static void Describe(TypeBuilder<RectTransform>& t);

    void OnCreate() override;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 a);
    void SetAnchorMax(Vector2 a);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 p);
    void SetSizeDelta(Vector2 d);
    // Sets the size by changing sizeDelta under the current anchors.
    void SetSize(Vector2 size);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    // The midpoint of the anchors (each 0..1 of the parent's rect).
    Vector2 anchorCentre() const { return (anchorMin_ + anchorMax_) * 0.5f; }

    // This rect in its own space, relative to its pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }

    // World position (= canvas point on a screen-space canvas); setting it moves the anchored
    // position accordingly.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    // Lower-left, upper-left, upper-right, lower-right, in world space.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Whether a screen point, looked at straight down the Z axis, falls inside the rect. A
    // rect scaled to nothing or turned edge-on contains no point.
    bool ContainsScreenPoint(Vector2 screen) const;

    // The rect of the parent entity, or null when the parent has none.
    RectTransform* parentRect() const;

private:
    friend class Canvas;

    // Runs `change` keeping the anchored positions of this rect and every rect below it.
    template <class F> void ChangeLayout(F&& change) {
        SaveLayout();
        change();
        RestoreLayout();
    }
    void SaveLayout() const;
    void RestoreLayout() const;
    // Brings this rect and the Transform into step (see the header comment).
    void Sync() const;
    // Sync of every rect from the outermost ancestor down to this one, before world queries.
    void SyncChain() const;
    void Push(Vector2 anchored) const;
    Vector2 AnchorReference() const;
    bool IsRootCanvas() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchoredPosition_;
    // The Transform version the anchored position was last matched with; 0 = not yet laid out.
    mutable uint64_t syncedVersion_ = 0;
};
