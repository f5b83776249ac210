// The tutorial panel's public start forms. Each names the point to show its own way (an object in
// the world, seen through the camera; a UI element; a point of the viewport) and may place the
// text beside it, then hands canvas points to one of the three gestures in TutorialPanel.cpp
// (tap, drag in a direction, drag between two points, circle).

#include "platform/Transform.h"
#include "platform/ui/RectTransform.h"
#include "template/TutorialPanel.h"

// ---------------------------------------------------------------------------------------------
// Tap forms

void TutorialPanel::StartTutorialTap(Transform& tapTransform, const std::string& tutorialS) {
    // The point is worked out once and passed on by value, so the hand stays where the object was
    // seen at the start, even if the object or the camera moves later. Without a camera the call
    // ends before it changes anything, and a hint that is already running carries on.
    Vector2 point;
    if (ViewportPoint(tapTransform, point)) {
        // Passing true sends the text back to its scene place, undoing a position that an earlier
        // hint gave it.
        StartTutorialTap(point, Vector2::zero, tutorialS, true);
    }
}

void TutorialPanel::StartTutorialTap(Transform& tapTransform, Vector2 offset, const std::string& tutorialS) {
    Vector2 point;
    if (ViewportPoint(tapTransform, point)) {
        // The offset goes on as it comes, in canvas units: (0.1, 0) means a tenth of a unit here,
        // while the form that also takes a text offset turns it into a tenth of the canvas width.
        StartTutorialTap(point, offset, tutorialS, true);
    }
}

void TutorialPanel::StartTutorialTap(Transform& tapTransform, Vector2 offset, Vector2 textOffset,
                                     const std::string& tutorialS) {
    Vector2 point;
    if (ViewportPoint(tapTransform, point)) {
        // The text is placed before the tap starts, and the tap gets false so that it leaves the
        // text there. On a 1080 x 1920 canvas a text offset of (0, 0.25) becomes (0, 480), while
        // (0, -300) has a component outside (-1, 1) and stays as it is.
        SetTextPos(point + ViewportOffset(textOffset));
        StartTutorialTap(point, ViewportOffset(offset), tutorialS, false);
    }
}

void TutorialPanel::StartTutorialTap(RectTransform& tapTransform, const std::string& tutorialS) {
    // A UI element needs no camera, so this form has no failing branch. With a canvas scale of
    // 1.5, a world position of (540, 960) gives the canvas point (360, 640).
    StartTutorialTap(WorldXY(tapTransform), Vector2::zero, tutorialS, true);
}

void TutorialPanel::StartTutorialTap(RectTransform& tapTransform, Vector2 offset,
                                     const std::string& tutorialS) {
    StartTutorialTap(WorldXY(tapTransform), offset, tutorialS, true);
}

void TutorialPanel::StartTutorialTap(RectTransform& tapTransform, Vector2 offset, Vector2 textOffset,
                                     const std::string& tutorialS) {
    const Vector2 point = WorldXY(tapTransform);
    // Both offsets are plain canvas units here; fractions are not scaled as they are for scene
    // objects and viewport points.
    SetTextPos(point + textOffset);
    StartTutorialTap(point, offset, tutorialS, false);
}

void TutorialPanel::StartTutorialTapViewport(Vector2 pos, const std::string& tutS) {
    // Each component is multiplied by its own canvas side: (0.5, 0.25) on a 1080 x 1920 canvas
    // gives (540, 480).
    StartTutorialTap(Vector2::Scale(pos, canvasSize()), Vector2::zero, tutS, true);
}

void TutorialPanel::StartTutorialTapViewport(Vector2 pos, Vector2 offset, const std::string& tutS) {
    StartTutorialTap(Vector2::Scale(pos, canvasSize()), offset, tutS, true);
}

void TutorialPanel::StartTutorialTapViewport(Vector2 pos, Vector2 offset, Vector2 textOffset,
                                             const std::string& tutS) {
    const Vector2 point = Vector2::Scale(pos, canvasSize());
    // The text is placed from the tapped point itself, not from the point shifted by the hand's
    // offset, so changing one offset leaves the other's result alone.
    SetTextPos(point + ViewportOffset(textOffset));
    StartTutorialTap(point, ViewportOffset(offset), tutS, false);
}

void TutorialPanel::StartTutorialTap(Vector2 pos, Vector2 offset, Vector2 textOffset,
                                     const std::string& tutS) {
    // Everything is already in canvas units here, so nothing is converted; a caller holding
    // fractions must use the Viewport form.
    SetTextPos(pos + textOffset);
    StartTutorialTap(pos, offset, tutS, false);
}

// ---------------------------------------------------------------------------------------------
// Direction-drag forms

void TutorialPanel::StartTutorialDrag(Transform& pivot, DragDir dir, const std::string& tutorialS,
                                      float dragPower) {
    Vector2 point;
    // Direction drags take the object's screen point over the canvas scale, where taps take its
    // viewport point. Both give canvas points, and both report a missing camera and return false.
    if (ScreenPoint(pivot, point)) {
        StartTutorialDrag(point, dir, tutorialS, dragPower, true);
    }
}

void TutorialPanel::StartTutorialDrag(Transform& pivot, DragDir dir, Vector2 textOffset,
                                      const std::string& tutorialS, float dragPower) {
    Vector2 point;
    if (ScreenPoint(pivot, point)) {
        // The text is placed relative to the pivot, where the drag begins, and does not depend on
        // the direction or on dragPower.
        SetTextPos(point + textOffset);
        StartTutorialDrag(point, dir, tutorialS, dragPower, false);
    }
}

void TutorialPanel::StartTutorialDrag(RectTransform& pivot, DragDir dir, const std::string& tutorialS,
                                      float dragPower) {
    StartTutorialDrag(WorldXY(pivot), dir, tutorialS, dragPower, true);
}

void TutorialPanel::StartTutorialDrag(RectTransform& pivot, DragDir dir, Vector2 textOffset,
                                      const std::string& tutorialS, float dragPower) {
    const Vector2 point = WorldXY(pivot);
    SetTextPos(point + textOffset);
    StartTutorialDrag(point, dir, tutorialS, dragPower, false);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 pivot, DragDir dir, const std::string& tutorialS,
                                              float dragPower) {
    // Only the pivot is scaled by the canvas here. dragPower passes through as a fraction, because
    // the direction drag itself turns it into a length; scaling it here would apply the size
    // twice.
    StartTutorialDrag(Vector2::Scale(pivot, canvasSize()), dir, tutorialS, dragPower, true);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 pivot, DragDir dir, Vector2 textOffset,
                                              const std::string& tutorialS, float dragPower) {
    const Vector2 point = Vector2::Scale(pivot, canvasSize());
    SetTextPos(point + textOffset);
    StartTutorialDrag(point, dir, tutorialS, dragPower, false);
}

void TutorialPanel::StartTutorialDrag(Vector2 pivot, DragDir dir, Vector2 textOffset,
                                      const std::string& tutorialS, float dragPower) {
    SetTextPos(pivot + textOffset);
    StartTutorialDrag(pivot, dir, tutorialS, dragPower, false);
}

// ---------------------------------------------------------------------------------------------
// Two-point forms

void TutorialPanel::StartTutorialDrag(Transform& first, Transform& last, const std::string& tutorialS) {
    Vector2 a;
    Vector2 b;
    // Both points must be found before anything changes. If the first fails, the second is not
    // looked up, b stays unused and no drag starts.
    if (ViewportPoint(first, a) && ViewportPoint(last, b)) {
        StartTutorialDrag(a, b, tutorialS, true);
    }
}

void TutorialPanel::StartTutorialDrag(Transform& first, Transform& last, Vector2 textOffset,
                                      const std::string& tutorialS) {
    Vector2 a;
    Vector2 b;
    if (ViewportPoint(first, a) && ViewportPoint(last, b)) {
        // Unlike in the direction drags, nothing is added to the text position: (540, 1400) asks
        // for that very canvas point, wherever the two ends lie.
        SetTextPos(textOffset);
        StartTutorialDrag(a, b, tutorialS, false);
    }
}

void TutorialPanel::StartTutorialDrag(Transform& first, RectTransform& last, const std::string& tutorialS) {
    Vector2 a;
    if (ViewportPoint(first, a)) {
        // The two ends come from different sources, but both are canvas points by now, so the drag
        // core can join them without knowing where they came from.
        StartTutorialDrag(a, WorldXY(last), tutorialS, true);
    }
}

void TutorialPanel::StartTutorialDrag(Transform& first, RectTransform& last, Vector2 textOffset,
                                      const std::string& tutorialS) {
    Vector2 a;
    if (ViewportPoint(first, a)) {
        SetTextPos(textOffset);
        StartTutorialDrag(a, WorldXY(last), tutorialS, false);
    }
}

void TutorialPanel::StartTutorialDrag(RectTransform& first, Transform& last, const std::string& tutorialS) {
    Vector2 b;
    // Only the end point needs the camera, so it is found first; when that fails, the text and the
    // running gesture are left as they were.
    if (ScreenPoint(last, b)) {
        StartTutorialDrag(WorldXY(first), b, tutorialS, true);
    }
}

void TutorialPanel::StartTutorialDrag(RectTransform& first, Transform& last, Vector2 textOffset,
                                      const std::string& tutorialS) {
    Vector2 b;
    if (ScreenPoint(last, b)) {
        SetTextPos(textOffset);
        StartTutorialDrag(WorldXY(first), b, tutorialS, false);
    }
}

void TutorialPanel::StartTutorialDrag(RectTransform& first, RectTransform& last,
                                      const std::string& tutorialS) {
    StartTutorialDrag(WorldXY(first), WorldXY(last), tutorialS, true);
}

void TutorialPanel::StartTutorialDrag(RectTransform& first, RectTransform& last, Vector2 textOffset,
                                      const std::string& tutorialS) {
    // The text position must be set before the start call, whose false keeps it; with true it
    // would be replaced by the scene's place.
    SetTextPos(textOffset);
    StartTutorialDrag(WorldXY(first), WorldXY(last), tutorialS, false);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 first, Vector2 last, const std::string& tutS) {
    // Both ends are fractions. On a 1080 x 1920 canvas, (0.5, 0.25) to (0.5, 0.75) drags from
    // (540, 480) to (540, 1440).
    StartTutorialDrag(Vector2::Scale(first, canvasSize()), Vector2::Scale(last, canvasSize()), tutS, true);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                              const std::string& tutS) {
    // The text position is not a fraction even though the two ends are: (0.5, 0.5) would ask for a
    // point half a unit from the canvas origin.
    SetTextPos(textOffset);
    StartTutorialDrag(Vector2::Scale(first, canvasSize()), Vector2::Scale(last, canvasSize()), tutS, false);
}

void TutorialPanel::StartTutorialDragFirstViewport(Vector2 first, Vector2 last, const std::string& tutS) {
    // Only the start is a fraction; the end must already be a canvas point. Swapping the arguments
    // would multiply a canvas point by the canvas size and send the hand far off the screen.
    StartTutorialDrag(Vector2::Scale(first, canvasSize()), last, tutS, true);
}

void TutorialPanel::StartTutorialDragFirstViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                                   const std::string& tutS) {
    SetTextPos(textOffset);
    StartTutorialDrag(Vector2::Scale(first, canvasSize()), last, tutS, false);
}

void TutorialPanel::StartTutorialDragSecondViewport(Vector2 first, Vector2 last, const std::string& tutS) {
    // The reverse mix: the start is taken as a canvas point and only the end is scaled.
    StartTutorialDrag(first, Vector2::Scale(last, canvasSize()), tutS, true);
}

void TutorialPanel::StartTutorialDragSecondViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                                    const std::string& tutS) {
    SetTextPos(textOffset);
    StartTutorialDrag(first, Vector2::Scale(last, canvasSize()), tutS, false);
}

void TutorialPanel::StartTutorialDrag(Vector2 first, Vector2 last, Vector2 textOffset,
                                      const std::string& tutS) {
    SetTextPos(textOffset);
    StartTutorialDrag(first, last, tutS, false);
}

// ---------------------------------------------------------------------------------------------
// Circle forms

void TutorialPanel::StartTutorialCircle(Vector2 textOffset, RectTransform* circleTransform,
                                        const std::string& tutorialS, float circleSpeed) {
    // The meaning of textOffset depends on the target. With a target at (300, 800), an offset of
    // (0, 200) asks for (300, 1000); without one, (0, 200) is itself the canvas point. The null
    // test also keeps WorldXY from being given a missing rectangle.
    SetTextPos(circleTransform != nullptr ? WorldXY(*circleTransform) + textOffset : textOffset);
    StartTutorialCircle(circleTransform, tutorialS, circleSpeed, false);
}
