#pragma once
// Handle to one tween (or, stored as a Tween, to a sequence): see TweenHandle for the options
// and control, Tweens:: for making one. An empty Tween (default-made, or once its tween is gone)
// is the "no tween" value game code stores in its fields.

#include "platform/tween/TweenHandle.h"

class Tween : public TweenHandle<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenHandle(id) {}
};
