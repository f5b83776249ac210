/*
 * Turns a moment of a tween's own timeline into a value and puts it on a transform, a caller's
 * setter or an action. ReadStart has to run before ApplyAt or ApplyEnd, since it captures the
 * start through Read and derives the change and finish that later moments are computed from. Both
 * apply methods reduce time to a loop index and a progress from 0 to 1, which ApplyProgress shapes
 * into up to four floats for Write. The cached liveness count ties this together: changing a
 * watched object resets it, and Driven consults it before the raw transform pointer is used.
 */
#include "platform/tween/TweenRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

Vector3 ToVector3(const float v[4]) {
    return {v[0], v[1], v[2]};
}
Quaternion ToQuaternion(const float v[4]) {
    return {v[0], v[1], v[2], v[3]};
}

// The Store overloads write just the components their type has, so the remaining slots of out keep
// what they held before.
void Store(Vector3 v, float out[4]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
void Store(Quaternion q, float out[4]) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}
void Store(Vector2 v, float out[4]) {
    out[0] = v.x;
    out[1] = v.y;
}
void Store(Color c, float out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}
void Store(float f, float out[4]) {
    out[0] = f;
}

// The argument is the same for every type, so the caller has to name T; Write takes it from the
// getter's return type.
template <class T> T Load(const float v[4]);
template <> float Load<float>(const float v[4]) {
    return v[0];
}
template <> Vector2 Load<Vector2>(const float v[4]) {
    return {v[0], v[1]};
}
template <> Vector3 Load<Vector3>(const float v[4]) {
    return {v[0], v[1], v[2]};
}
template <> Color Load<Color>(const float v[4]) {
    return {v[0], v[1], v[2], v[3]};
}

bool UsesTransform(TweenPlug plug) {
    // Relies on the enum's order: None first, then the transform plugs, then Accessor and Value. A
    // new transform plug has to be declared before Accessor to be recognised here.
    return plug != TweenPlug::None && plug < TweenPlug::Accessor;
}

// A turn by `degrees` about a unit axis.
Quaternion Turn(Vector3 unitAxis, float degrees) {
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(half)};
}

} // namespace

void TweenRecord::Reset() {
    // The generation outlives the reset, because falling back to 1 could let an old handle match
    // the slot's next tween.
    uint32_t keep = generation;
    // The steps' room is kept for the slot's next sequence.
    std::vector<SequenceStep> room = std::move(steps);
    // Destroys the old steps and their callbacks but keeps the capacity, which assigning a fresh
    // record would otherwise throw away.
    room.clear();
    *this = TweenRecord();
    generation = keep;
    steps = std::move(room);
}

bool TweenRecord::DrivesTransform() const {
    return UsesTransform(plug);
}

float TweenRecord::Reach() const {
    const bool local = plug == TweenPlug::LocalPosition || plug == TweenPlug::LocalPositionAxis;
    if (!local && plug != TweenPlug::Position && plug != TweenPlug::PositionAxis) {
        return 0.0f;
    }
    // ReadStart leaves change at zero for a punch, so its size has to come from end.
    const float* amount = curve == TweenCurve::Punch ? end : change;
    float sum = 0.0f;
    for (int i = 0; i < dims; ++i) {
        // The sum of the absolute components is at least the vector's length: a move of (3, 4, 0)
        // counts as 7, though it covers 5.
        sum += std::fabs(amount[i]);
    }
    // Twice over, for eases that overshoot.
    float reach = 2.0f * sum;
    if (local && transform != nullptr && transform->parent() != nullptr) {
        const Vector3 s = transform->parent()->lossyScale();
        // Local units become world units through the parent's largest axis: a reach of 14 under a
        // scale of (1, -3, 2) becomes 42.
        reach *= std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    }
    return reach;
}

void TweenRecord::Drive(Transform& driven) {
    transform = &driven;
    // The id is kept beside the pointer because it can still be checked after the transform is
    // destroyed, when the pointer must not be followed.
    transformId = driven.IsAlive() ? driven.id() : ObjectId{};
    aliveAt = NOT_CHECKED;
}

void TweenRecord::SetTarget(ObjectId id) {
    target = id;
    aliveAt = NOT_CHECKED;
}

void TweenRecord::SetOwner(ObjectId id) {
    owner = id;
    aliveAt = NOT_CHECKED;
}

bool TweenRecord::CheckAlive() {
    bool usesTransform = UsesTransform(plug);
    // A transform shortcut's target is usually its transform, checked just below.
    if (target && !(usesTransform && target == transformId) && !Object::IsLive(target)) {
        return false;
    }
    if (owner && !Object::IsLive(owner)) {
        return false;
    }
    // Unlike target and owner, this id is checked even when empty, since a transform plug has
    // nothing to drive without it.
    if (usesTransform && !Object::IsLive(transformId)) {
        return false;
    }
    if (plug == TweenPlug::Value && !onValue.IsTargetAlive()) {
        return false;
    }
    // Stamped after the checks have passed, so a failure is not cached and the next call checks
    // again.
    aliveAt = Object::DestroyedCount();
    return true;
}

double TweenRecord::NetChange() const {
    if (curve == TweenCurve::Punch) {
        return 0.0;
    }
    // An endless tween counts as one play, which keeps the result finite.
    int count = loops < 0 ? 1 : loops;
    switch (loopType) {
    case LoopType::Incremental:
        return count;
    case LoopType::Yoyo:
        // A yoyo that plays an even number of loops ends back at its start: 2 loops give 0, 3 give
        // 1.
        return count % 2;
    case LoopType::Restart:
        break;
    }
    return 1.0;
}

void TweenRecord::Read(float out[4]) const {
    Transform* t = Driven();
    // With the transform gone, out is left as it was. Accessor and value plugs go on, as they need
    // no transform.
    if (t == nullptr && UsesTransform(plug)) {
        return;
    }
    switch (plug) {
    case TweenPlug::Position:
        Store(t->position(), out);
        break;
    case TweenPlug::LocalPosition:
        Store(t->localPosition(), out);
        break;
    case TweenPlug::PositionAxis:
        out[0] = t->position()[axis];
        break;
    case TweenPlug::LocalPositionAxis:
        out[0] = t->localPosition()[axis];
        break;
    case TweenPlug::LocalScale:
        Store(t->localScale(), out);
        break;
    case TweenPlug::LocalScaleAxis:
        out[0] = t->localScale()[axis];
        break;
    case TweenPlug::Rotation:
        // The turn curve works on quaternions and the others on Euler degrees, so the same plug is
        // read in the form its curve computes with. Write makes the matching choice.
        if (curve == TweenCurve::Turn) {
            Store(t->rotation(), out);
        } else {
            Store(t->eulerAngles(), out);
        }
        break;
    case TweenPlug::LocalRotation:
        if (curve == TweenCurve::Turn) {
            Store(t->localRotation(), out);
        } else {
            Store(t->localEulerAngles(), out);
        }
        break;
    case TweenPlug::Accessor:
        std::visit(
            [out](const auto& a) {
                // The empty variant state has no getter to name, so this branch must be dropped at
                // compile time for it.
                if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) {
                    if (a.get) {
                        Store(a.get(), out);
                    }
                }
            },
            accessor);
        break;
    case TweenPlug::Value:
    case TweenPlug::None:
        break;
    }
}

void TweenRecord::Write(const float v[4]) {
    Transform* t = Driven();
    if (t == nullptr && UsesTransform(plug)) {
        return;
    }
    switch (plug) {
    case TweenPlug::Position:
        t->SetPosition(ToVector3(v));
        break;
    case TweenPlug::LocalPosition:
        t->SetLocalPosition(ToVector3(v));
        break;
    case TweenPlug::PositionAxis: {
        // Only this axis is written: the others are read live, so tweens of the other axes run
        // alongside.
        Vector3 p = t->position();
        p[axis] = v[0];
        t->SetPosition(p);
        break;
    }
    case TweenPlug::LocalPositionAxis: {
        Vector3 p = t->localPosition();
        p[axis] = v[0];
        t->SetLocalPosition(p);
        break;
    }
    case TweenPlug::LocalScale:
        t->SetLocalScale(ToVector3(v));
        break;
    case TweenPlug::LocalScaleAxis: {
        Vector3 s = t->localScale();
        s[axis] = v[0];
        t->SetLocalScale(s);
        break;
    }
    case TweenPlug::Rotation:
        t->SetRotation(curve == TweenCurve::Turn ? ToQuaternion(v) : EulerRotation(v));
        break;
    case TweenPlug::LocalRotation:
        t->SetLocalRotation(curve == TweenCurve::Turn ? ToQuaternion(v) : EulerRotation(v));
        break;
    case TweenPlug::Accessor:
        std::visit(
            [v](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (!std::is_same_v<A, std::monostate>) {
                    if (a.set) {
                        // The getter is not called here: decltype takes its return type alone,
                        // which selects the matching Load.
                        a.set(Load<decltype(a.get())>(v));
                    }
                }
            },
            accessor);
        break;
    case TweenPlug::Value:
        onValue.Invoke(v[0]);
        break;
    case TweenPlug::None:
        break;
    }
}

void TweenRecord::HalfAngle::Turn(float to) {
    // Compared bit for bit, so a signed zero gets its own sine.
    if (std::memcmp(&to, &degrees, sizeof to) != 0) {
        const float half = to * (Mathf::Deg2Rad * 0.5f);
        degrees = to;
        sin = std::sin(half);
        cos = std::cos(half);
    }
}

// Quaternion::Euler (Z first, then X, then Y) with the three half-angle rotations multiplied
// out, which skips the axis normalisations; rotation tweens build one every step.
Quaternion TweenRecord::EulerRotation(const float degrees[4]) {
    HalfAngle& x = halfAngles_[0];
    HalfAngle& y = halfAngles_[1];
    HalfAngle& z = halfAngles_[2];
    x.Turn(degrees[0]);
    y.Turn(degrees[1]);
    z.Turn(degrees[2]);
    // Ry * Rx first, then times Rz.
    float ax = y.cos * x.sin, ay = y.sin * x.cos, az = -y.sin * x.sin, aw = y.cos * x.cos;
    // With angles (0, 0, 90) the first product is the identity, aw = 1, and the result is (0, 0,
    // 0.707, 0.707).
    return {ax * z.cos + ay * z.sin, ay * z.cos - ax * z.sin, aw * z.sin + az * z.cos,
            aw * z.cos - az * z.sin};
}

void TweenRecord::ReadStart() {
    started = true;
    if (plug != TweenPlug::Value) {
        Read(start);
    }
    switch (curve) {
    case TweenCurve::Lerp:
        for (int i = 0; i < dims; ++i) {
            // With start 2 and end 5, a relative tween changes by 5 and finishes at 7, while an
            // absolute one changes by 3 and finishes at 5.
            change[i] = relative ? end[i] : end[i] - start[i];
            finish[i] = relative ? start[i] + end[i] : end[i];
        }
        break;
    case TweenCurve::Turn: {
        Quaternion from = ToQuaternion(start);
        Vector3 turn = ToVector3(end);
        Vector3 axisOfTurn = Vector3::forward;
        float angle = 0.0f;
        Quaternion to = from;
        if (rotateMode == RotateMode::LocalAxisAdd) {
            float length = turn.magnitude();
            // A near-zero vector has no usable direction; skipping the division leaves the forward
            // axis with an angle of 0.
            if (length > 1e-6f) {
                axisOfTurn = turn / length;
                // The angle is kept apart from the quaternion so that full turns survive: (0, 0,
                // 720) spins twice about z, although its end rotation equals the start.
                angle = length;
            }
            to = from * Quaternion::AngleAxis(angle, axisOfTurn);
        } else {
            to = relative ? Quaternion::Euler(from.eulerAngles() + turn) : Quaternion::Euler(turn);
            // The turn from start to end, taken in the hemisphere that makes it the short way.
            Quaternion delta = Quaternion::Normalize(Quaternion::Inverse(from) * to);
            // A quaternion and its negation are the same rotation, and a negative w means more
            // than half a turn. Flipping the signs makes a 270 degree turn one of 90 degrees the
            // other way.
            if (delta.w < 0.0f) {
                delta = {-delta.x, -delta.y, -delta.z, -delta.w};
            }
            // Rounding can leave w slightly above 1, where acos would return NaN.
            float w = std::min(delta.w, 1.0f);
            float sinHalf = std::sqrt(std::max(0.0f, 1.0f - w * w));
            if (sinHalf > 1e-6f) {
                axisOfTurn = Vector3(delta.x, delta.y, delta.z) / sinHalf;
                angle = 2.0f * std::acos(w) * Mathf::Rad2Deg;
            }
        }
        Store(axisOfTurn, change);
        change[3] = angle;
        Store(to, finish);
        break;
    }
    case TweenCurve::Punch:
        // Vibrato counts full waves per second, so 10 over 0.5 seconds gives 10 half-waves. The
        // minimum of 1 keeps a punch visible at zero vibrato, and a whole number ends the wave on
        // a zero crossing.
        punchWaves = std::max(1L, std::lround(2.0 * vibrato * duration));
        for (int i = 0; i < 4; ++i) {
            change[i] = 0.0f;
            finish[i] = start[i];
        }
        break;
    }
}

bool TweenRecord::ApplyAt(double time, double increments) {
    int count = loops < 0 ? -1 : loops;
    // A duration of zero ends at once, even for an endless tween, which also keeps the division
    // below from dividing by zero. With duration 2 and 3 loops, time 6 lands on the end of loop
    // index 2.
    if (duration <= 0.0f || (count >= 0 && time >= static_cast<double>(duration) * count)) {
        ApplyProgress(count > 0 ? count - 1 : 0, 1.0, increments);
        return count >= 0 || duration <= 0.0f;
    }
    // At time 5 with duration 2 this is 2.5: loop index 2, halfway through. Exactly at time 4 it
    // is the beginning of loop 2, not the end of loop 1.
    double loopsPlayed = time / duration;
    double k = Floor(loopsPlayed);
    ApplyProgress(k, loopsPlayed - k, increments);
    return false;
}

void TweenRecord::ApplyEnd(double time, double increments) {
    if (loops >= 0 || duration <= 0.0f) {
        ApplyProgress(loops > 0 ? loops - 1 : 0, 1.0, increments);
        return;
    }
    // An endless tween ends the loop it is in; at a loop boundary that is the loop just played.
    double k = std::max(0.0, std::ceil(time / duration) - 1.0);
    ApplyProgress(k, 1.0, increments);
}

void TweenRecord::ApplyProgress(double loopIndex, double t, double increments) {
    bool backward = loopType == LoopType::Yoyo && (static_cast<int64_t>(loopIndex) & 1) != 0;
    // Progress is reversed before easing, so a backward loop retraces the forward one exactly,
    // slow parts included.
    float u = static_cast<float>(backward ? 1.0 - t : t);
    // This local hides the record's step list. It counts whole changes: start 1, change 3, loop 2
    // of an incremental tween and eased 0.5 give 1 + 3 × 2.5 = 8.5.
    double steps = increments + (loopType == LoopType::Incremental ? loopIndex : 0.0);
    float v[4] = {0, 0, 0, 0};
    switch (curve) {
    case TweenCurve::Lerp: {
        float eased = Easing::Evaluate(ease, u);
        if (steps == 0.0 && eased == 1.0f) {
            std::copy(finish, finish + 4, v);
        } else {
            float s = static_cast<float>(steps + eased);
            for (int i = 0; i < dims; ++i) {
                v[i] = start[i] + change[i] * s;
            }
        }
        break;
    }
    case TweenCurve::Turn: {
        float eased = Easing::Evaluate(ease, u);
        if (steps == 0.0 && eased == 1.0f) {
            std::copy(finish, finish + 4, v);
        } else if (steps == 0.0 && eased == 0.0f) {
            std::copy(start, start + 4, v);
        } else {
            // The axis stays fixed and the angle may pass 360 degrees, so incremental loops keep
            // turning the same way.
            float angle = change[3] * static_cast<float>(steps + eased);
            Store(ToQuaternion(start) * Turn(ToVector3(change), angle), v);
        }
        break;
    }
    case TweenCurve::Punch: {
        // A decaying wave of punchWaves half-waves; the lobes that swing back past the start are
        // scaled by the elasticity, so 0 never crosses the start.
        float wave = std::sin(Mathf::PI * static_cast<float>(punchWaves) * u);
        if (wave < 0.0f) {
            wave *= elasticity;
        }
        // The swing fades linearly. With 2 half-waves and elasticity 0.5, progress 0.25 gives 0.75
        // and progress 0.75 gives -0.125. Whole changes are left out, in line with the 0 that
        // NetChange reports for a punch.
        float offset = (1.0f - u) * wave;
        for (int i = 0; i < dims; ++i) {
            v[i] = start[i] + end[i] * offset;
        }
        if (u >= 1.0f) {
            std::copy(start, start + 4, v);
        }
        break;
    }
    }
    Write(v);
}
