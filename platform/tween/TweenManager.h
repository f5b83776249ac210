#pragma once
// The tween manager: one per World, installed with the standard systems, so it lives for the
// whole run and keeps its tweens across scene loads. It owns every tween and sequence in a pool
// of records and advances them in the tween phase of the frame (after OnFrame and the routines,
// before OnAfterFrame), each by the scaled frame time or, when marked, the unscaled one, whatever
// the active state of what it drives.
//
// Guarantees:
// - A tween is a function of its elapsed time, so long and endless tweens do not drift.
// - Update and completion callbacks run in the tween phase, except those run synchronously by
//   Complete. A tween created during the tween phase first moves in the next frame.
// - A tween whose target, owner or driven object is destroyed is killed silently before its next
//   step; so is a sequence when one of its tweens' objects is. Those objects are looked up again
//   only after something has been destroyed (see TweenRecord), so a frame in which nothing died
//   looks none of them up. Kills and completions asked for from a tween's own callbacks take effect
//   as soon as those callbacks return.
// - Completed and killed tweens are removed at once; their handles read as empty from then on.
// - A steady frame allocates nothing: records are pooled and stepping copies no callbacks.
// - A tween nothing can see sleeps: one looping forever with no callbacks, whose transform stands
//   well beyond the viewer's far plane, is not stepped until the viewer comes near again, and
//   then stands exactly where it would have stood (see DistantTweens); so does one whose owner
//   says it is hidden (Hide), until it is shown. Completing it, or the death of what it drives,
//   comes about as for an awake tween.
//
// Game code uses the Tweens:: functions and the Tween and Sequence handles, not this class.

#include "platform/WorldSystem.h"
#include "platform/tween/DistantTweens.h"
#include "platform/tween/SequenceBuilder.h"
#include "platform/tween/SequencePlayer.h"
#include "platform/tween/TweenRecord.h"
#include "platform/tween/TweenTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class Object;

class TweenManager final : public WorldSystem {
public:
    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of the current World, or null when no World is running.
    static TweenManager* Current();
    // The live record behind a handle, or null: empty handle, removed tween, or a handle from
    // another World's manager.
    static TweenRecord* Lookup(TweenId id);

    // A fresh top-level record; it first moves at the next tween phase.
    TweenId Create(bool sequence);
    TweenRecord* Find(TweenId id);

    void Kill(TweenId id);
    void Complete(TweenId id, bool withCallbacks);
    // Top-level tweens whose target is `target`; returns how many were found.
    int KillAll(const Object* target, bool complete);
    int CompleteAll(const Object* target, bool withCallbacks);
    int CountOf(const Object* target) const;
    // Live top-level tweens and sequences.
    int ActiveCount() const;

    using Placement = SequenceBuilder::Placement;
    // Adds a fresh tween (or a callback, or an interval) to a sequence that has not started;
    // misuse is reported on the log and changes nothing.
    void AddTween(TweenId sequence, TweenId tween, Placement placement, float at);
    void AddCallback(TweenId sequence, Callback callback, Placement placement, float at);
    void AddInterval(TweenId sequence, float seconds);

    void AdvanceTweens(World& world, float deltaTime, float unscaledDeltaTime) override;

    // Makes records until `spare` stand free beside those in use, and gives every record room for
    // `steps` sequence steps: that many tweens (or sequences that long) then start without
    // allocating.
    void Reserve(size_t spare, size_t steps);

    // The camera whose view decides which tweens may sleep; null lets none sleep.
    void SetViewer(const Camera* camera);
    // What the tween drives cannot be seen (its object is switched off), or can again. A hidden
    // tween that could sleep by distance sleeps whatever the viewer, and when shown again is
    // caught up and put in place at once, so it stands exactly where it would have stood.
    void Hide(TweenId id, bool hidden);
    // Top-level tweens asleep now.
    int SleepingCount() const { return sleeping_; }

private:
    struct Slot {
        uint32_t index;
        uint32_t generation;
        // Creation order, so a woken record goes back to its place among the awake ones.
        uint64_t order;
    };

    TweenRecord& At(uint32_t index) { return *records_[index]; }
    const TweenRecord& At(uint32_t index) const { return *records_[index]; }
    TweenRecord* Record(Slot slot);
    // Calls f(tween) for each tween of `target` present now and returns how many there were.
    // Walked by index over the entries present now: tweens started by completion callbacks are
    // appended behind and left alone, removed ones stay in place until the sweep.
    template <class F> int ForEachOfTarget(const Object* target, F&& f) {
        if (target == nullptr) {
            return 0;
        }
        ObjectId id = target->id();
        int found = 0;
        const size_t count = active_.size();
        for (size_t i = 0; i < count; ++i) {
            Slot slot = active_[i];
            TweenRecord* r = Record(slot);
            if (r != nullptr && r->target == id) {
                ++found;
                f(TweenId{serial_, slot.index, slot.generation});
            }
        }
        return found;
    }
    void Free(uint32_t index);
    void Step(uint32_t index, float deltaTime);
    void Finish(uint32_t index, bool withCallbacks);
    // After a record's callbacks: carries out the kill or completion they asked for.
    void Settle(uint32_t index);
    bool Alive(TweenRecord& r);
    void Begin(TweenRecord& r);
    void Sweep();
    // Puts the record to sleep if nothing can see what it drives; true when it now sleeps.
    bool TrySleep(uint32_t index);
    // Whether the record loops forever without callbacks; `driven` is the one transform it
    // drives (null for a lone tween of something else, which may rest only while hidden).
    bool Sleepable(const TweenRecord& r, const Transform*& driven, float& reach);
    // Adds the steps a sleeping record missed and marks it awake.
    void CatchUp(uint32_t index);
    // The same, and puts it back among the records stepped.
    void Wake(uint32_t index);
    void WakeAll();
    // Frees the sleepers whose objects have died since the last look, where their step would
    // have found them dead.
    void BurySleepers();

    TweenRecord* OpenSequence(TweenId sequence, const char* what);

    uint32_t serial_;
    // Each record on its own, so it keeps its address while callbacks create more; the pool only
    // grows, and freed slots are reused.
    std::vector<std::unique_ptr<TweenRecord>> records_;
    SequencePlayer sequences_{records_};
    std::vector<uint32_t> free_;
    // Top-level records in creation order; removed entries are swept after the tween phase.
    std::vector<Slot> active_;
    // The same less the sleepers: what the tween phase steps. Sleepers leave it at the sweep and
    // are put back in creation order when they wake.
    std::vector<Slot> awake_;
    // Woken during the tween phase: put back into awake_ once the phase has stepped it.
    std::vector<Slot> woken_;
    bool stepping_ = false;
    // The time steps of the tween phase under way.
    struct FrameSteps {
        float scaled = 0.0f;
        float unscaled = 0.0f;
    };
    FrameSteps frameSteps_;
    bool needsSweep_ = false;
    uint64_t created_ = 0;
    // Object::DestroyedCount() when the sleepers were last checked for dead objects.
    uint64_t buriedAt_ = 0;

    DistantTweens distant_;
    int sleeping_ = 0;
    // Counts tween phases, so each record is offered sleep every SLEEP_CHECK_FRAMES frames only.
    uint32_t phase_ = 0;
    static constexpr uint32_t SLEEP_CHECK_FRAMES = 16;
};
