#pragma once
// The tutorial hand panel: an animated hand taps, drags or circles while an upper-cased
// instruction explains the gesture.
//
// Every start operation replaces the running hand animation (the circle routine stops, the tap
// or drag sequence is killed), switches the hand on, fades the panel in over 0.5 s and shows the
// text upper-cased, either back at the place the scene gave it or at a point kept inside the
// canvas (at least 200 units above its bottom edge). A panel object that a one-shot tutorial has
// faded out and switched off is switched on again first. EndTutorial fades the panel out; a tap
// or drag sequence keeps running unseen until the next start replaces it, and the circle stops
// once the fade has taken the panel's alpha to 0. The panel never switches its own object on or
// off otherwise.
//
// Points come from scene objects (through the follow camera: a viewport point times the canvas
// size, or a screen point), from UI rectangles (their world X and Y), from viewport fractions
// (times the canvas size) or as canvas points. All are worked out as canvas points, so they
// agree at any screen size: screen points and world positions are divided by the canvas's scale
// factor, and a point becomes a world position again only where one is set. The circle turns
// on unscaled time, so it keeps its speed while the game runs slowed.

#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/Routine.h"
#include "platform/tween/Sequence.h"
#include "template/Panel.h"

#include <cstddef>
#include <string>

class Image;
class RectTransform;
class Text;
class Transform;

class TutorialPanel : public Panel {
public:
    enum class DragDir : int32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

    Ref<Image> hand;
    Ref<Text> instruction;

    // --- Taps: the hand pulses at a point ---
    void StartTutorialTap(Transform& tapTransform, const std::string& tutorialS);
    void StartTutorialTap(Transform& tapTransform, Vector2 offset, const std::string& tutorialS);
    void StartTutorialTap(Transform& tapTransform, Vector2 offset, Vector2 textOffset,
                          const std::string& tutorialS);
    void StartTutorialTap(RectTransform& tapTransform, const std::string& tutorialS);
    void StartTutorialTap(RectTransform& tapTransform, Vector2 offset, const std::string& tutorialS);
    void StartTutorialTap(RectTransform& tapTransform, Vector2 offset, Vector2 textOffset,
                          const std::string& tutorialS);
    void StartTutorialTapViewport(Vector2 pos, const std::string& tutS);
    void StartTutorialTapViewport(Vector2 pos, Vector2 offset, const std::string& tutS);
    // Offsets that are non-zero with both components strictly inside (-1, 1) are viewport
    // fractions and are scaled by the canvas size; others are canvas units.
    void StartTutorialTapViewport(Vector2 pos, Vector2 offset, Vector2 textOffset, const std::string& tutS);
    void StartTutorialTap(Vector2 pos, Vector2 offset, Vector2 textOffset, const std::string& tutS);

    // --- Drags from a pivot in a direction, by dragPower of the screen's width or height ---
    void StartTutorialDrag(Transform& pivot, DragDir dir, const std::string& tutorialS, float dragPower);
    void StartTutorialDrag(Transform& pivot, DragDir dir, Vector2 textOffset, const std::string& tutorialS,
                           float dragPower);
    void StartTutorialDrag(RectTransform& pivot, DragDir dir, const std::string& tutorialS, float dragPower);
    void StartTutorialDrag(RectTransform& pivot, DragDir dir, Vector2 textOffset,
                           const std::string& tutorialS, float dragPower);
    void StartTutorialDragViewport(Vector2 pivot, DragDir dir, const std::string& tutorialS, float dragPower);
    void StartTutorialDragViewport(Vector2 pivot, DragDir dir, Vector2 textOffset,
                                   const std::string& tutorialS, float dragPower);
    void StartTutorialDrag(Vector2 pivot, DragDir dir, Vector2 textOffset, const std::string& tutorialS,
                           float dragPower);

    // --- Drags between two points; `textOffset` here is the text's own position ---
    void StartTutorialDrag(Transform& first, Transform& last, const std::string& tutorialS);
    void StartTutorialDrag(Transform& first, Transform& last, Vector2 textOffset,
                           const std::string& tutorialS);
    void StartTutorialDrag(Transform& first, RectTransform& last, const std::string& tutorialS);
    void StartTutorialDrag(Transform& first, RectTransform& last, Vector2 textOffset,
                           const std::string& tutorialS);
    void StartTutorialDrag(RectTransform& first, Transform& last, const std::string& tutorialS);
    void StartTutorialDrag(RectTransform& first, Transform& last, Vector2 textOffset,
                           const std::string& tutorialS);
    void StartTutorialDrag(RectTransform& first, RectTransform& last, const std::string& tutorialS);
    void StartTutorialDrag(RectTransform& first, RectTransform& last, Vector2 textOffset,
                           const std::string& tutorialS);
    void StartTutorialDragViewport(Vector2 first, Vector2 last, const std::string& tutS);
    void StartTutorialDragViewport(Vector2 first, Vector2 last, Vector2 textOffset, const std::string& tutS);
    void StartTutorialDragFirstViewport(Vector2 first, Vector2 last, const std::string& tutS);
    void StartTutorialDragFirstViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                        const std::string& tutS);
    void StartTutorialDragSecondViewport(Vector2 first, Vector2 last, const std::string& tutS);
    void StartTutorialDragSecondViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                         const std::string& tutS);
    void StartTutorialDrag(Vector2 first, Vector2 last, Vector2 textOffset, const std::string& tutS);
    // The two-point core: `first` and `last` are canvas points.
    void StartTutorialDrag(Vector2 first, Vector2 last, const std::string& tutS, bool resetTextPos);

    // --- Circles: the hand circles a UI rectangle, or the canvas centre when there is none ---
    void StartTutorialCircle(RectTransform* circleTransform, const std::string& tutorialS, float circleSpeed,
                             bool resetTextPos);
    // Places the text first: at `textOffset` without a target, at the target + `textOffset` with
    // one.
    void StartTutorialCircle(Vector2 textOffset, RectTransform* circleTransform, const std::string& tutorialS,
                             float circleSpeed);

    // Fades the panel out unless it is not fully shown and `force` is false; returns whether it did.
    bool EndTutorial(bool force);
    void CloseHand();

    void OnStart() override;
    // Makes room for an instruction of `length` characters now, so showing it later allocates
    // nothing.
    void ReserveInstruction(std::size_t length);

    static void Describe(TypeBuilder<TutorialPanel>& t);

private:
    void StartTutorialTap(Vector2 pos, Vector2 offset, const std::string& tutS, bool resetTextPos);
    void StartTutorialDrag(Vector2 pivot, DragDir dir, const std::string& tutorialS, float dragPower,
                           bool resetTextPos);

    // The drag loop: the hand presses (half white, large, to white and normal size), moves from
    // `from` to `to` in 1 s, lets go (to `released`, large again) and goes back in `returnSeconds`.
    void LoopDrag(RectTransform& handRect, Vector2 from, Vector2 to, Color released, float returnSeconds);
    // Switches the panel object back on when a one-shot tutorial's fade-out left it off.
    void EnsureActive();
    // What every tap and drag start does first; false when the panel lacks its hand or text.
    bool Prepare(const std::string& text, bool resetTextPos);
    void CheckHandStatus();
    void SetTextPos(Vector2 pos);
    static Vector2 Inside(Vector2 min, Vector2 max, Vector2 check);
    void StopCircleAnim();
    Routine CircleHand(float radius, float speed);

    RectTransform* HandRect() const;
    RectTransform* TextRect() const;
    Vector2 canvasSize() const { return halfScreen * 2.0f; }
    // A point of a scene object seen by the follow camera, as a canvas point: its viewport point
    // times the canvas size, or its screen point over the canvas scale; false (reported) without
    // a camera.
    bool ViewportPoint(const Transform& target, Vector2& out) const;
    bool ScreenPoint(const Transform& target, Vector2& out) const;
    // A UI element's world position as a canvas point.
    static Vector2 WorldXY(const RectTransform& rect);
    // World units per canvas unit: positions are worked out as canvas points and turned into
    // world positions only where one is set.
    float CanvasScale() const;
    // An offset given as a viewport fraction (non-zero, both components inside (-1, 1)) in canvas
    // units; any other offset as it is.
    Vector2 ViewportOffset(Vector2 offset) const;

    Vector2 defTextPos;
    Vector2 halfScreen;
    RoutineHandle circleRoutine;
    // EndTutorial has faded the panel out since the circle started.
    bool circleEnding_ = false;
    Sequence seq;
    // The instruction in capitals, kept so its room serves the next hint.
    std::string instructionText_;
};

template <> struct EnumNames<TutorialPanel::DragDir> {
    static inline const std::vector<std::string_view> names{"Up", "Right", "Down", "Left"};
};
