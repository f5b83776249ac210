#pragma once
// Base of every interface panel: shows and hides its object through the alpha of the canvas
// group on that same object, at once or by a fade that a later fade cancels.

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
};
