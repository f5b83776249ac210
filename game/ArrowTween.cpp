#include "game/ArrowTween.h"

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/tween/Tweens.h"

void ArrowTween::OnStart() {
    Transform& t = transform();
    const Vector3 up = t.up();
    // Exactly sideways counts as upright.
    const float s = up.y < 0.0f ? -1.0f : 1.0f;
    seq = Tweens::Sequence()
              .Append(Tweens::MoveY(t, s * -0.3f, 0.7f).SetRelative().SetEase(Ease::OutCubic))
              .Join(Tweens::ScaleY(t, 60.0f, 0.7f).SetEase(Ease::OutQuart))
              .Append(Tweens::MoveY(t, s * 0.3f, 1.0f).SetRelative().SetEase(Ease::OutQuart))
              .Join(Tweens::LocalRotate(t, up * 360.0f, 1.0f, RotateMode::FastBeyond360)
                        .SetRelative()
                        .SetEase(Ease::OutQuart))
              .Join(Tweens::ScaleY(t, 100.0f, 1.0f).SetEase(Ease::OutQuart))
              .SetLoops(-1, LoopType::Restart);
    // Nothing in the game reads an arrow's motion, and it carries nothing that collides: in a
    // world nobody draws it rests from its first loop on.
    if (!world().drawn()) {
        seq.SetHidden(true);
    }
}

void ArrowTween::OnDestroy() {
    seq.Kill();
}

void ArrowTween::OnActivated() {
    seq.SetHidden(!world().drawn());
}

void ArrowTween::OnDeactivated() {
    seq.SetHidden(true);
}

static ComponentRegistration<ArrowTween> registration("ArrowTween");
