#include "template/Panel.h"

#include "core/Mathf.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"

CanvasGroup* Panel::group() const {
    return GetComponent<CanvasGroup>();
}

CanvasGroup* Panel::RequireGroup(const char* operation) const {
    CanvasGroup* g = group();
    if (g == nullptr) {
        Log::Error(std::string("panel \"") + name() + "\" has no CanvasGroup on its own object; " +
                   operation + " does nothing");
    }
    return g;
}

void Panel::Active(bool isActive) {
    if (CanvasGroup* g = RequireGroup("Active")) {
        g->SetAlpha(isActive ? 1.0f : 0.0f);
    }
    entity().SetActive(isActive);
}

void Panel::ActiveSmooth(bool isActive, float duration, Callback onComplete) {
    CanvasGroup* g = RequireGroup("ActiveSmooth");
    if (g == nullptr) {
        return;
    }
    // The fade being replaced stops where it is; its deactivation and callback must never run.
    Tweens::KillAll(g, false);
    if (isActive) {
        entity().SetActive(true);
        Tweens::Fade(*g, 1.0f, duration).OnComplete(std::move(onComplete));
    } else {
        // Kept here rather than in a lambda the tween would have to hold on the heap; a later fade
        // kills this one first, so the one kept is always the running fade's.
        fadedOut_ = std::move(onComplete);
        Tweens::Fade(*g, 0.0f, duration).OnComplete(Callback::Of<&Panel::FinishFadeOut>(this));
    }
}

void Panel::FinishFadeOut() {
    entity().SetActive(false);
    const Callback onComplete = std::move(fadedOut_);
    fadedOut_ = Callback();
    if (onComplete) {
        onComplete.Invoke();
    }
}

void Panel::SmoothFade(float goal, float duration) {
    if (CanvasGroup* g = RequireGroup("SmoothFade")) {
        Tweens::KillAll(g, false);
        Tweens::Fade(*g, goal, duration);
    }
}

bool Panel::IsVisible() const {
    const CanvasGroup* g = RequireGroup("IsVisible");
    return g != nullptr && Mathf::Approximately(g->alpha(), 1.0f);
}
