#pragma once
// The game's one-shot tutorial: a pulsing hand under "TAP & HOLD TO CONTROL", shown before the
// first frame until it has been completed once (key "tutorial-sample", limit 1).
//
// It completes on the player's first press on the input element that is held for HOLD seconds
// of real time (InputManager's onDown and onUp): that press shows the player has the control the
// text asks for. Completing counts it in the store at once, fades the panel out and removes the
// component.

#include "platform/tween/Sequence.h"
#include "template/Panel.h"
#include "template/TutorialBase.h"

namespace TamberTemplate {

class TutorialSample : public TutorialBase {
public:
    static constexpr float HOLD = 0.5f;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void ShowTutorial();
    void KillTutorial();
    void OnPress();
    void OnRelease();
    void Listen(bool on);

    Sequence tween;
    bool listening_ = false;
    bool holding_ = false;
    double pressedAt_ = 0.0;
};

} // namespace TamberTemplate
