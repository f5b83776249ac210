/*
 * Starts one endless back-and-forth tween on the object and keeps its handle, so switching the
 * object off and on only hides and unhides that tween. The flag is read once, at start, so
 * changing it later leaves the running pulse as it is.
 */
#include "template/BlinkText.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace TamberTemplate {

void BlinkText::OnStart() {
    if (fadeOut) {
        Text* text = GetComponent<Text>();
        if (text == nullptr) {
            Log::Error("BlinkText on \"" + name() + "\" has no Text to fade");
            return;
        }
        pulse_ = Tweens::Fade(*text, 0.3f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
        return;
    }
    if (RectTransform* rect = GetComponent<RectTransform>()) {
        // Scale grows out from the pivot, so the pivot is centred first. Without a rect the error
        // is logged and the scale pulse still starts.
        rect->SetPivot({0.5f, 0.5f});
    } else {
        Log::Error("BlinkText on \"" + name() + "\" has no RectTransform to pulse about its centre");
    }
    pulse_ = Tweens::Scale(transform(), 1.2f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
}

void BlinkText::OnActivated() {
    pulse_.SetHidden(false);
}

void BlinkText::OnDeactivated() {
    pulse_.SetHidden(true);
}

void BlinkText::Describe(TypeBuilder<BlinkText>& t) {
    t.Field("fadeOut", &BlinkText::fadeOut);
}

static ComponentRegistration<BlinkText> registration("BlinkText");

} // namespace TamberTemplate
