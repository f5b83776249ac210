/*
 * Builds tweens and sequences by creating a record in the current manager, filling in its fields
 * and handing back a handle. Transform shortcuts go through TransformTween, with rotations and
 * punches adjusting the record afterwards, while getter-and-setter tweens go through
 * AccessorTween. Start values are not sampled here; apart from Value, which is given its start,
 * that waits for the record's ReadStart. Without a manager, the creating functions log an error
 * and return an empty handle, while the bulk operations quietly return 0 or do nothing.
 */
#include "platform/tween/Tweens.h"

#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <type_traits>

namespace {

TweenManager* Manager() {
    // The error is logged here for the creating functions. Bulk operations ask for the current
    // manager themselves, since having nothing to act on is no mistake there.
    TweenManager* m = TweenManager::Current();
    if (m == nullptr) {
        Log::Error("tween not made: there is no running World with a tween manager");
    }
    return m;
}

// A new record with its duration set; null (and an empty handle) without a manager.
TweenRecord* Make(TweenId& id, float duration) {
    TweenManager* m = Manager();
    if (m == nullptr) {
        return nullptr;
    }
    id = m->Create(false);
    TweenRecord* r = m->Find(id);
    // Negative and NaN durations both fail the comparison and become 0, which ApplyAt treats as
    // finished at once.
    r->duration = duration > 0.0f ? duration : 0.0f;
    return r;
}

void SetEnd(TweenRecord& r, Vector3 v) {
    r.end[0] = v.x;
    r.end[1] = v.y;
    r.end[2] = v.z;
}

Tween TransformTween(Transform& transform, TweenPlug plug, int axis, Vector3 end, int dims, float duration) {
    TweenId id;
    TweenRecord* r = Make(id, duration);
    if (r == nullptr) {
        return {};
    }
    r->plug = plug;
    // The axis matters to the single-axis plugs alone; whole-vector tweens pass 0.
    r->axis = static_cast<uint8_t>(axis);
    r->dims = static_cast<uint8_t>(dims);
    r->Drive(transform);
    // The target and the driven transform share one id, which lets CheckAlive skip a second
    // look-up of the same object.
    r->SetTarget(transform.id());
    SetEnd(*r, end);
    return Tween(id);
}

Tween RotationTween(Transform& transform, TweenPlug plug, Vector3 end, float duration, RotateMode mode) {
    Tween tween = TransformTween(transform, plug, 0, end, 3, duration);
    // TransformTween returns an empty handle when there is no manager, so the record is adjusted
    // only if it can be found.
    if (TweenRecord* r = TweenManager::Lookup(tween.id())) {
        r->rotateMode = mode;
        // An end of (0, 0, -360) from rest shows the difference: interpolated as Euler angles it
        // is a full spin, while Fast compares the two rotations, finds them equal and hardly
        // moves.
        r->curve = mode == RotateMode::FastBeyond360 ? TweenCurve::Lerp : TweenCurve::Turn;
        r->dims = mode == RotateMode::FastBeyond360 ? 3 : 4;
    }
    return tween;
}

Tween PunchTween(Transform& transform, TweenPlug plug, Vector3 punch, float duration, int vibrato,
                 float elasticity) {
    // For a punch, end holds the size and direction of the swing, not a destination; the value
    // returns to its start.
    Tween tween = TransformTween(transform, plug, 0, punch, 3, duration);
    if (TweenRecord* r = TweenManager::Lookup(tween.id())) {
        r->curve = TweenCurve::Punch;
        // Zero still gives one half-wave, because ReadStart raises the wave count to at least 1.
        r->vibrato = static_cast<float>(vibrato < 0 ? 0 : vibrato);
        // Scales the swings back past the start: 0 removes them, 1 leaves them at full size, and
        // the clamp stops them from being enlarged.
        r->elasticity = Mathf::Clamp01(elasticity);
    }
    return tween;
}

template <class T>
Tween AccessorTween(std::function<T()> getter, std::function<void(T)> setter, T end, int dims,
                    float duration) {
    TweenId id;
    TweenRecord* r = Make(id, duration);
    if (r == nullptr) {
        return {};
    }
    r->plug = TweenPlug::Accessor;
    r->dims = static_cast<uint8_t>(dims);
    // The getter is stored, not called; ReadStart calls it, so the tween begins from the value at
    // that moment.
    r->accessor = TweenAccessor<T>{std::move(getter), std::move(setter)};
    // The type is chosen at compile time, since each one names its components differently. The
    // last branch takes the remaining type, Color.
    if constexpr (std::is_same_v<T, float>) {
        r->end[0] = end;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        r->end[0] = end.x;
        r->end[1] = end.y;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        SetEnd(*r, end);
    } else {
        r->end[0] = end.r;
        r->end[1] = end.g;
        r->end[2] = end.b;
        r->end[3] = end.a;
    }
    return Tween(id);
}

} // namespace

namespace Tweens {

Tween Move(Transform& t, Vector3 end, float duration) {
    return TransformTween(t, TweenPlug::Position, 0, end, 3, duration);
}
Tween MoveX(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::PositionAxis, 0, {end, 0, 0}, 1, duration);
}
// A single-axis tween keeps its end value in the first slot whatever the axis. For an end of 5,
// end[0] is 5 and axis 1 tells Write to replace y.
Tween MoveY(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::PositionAxis, 1, {end, 0, 0}, 1, duration);
}
Tween MoveZ(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::PositionAxis, 2, {end, 0, 0}, 1, duration);
}
Tween LocalMove(Transform& t, Vector3 end, float duration) {
    return TransformTween(t, TweenPlug::LocalPosition, 0, end, 3, duration);
}
Tween LocalMoveX(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::LocalPositionAxis, 0, {end, 0, 0}, 1, duration);
}
Tween LocalMoveY(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::LocalPositionAxis, 1, {end, 0, 0}, 1, duration);
}
Tween LocalMoveZ(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::LocalPositionAxis, 2, {end, 0, 0}, 1, duration);
}
Tween Scale(Transform& t, Vector3 end, float duration) {
    return TransformTween(t, TweenPlug::LocalScale, 0, end, 3, duration);
}
// Sets the three axes to the same end value, but each still starts from its own current scale, so
// an uneven object becomes even.
Tween Scale(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::LocalScale, 0, {end, end, end}, 3, duration);
}
// Tweens of different scale axes can run together, because Write reads the other two components
// live.
Tween ScaleX(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::LocalScaleAxis, 0, {end, 0, 0}, 1, duration);
}
Tween ScaleY(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::LocalScaleAxis, 1, {end, 0, 0}, 1, duration);
}
Tween ScaleZ(Transform& t, float end, float duration) {
    return TransformTween(t, TweenPlug::LocalScaleAxis, 2, {end, 0, 0}, 1, duration);
}
// The meaning of end depends on the mode: target angles for Fast and FastBeyond360 unless the
// tween is relative, or an axis times degrees for LocalAxisAdd.
Tween Rotate(Transform& t, Vector3 end, float duration, RotateMode mode) {
    return RotationTween(t, TweenPlug::Rotation, end, duration, mode);
}
Tween LocalRotate(Transform& t, Vector3 end, float duration, RotateMode mode) {
    return RotationTween(t, TweenPlug::LocalRotation, end, duration, mode);
}
// Works on the local position, so the punch vector is in the parent's space.
Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(t, TweenPlug::LocalPosition, punch, duration, vibrato, elasticity);
}
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(t, TweenPlug::LocalScale, punch, duration, vibrato, elasticity);
}
// Goes through PunchTween, not RotationTween, so the punch is in Euler degrees added to the local
// angles and the rotate mode plays no part.
Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween(t, TweenPlug::LocalRotation, punch, duration, vibrato, elasticity);
}

// The count passed on must match the components of the type, as it decides how many floats a Lerp
// computes: 1 here, then 2, 3 and 4 below.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return AccessorTween<float>(std::move(getter), std::move(setter), end, 1, duration);
}
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end, float duration) {
    return AccessorTween<Vector2>(std::move(getter), std::move(setter), end, 2, duration);
}
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration) {
    return AccessorTween<Vector3>(std::move(getter), std::move(setter), end, 3, duration);
}
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
    return AccessorTween<Color>(std::move(getter), std::move(setter), end, 4, duration);
}

Tween Value(float from, float to, float duration, Action<float> onUpdate) {
    TweenId id;
    TweenRecord* r = Make(id, duration);
    if (r == nullptr) {
        return {};
    }
    r->plug = TweenPlug::Value;
    // The start is stored right away because ReadStart skips Read for this plug. The default Lerp
    // curve and single dimension already fit a float.
    r->start[0] = from;
    r->end[0] = to;
    r->onValue = std::move(onUpdate);
    return Tween(id);
}

::Sequence Sequence() {
    TweenManager* m = Manager();
    // The leading colons are needed because this function's name hides the type of the same name
    // inside the namespace.
    return m != nullptr ? ::Sequence(m->Create(true)) : ::Sequence();
}

int KillAll(const Object* target, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->KillAll(target, complete) : 0;
}
int CompleteAll(const Object* target, bool withCallbacks) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->CompleteAll(target, withCallbacks) : 0;
}
int CountOf(const Object* target) {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->CountOf(target) : 0;
}
int ActiveCount() {
    TweenManager* m = TweenManager::Current();
    return m != nullptr ? m->ActiveCount() : 0;
}
void Reserve(int tweens, int sequenceSteps) {
    if (TweenManager* m = TweenManager::Current()) {
        // Negative counts are raised to 0 first, since converting -1 to an unsigned size would ask
        // for an enormous amount of room.
        m->Reserve(static_cast<size_t>(std::max(tweens, 0)), static_cast<size_t>(std::max(sequenceSteps, 0)));
    }
}
void SetViewer(const Camera* camera) {
    // The camera is not remembered here, so a call made without a manager has no effect on one
    // created later.
    if (TweenManager* m = TweenManager::Current()) {
        m->SetViewer(camera);
    }
}

} // namespace Tweens
