#pragma once
// Making tweens, and controlling them by target. Every function works on the current World's
// tween manager; a new tween first moves at the next tween phase, reads its start value then
// (after its delay) and eases with OutQuad unless told otherwise.
//
// Transform shortcuts take the transform as their target, so Tweens::KillAll(&transform) stops
// them. Single-axis shortcuts read the other axes live and write only their own, so a local-X
// and a local-Y tween of one body run together. Scale shortcuts drive the local scale.
//
// Shortcuts for other objects are two lines over To() with the object as target; the
// object's death kills the tween before its next step, so the lambdas may hold a plain pointer:
//
//   Tween Fade(CanvasGroup& group, float alpha, float duration) {
//       CanvasGroup* g = &group;
//       return To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration)
//           .SetTarget(g);
//   }
//
// An image's or text's alpha: getter color().a, setter SetColor(color().WithAlpha(a)); a colour:
// the Color overload; an anchored position: the Vector2 overload; one anchored axis: getter
// anchoredPosition().x, setter writing x alone back. A UI element's rect and its transform are
// one target: give the object that the transform shortcuts use (the element's Transform) to
// SetTarget, so KillAll on either kind's target stops both. A material colour: the Color
// overload with the material as target when materials are Objects, else with the renderer as
// target. A pointer-sized capture fits std::function's inline buffer, so such a tween allocates
// nothing beyond its pooled record.

#include "core/Action.h"
#include "core/Color.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTypes.h"

#include <functional>

class Camera;
class Object;
class Transform;

namespace Tweens {

// World position, or one axis of it.
Tween Move(Transform& transform, Vector3 end, float duration);
Tween MoveX(Transform& transform, float end, float duration);
Tween MoveY(Transform& transform, float end, float duration);
Tween MoveZ(Transform& transform, float end, float duration);
// Local position, or one axis of it.
Tween LocalMove(Transform& transform, Vector3 end, float duration);
Tween LocalMoveX(Transform& transform, float end, float duration);
Tween LocalMoveY(Transform& transform, float end, float duration);
Tween LocalMoveZ(Transform& transform, float end, float duration);
// Local scale: all three axes, uniformly, or one axis.
Tween Scale(Transform& transform, Vector3 end, float duration);
Tween Scale(Transform& transform, float end, float duration);
Tween ScaleX(Transform& transform, float end, float duration);
Tween ScaleY(Transform& transform, float end, float duration);
Tween ScaleZ(Transform& transform, float end, float duration);
// World or local rotation to Euler angles `end` (see RotateMode; for LocalAxisAdd `end` is the
// axis scaled by the angle in degrees). Relative mode adds `end` to the start's Euler angles.
Tween Rotate(Transform& transform, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& transform, Vector3 end, float duration, RotateMode mode = RotateMode::Fast);
// Punches of the local position, local scale and local Euler angles: the value leaves its start
// toward start + punch and swings back in max(1, round(2 × vibrato × duration)) half-waves that
// decay linearly, ending exactly at the start. Swings past the start are scaled by `elasticity`
// (0: never past it; 1: as far as the other way). A punch ignores the ease.
Tween PunchPosition(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);
Tween PunchScale(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);
Tween PunchRotation(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);

// Any value reached through a getter and a setter. It has no target unless given one.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end, float duration);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
// A float running from `from` to `to`, handed to `onUpdate` at every step. It dies with the
// action's object (Action::Of or Action::Bind).
Tween Value(float from, float to, float duration, Action<float> onUpdate);

// An empty sequence to append steps to.
::Sequence Sequence();

// Top-level tweens and sequences whose target is `target` (tweens inside sequences are reached
// through their sequence). Each returns how many it found.
int KillAll(const Object* target, bool complete = false);
int CompleteAll(const Object* target, bool withCallbacks = true);
int CountOf(const Object* target);
// Live top-level tweens and sequences of the current World.
int ActiveCount();
// The camera the player looks through: tweens that loop forever with no callbacks and drive
// what lies well beyond its far plane sleep until it comes near (see TweenManager). Null (the
// default) keeps every tween awake.
void SetViewer(const Camera* camera);
// Room for `tweens` more tweens at once, and for sequences of up to `sequenceSteps` steps, made
// now so that starting them later allocates nothing.
void Reserve(int tweens, int sequenceSteps);

} // namespace Tweens
