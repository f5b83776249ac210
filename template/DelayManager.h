#pragma once
// A minimal delay service: at most one pending delay in seconds and one in rendered frames, each
// with a Callback. Setting a delay of a kind replaces the pending one of that kind. Every frame
// the seconds slot counts down by the scaled frame time and fires at zero or below, then the
// frames slot counts down by one and fires at zero or below. A slot is cleared after its
// Callback returns, so a delay of the same kind set from inside that Callback is dropped.
//
// It outlives scene loads, and so may outlive what its Callbacks are bound to: a slot whose
// target has been destroyed is cleared without firing.
//
// A persistent singleton: the first one keeps its entity across loads; later copies remove
// their own component at creation.

#include "core/Action.h"
#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

namespace TamberTemplate {

class DelayManager : public Component {
public:
    static inline thread_local Ref<DelayManager> instance;

    Callback onCompleteWithDuration;
    Callback onCompleteWithFrameCount;
    float duration = 0.0f;
    int frameCount = 0;

    void Delay(float _duration, Callback _onComplete);
    void DelayWithDuration(float _duration, Callback _onComplete);
    void Delay(int _frameCount, Callback _onComplete);
    void DelayWithFrameCount(int _frameCount, Callback _onComplete);
    void CancelDuration();
    void CancelFrameCount();
    void CancelAll();
    void OnDurationEnd();
    void OnFrameCountEnd();

    void OnCreate() override;
    void OnFrame() override;

    static void Describe(TypeBuilder<DelayManager>& t);
};

} // namespace TamberTemplate
