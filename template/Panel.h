#pragma once
// Base of every interface panel: shows and hides its object through the alpha of the canvas
// group on that same object, at once or by a fade that a later fade cancels.
//
// A panel is hidden (inactive, alpha 0), fading in, shown (active, alpha 1) or fading out (still
// active; switched off when the alpha reaches 0). ActiveSmooth enters a fade from wherever the
// panel is: the fade it interrupts stops at its current alpha and its completion (the
// deactivation, the callback) never runs. SmoothFade only moves the alpha and never touches the
// active state. A panel object without a canvas group is a scene fault: it is reported and the
// operation does nothing.

#include "core/Action.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class CanvasGroup;

class Panel : public Component {
public:
    // The canvas group on the panel's own object, looked up on every use.
    CanvasGroup* group() const;

    void Active(bool isActive);
    void ActiveSmooth(bool isActive, float duration, Callback onComplete);
    void SmoothFade(float goal, float duration);
    bool IsVisible() const;

protected:
    Panel() = default;

private:
    // The group, or null after reporting which panel lacks one and what wanted it.
    CanvasGroup* RequireGroup(const char* operation) const;
    void FinishFadeOut();

    // What to call once the fade out in progress has switched the panel off.
    Callback fadedOut_;
};
