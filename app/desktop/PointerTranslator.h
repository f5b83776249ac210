#pragma once
// Turns the window's mouse, touch and game-controller input into the one finger the game
// knows: pointer events in logical pixels, queued on the World. Whichever source presses
// first owns the finger until it lifts; the others are ignored meanwhile, so a touch screen
// and a mouse cannot fight, and a touch is never seen twice (SDL also reports every touch as
// a mouse event, marked SDL_TOUCH_MOUSEID, which is dropped here). Only the left mouse button
// and the first finger down count.
//
// A press must land on the picture (not on a letterbox bar); once pressed, the finger follows
// the pointer anywhere, so a drag can run past the picture's edge.

#include "app/frame/Letterbox.h"
#include "platform/PointerInput.h"

#include <SDL.h>
#include <vector>

enum class FingerSource { Mouse, Touch, Controller };

class PointerTranslator {
public:
    // Appends the pointer events an SDL event stands for to `out`. True when the event was
    // mouse or touch input (used or ignored), false for any other event.
    bool Translate(const SDL_Event& event, const Letterbox& box, std::vector<PointerEvent>& out);

    // The same for sources that speak logical pixels (the controller's virtual finger). Each
    // returns false when the finger belongs to another source (or, for Press, is already down).
    bool Press(FingerSource source, Vector2 logical, std::vector<PointerEvent>& out);
    bool Drag(FingerSource source, Vector2 logical, std::vector<PointerEvent>& out);
    bool Lift(FingerSource source, Vector2 logical, std::vector<PointerEvent>& out);
    // Lifts the finger where it last was, whoever holds it (pausing, losing focus).
    void Release(std::vector<PointerEvent>& out);

    bool down() const { return down_; }
    FingerSource source() const { return source_; }
    Vector2 position() const { return position_; }

private:
    bool down_ = false;
    FingerSource source_ = FingerSource::Mouse;
    SDL_FingerID finger_ = 0;
    Vector2 position_;
};
