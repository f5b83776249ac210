/*
 * Keeps one virtual finger, held by one source at a time, and appends its Down, Move and Up
 * events. Translate sorts SDL events by type, maps window positions to logical ones through the
 * letterbox and hands them to Press, Drag and Lift. Drag and Lift count only after a Press from
 * the same source, so an Up is added only for a finger that is down.
 */
#include "app/desktop/PointerTranslator.h"

bool PointerTranslator::Press(FingerSource source, Vector2 logical, std::vector<PointerEvent>& out) {
    if (down_) {
        return false;
    }
    down_ = true;
    source_ = source;
    position_ = logical;
    out.push_back({PointerEventType::Down, logical});
    return true;
}

bool PointerTranslator::Drag(FingerSource source, Vector2 logical, std::vector<PointerEvent>& out) {
    if (!down_ || source_ != source) {
        return false;
    }
    // A drag to the same spot adds no event but still returns true, since the source does hold the
    // finger.
    if (logical != position_) {
        position_ = logical;
        out.push_back({PointerEventType::Move, logical});
    }
    return true;
}

bool PointerTranslator::Lift(FingerSource source, Vector2 logical, std::vector<PointerEvent>& out) {
    if (!down_ || source_ != source) {
        return false;
    }
    down_ = false;
    position_ = logical;
    out.push_back({PointerEventType::Up, logical});
    return true;
}

void PointerTranslator::Release(std::vector<PointerEvent>& out) {
    if (down_) {
        // Passing the stored source makes Lift's ownership check succeed for whichever source
        // holds the finger. When that source really lets go later, the finger is already up and no
        // second Up is added.
        Lift(source_, position_, out);
    }
}

bool PointerTranslator::Translate(const SDL_Event& event, const Letterbox& box,
                                  std::vector<PointerEvent>& out) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& button = event.button;
        if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) {
            return true;
        }
        Vector2 window{static_cast<float>(button.x), static_cast<float>(button.y)};
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (box.Contains(window)) {
                Press(FingerSource::Mouse, box.ToLogical(window), out);
            }
        } else {
            // There is no Contains test here: a button let go over a letterbox bar must still end
            // the press, or the finger would stay down.
            Lift(FingerSource::Mouse, box.ToLogical(window), out);
        }
        return true;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            Vector2 window{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            Drag(FingerSource::Mouse, box.ToLogical(window), out);
        }
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& touch = event.tfinger;
        // Touch positions are fractions of the window.
        Vector2 window = Vector2::Scale({touch.x, touch.y}, box.windowSize());
        if (event.type == SDL_FINGERDOWN) {
            // The id is stored only when Press succeeds, so a second finger landing meanwhile
            // cannot take over: its motion and lift fail the id test below.
            if (!down_ && box.Contains(window) && Press(FingerSource::Touch, box.ToLogical(window), out)) {
                finger_ = touch.fingerId;
            }
        } else if (down_ && source_ == FingerSource::Touch && touch.fingerId == finger_) {
            if (event.type == SDL_FINGERMOTION) {
                Drag(FingerSource::Touch, box.ToLogical(window), out);
            } else {
                Lift(FingerSource::Touch, box.ToLogical(window), out);
            }
        }
        return true;
    }
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}
