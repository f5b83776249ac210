#pragma once
// One pooled tween or sequence, as the tween manager stores it. Game code never sees records:
// it holds Tween and Sequence handles. A record knows how to read its start values, how to put
// its value at a moment of its own timeline (loops, ease, punch, rotation modes) and whether the
// objects it drives are still alive; the manager decides when those happen.
//
// Values are kept as up to four floats: a float, a vector, Euler angles, a colour, or for the
// turning rotations a start quaternion with the turn's axis and angle.
//
// Liveness is cached: once Alive() has found every object alive it answers from the cache until
// some object anywhere is destroyed (Object::DestroyedCount() moves). The objects checked are
// therefore set only through Drive(), SetTarget() and SetOwner(), or before the first check. The
// manager asks a sequence only after its tweens, so a sequence's recorded count covers them.

#include "core/Action.h"
#include "core/Color.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "platform/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <variant>
#include <vector>

// Where a tween's value comes from and goes to.
enum class TweenPlug : uint8_t {
    None,
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    LocalScale,
    LocalScaleAxis,
    Rotation,
    LocalRotation,
    // A getter and setter given by the caller.
    Accessor,
    // A float from a given start, handed to an action.
    Value,
};

// How the value at a moment is computed from the start values.
enum class TweenCurve : uint8_t {
    // start + change × eased progress, component by component.
    Lerp,
    // start rotation × a turn about a fixed axis by the eased angle.
    Turn,
    // start + punch × decaying wave; ignores the ease.
    Punch,
};

template <class T> struct TweenAccessor {
    std::function<T()> get;
    std::function<void(T)> set;
};

// One step of a sequence: a nested tween or a callback, at a time of the sequence's timeline.
struct SequenceStep {
    float at = 0.0f;
    float length = 0.0f;
    // Index of the nested tween's record, or NO_CHILD for a callback.
    uint32_t child = 0;
    uint32_t order = 0;
    Callback callback;
};

struct TweenRecord {
    static constexpr uint32_t NO_CHILD = 0xffffffffu;
    static constexpr uint64_t NOT_CHECKED = std::numeric_limits<uint64_t>::max();

    // --- Slot and life ---
    uint32_t generation = 1;
    bool used = false;
    bool isSequence = false;
    bool nested = false;
    // Stepped (or completed) at least once; a sequence is closed to new steps from then on.
    bool begun = false;
    // Start values read.
    bool started = false;
    // Set while the manager runs this record's callbacks; kills and completions asked for
    // meanwhile wait until the manager has finished with it.
    uint8_t busy = 0;
    bool killRequested = false;
    // 0: none; 1: complete without callbacks; 2: with callbacks.
    uint8_t completeRequested = 0;

    // --- Options ---
    float duration = 0.0f;
    float delay = 0.0f;
    // -1 loops forever.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool relative = false;
    bool unscaled = false;

    // --- Play state ---
    // Top level: seconds since the first step, the delay included.
    double elapsed = 0.0;
    // Nested tweens: the local time last applied; reset at every loop of the sequence.
    double local = 0.0;
    bool touched = false;
    // Sequences: the loop being played and the timeline position last reached in it.
    int64_t loop = 0;
    double inner = 0.0;
    bool loopEntered = false;
    // The next move is the first of a loop: callbacks exactly where the loop begins fire too.
    bool freshLoop = false;
    // Not stepped while nothing can see it (see DistantTweens); the steps it missed are logged
    // from sleptAt on.
    bool asleep = false;
    uint32_t sleptAt = 0;
    // Its owner says nothing can see what it drives: it sleeps whatever the viewer, until shown.
    bool hidden = false;
    // Top level: the manager's creation count when it was made.
    uint64_t order = 0;

    // --- Liveness and look-up ---
    ObjectId target;
    ObjectId owner;
    // Object::DestroyedCount() when Alive() last found everything alive.
    uint64_t aliveAt = NOT_CHECKED;

    // --- Value ---
    TweenPlug plug = TweenPlug::None;
    TweenCurve curve = TweenCurve::Lerp;
    RotateMode rotateMode = RotateMode::Fast;
    uint8_t dims = 1;
    uint8_t axis = 0;
    int punchWaves = 1;
    float vibrato = 10.0f;
    float elasticity = 1.0f;
    // As given: the end value, a relative change, a punch, or a turn vector.
    float end[4] = {0, 0, 0, 0};
    float start[4] = {0, 0, 0, 0};
    // Lerp: the change per loop. Turn: axis x, y, z and the angle in degrees.
    float change[4] = {0, 0, 0, 0};
    // The exact value at the end of the first loop (the end rotation for a turn), so a completed
    // tween sits on its end value without rounding.
    float finish[4] = {0, 0, 0, 0};
    // The transform a shortcut drives; the address is used only while Alive() vouches for it.
    ObjectId transformId;
    Transform* transform = nullptr;
    std::variant<std::monostate, TweenAccessor<float>, TweenAccessor<Vector2>, TweenAccessor<Vector3>,
                 TweenAccessor<Color>>
        accessor;
    Action<float> onValue;

    Callback onUpdate;
    Callback onComplete;

    // --- Sequences ---
    std::vector<SequenceStep> steps;
    // Where Join places the next step: the start of the step added last.
    float lastStart = 0.0f;
    uint32_t stepCount = 0;

    // Clears everything but the generation, for reuse of the slot.
    void Reset();

    // std::floor to the bit (signed zeros included), without the library call for the usual
    // times (above 0, below 2^62).
    static double Floor(double x) {
        if (x > 0.0 && x < 4.6e18) {
            return static_cast<double>(static_cast<int64_t>(x));
        }
        return std::floor(x);
    }

    void Drive(Transform& driven);
    void SetTarget(ObjectId id);
    void SetOwner(ObjectId id);

    // The objects this record drives (and, for a value tween, the action's object) still live.
    // Cheap while nothing has been destroyed since it last said so. A sequence's own objects
    // only: the manager checks its tweens first.
    bool Alive() { return KnownAlive() || CheckAlive(); }
    // Found alive, and nothing destroyed since.
    bool KnownAlive() const { return aliveAt == Object::DestroyedCount(); }
    // One loop's length times the loop count; infinite for endless loops.
    double PlayLength() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(duration) * loops;
    }
    // How many per-loop changes a full play moves the value by (0 for a punch or an even yoyo):
    // an incremental loop of the sequence around this tween starts that much further on.
    double NetChange() const;

    // Whether it drives a transform's placement (not a getter and setter, not a value).
    bool DrivesTransform() const;
    // How far one loop may carry its transform from where it stands, in world units (0 for a
    // turn or a scale); call once started.
    float Reach() const;

    // Reads the start values and works out the change. The caller has checked Alive().
    void ReadStart();
    // Puts the value at local time `time` of this tween's own timeline (delay excluded), shifted
    // by `increments` whole changes. Returns true when `time` is at or past the end.
    bool ApplyAt(double time, double increments);
    // Puts the value at the end of the last loop, or of the current loop when looping forever.
    void ApplyEnd(double time, double increments);

private:
    // One axis of the last Euler angles turned into a rotation: the sine and cosine of its half
    // angle. A spin mostly turns about one axis, so the other two are kept from step to step.
    struct HalfAngle {
        float degrees = std::numeric_limits<float>::quiet_NaN();
        float sin = std::numeric_limits<float>::quiet_NaN();
        float cos = std::numeric_limits<float>::quiet_NaN();

        // Works the sine and cosine out again only when the angle moved.
        void Turn(float to);
    };

    bool CheckAlive();
    // The driven transform, or null once it is gone.
    Transform* Driven() const { return KnownAlive() || Object::IsLive(transformId) ? transform : nullptr; }
    void ApplyProgress(double loopIndex, double t, double increments);
    void Read(float out[4]) const;
    void Write(const float v[4]);
    Quaternion EulerRotation(const float degrees[4]);

    HalfAngle halfAngles_[3];
};
