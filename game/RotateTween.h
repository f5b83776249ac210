#pragma once
// Turns its object endlessly (propellers, spinning obstacles); destroying the component kills
// the spin where it stands. While its object is switched off the spin rests, and it is switched
// back on at the angle it would have reached. In a world nothing draws (World::drawn) a spin that
// turns nothing that collides (a propeller, not a spinning obstacle's arm) rests from the start.
//
// Before the first frame it tweens the local rotation to `endRotate` over `rotateDuration`
// seconds, Euler angles interpolated linearly (so (0, 0, 360) from rest is a full turn), with
// `ease`, looping forever by `loopType`. Its destruction kills every tween on the object's
// transform without completing any.

#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTypes.h"

#include <string>

class RotateTween : public Component {
public:
    float rotateDuration = 1.0f;
    Vector3 endRotate;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;

    void OnStart() override;
    void OnDestroy() override;
    void OnActivated() override;
    void OnDeactivated() override;

    static void Describe(TypeBuilder<RotateTween>& t);
    // An endless loop of no length would never let a frame end.
    bool ValidateData(std::string& error) const;

private:
    // Only a picture would show it turn: nothing draws the world and nothing beneath collides.
    bool unseen_ = false;
    Tween spin_;
};
