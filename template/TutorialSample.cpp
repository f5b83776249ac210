/*
 * Shows a looping hand and text hint and ends it when one press has lasted long enough. Starting
 * lays out the hint, starts its tweens, activates the panel and then subscribes to the input. The
 * press and release callbacks only record state; the frame step compares the time held and ends
 * the tutorial.
 */
#include "template/TutorialSample.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "template/InputManager.h"

namespace TamberTemplate {

void TutorialSample::OnCreate() {
    Construct("tutorial-sample", 1);
}

void TutorialSample::OnStart() {
    ShowTutorial();
}

void TutorialSample::ShowTutorial() {
    // With a reference missing, the hint is neither activated nor subscribed, so no press can
    // complete a tutorial the player never saw.
    if (!handRect || !textRect || !instructionText) {
        Log::Error("TutorialSample on \"" + name() + "\" has no tutorial panel hand and text to show");
        return;
    }
    textRect->SetAnchoredPosition({0.0f, -250.0f});
    handRect->SetAnchoredPosition({0.0f, -500.0f});
    handRect->transform().SetRotation(Quaternion::Euler(0.0f, 0.0f, 30.0f));
    instructionText->SetText("TAP & HOLD TO CONTROL");
    Tweens::Scale(textRect->transform(), 1.1f, 2.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Transform& handT = handRect->transform();
    // One round lasts 2.3 s: 0.3 s growing, 0.5 s shrinking and a 1.5 s rest. The handle is kept
    // so that completion can stop the endless loop.
    tween = Tweens::Sequence()
                .Append(Tweens::Scale(handT, 1.2f, 0.3f).SetEase(Ease::Linear))
                .Append(Tweens::Scale(handT, 0.8f, 0.5f).SetEase(Ease::Linear))
                .AppendInterval(1.5f)
                .SetLoops(-1, LoopType::Restart);
    Activate();
    Listen(true);
}

void TutorialSample::Listen(bool on) {
    // Repeated calls change nothing, so the listeners are not added twice and OnDestroy may call
    // this after KillTutorial already has.
    if (on == listening_) {
        return;
    }
    InputManager* input = InputManager::instance.Get();
    if (input == nullptr) {
        if (on) {
            Log::Error("TutorialSample on \"" + name() +
                       "\": no InputManager exists, so the tutorial never completes");
        }
        listening_ = false;
        return;
    }
    if (on) {
        input->onDown.AddListener(Callback::Of<&TutorialSample::OnPress>(this));
        input->onUp.AddListener(Callback::Of<&TutorialSample::OnRelease>(this));
    } else {
        input->onDown.RemoveListener(Callback::Of<&TutorialSample::OnPress>(this));
        input->onUp.RemoveListener(Callback::Of<&TutorialSample::OnRelease>(this));
    }
    listening_ = on;
}

void TutorialSample::OnPress() {
    holding_ = true;
    pressedAt_ = world().time().unscaledTime;
}

void TutorialSample::OnRelease() {
    holding_ = false;
}

void TutorialSample::OnFrame() {
    // The small tolerance lets a hold of 0.5 s count when subtracting the two times rounds to just
    // under it. A release clears holding_, so short presses do not add up.
    if (holding_ && world().time().unscaledTime - pressedAt_ >= HOLD - 1e-6) {
        KillTutorial();
    }
}

void TutorialSample::KillTutorial() {
    // Clearing this first keeps later frames from completing the tutorial again.
    holding_ = false;
    Listen(false);
    tween.Kill();
    Deactivate();
}

void TutorialSample::OnDestroy() {
    Listen(false);
}

static ComponentRegistration<TutorialSample> registration("TutorialSample");

} // namespace TamberTemplate
