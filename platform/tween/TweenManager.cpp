#include "platform/tween/TweenManager.h"

#include "core/Object.h"
#include "platform/Log.h"
#include "platform/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>

namespace {

uint32_t NextSerial() {
    static std::atomic<uint32_t> serial = 0;
    return ++serial;
}

// The manager of the World that was current at the last look-up, so handles need no hash
// look-up per call. A manager clears it when it goes.
struct CurrentCache {
    World* world = nullptr;
    TweenManager* manager = nullptr;
};
CurrentCache& Cache() {
    thread_local CurrentCache cache;
    return cache;
}

} // namespace

TweenManager::TweenManager() : serial_(NextSerial()) {}

TweenManager::~TweenManager() {
    if (Cache().manager == this) {
        Cache() = {};
    }
}

TweenManager* TweenManager::Current() {
    World* world = World::Current();
    if (world == nullptr) {
        return nullptr;
    }
    CurrentCache& cache = Cache();
    if (cache.world != world || cache.manager == nullptr) {
        cache.world = world;
        cache.manager = world->GetSystem<TweenManager>();
    }
    return cache.manager;
}

TweenRecord* TweenManager::Lookup(TweenId id) {
    TweenManager* manager = Current();
    return manager != nullptr ? manager->Find(id) : nullptr;
}

TweenRecord* TweenManager::Find(TweenId id) {
    if (id.manager != serial_ || id.index >= records_.size()) {
        return nullptr;
    }
    TweenRecord& r = At(id.index);
    return r.used && r.generation == id.generation ? &r : nullptr;
}

TweenRecord* TweenManager::Record(Slot slot) {
    TweenRecord& r = At(slot.index);
    return r.used && r.generation == slot.generation && !r.nested ? &r : nullptr;
}

TweenId TweenManager::Create(bool sequence) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.push_back(std::make_unique<TweenRecord>());
    }
    TweenRecord& r = At(index);
    r.used = true;
    r.isSequence = sequence;
    if (sequence) {
        // A sequence's timeline is its steps' timing; an ease on it is opt-in.
        r.ease = Ease::Linear;
    }
    active_.push_back({index, r.generation});
    return {serial_, index, r.generation};
}

void TweenManager::Free(uint32_t index) {
    TweenRecord& r = At(index);
    if (!r.used) {
        return;
    }
    if (r.isSequence) {
        for (const SequenceStep& step : r.steps) {
            if (step.child != TweenRecord::NO_CHILD) {
                Free(step.child);
            }
        }
    }
    r.Reset();
    r.generation = r.generation + 1 == 0 ? 1 : r.generation + 1;
    free_.push_back(index);
    needsSweep_ = true;
}

bool TweenManager::Alive(TweenRecord& r) {
    if (!r.isSequence) {
        return r.Alive();
    }
    // A sequence records the count only once its tweens have been found alive too, so while
    // nothing dies it skips them all.
    if (r.KnownAlive()) {
        return true;
    }
    for (const SequenceStep& step : r.steps) {
        if (step.child != TweenRecord::NO_CHILD && !At(step.child).Alive()) {
            return false;
        }
    }
    return r.Alive();
}

void TweenManager::Begin(TweenRecord& r) {
    if (r.isSequence) {
        // Steps may have been inserted out of order; ties keep the order they were added in (the
        // order numbers make the sort total, so no stable sort and its buffer are needed).
        std::sort(r.steps.begin(), r.steps.end(), [](const SequenceStep& a, const SequenceStep& b) {
            return a.at < b.at || (a.at == b.at && a.order < b.order);
        });
        r.started = true;
        r.loop = 0;
        r.inner = 0.0;
        r.loopEntered = false;
    } else {
        r.ReadStart();
    }
}

// ---------------------------------------------------------------------------------------------
// Control

void TweenManager::Kill(TweenId id) {
    TweenRecord* r = Find(id);
    if (r == nullptr) {
        return;
    }
    if (r->nested) {
        Log::Warning("a tween inside a sequence is killed through its sequence");
        return;
    }
    if (r->busy > 0) {
        r->killRequested = true;
        return;
    }
    Free(id.index);
}

void TweenManager::Complete(TweenId id, bool withCallbacks) {
    TweenRecord* r = Find(id);
    if (r == nullptr) {
        return;
    }
    if (r->nested) {
        Log::Warning("a tween inside a sequence is completed through its sequence");
        return;
    }
    if (r->busy > 0) {
        r->completeRequested = std::max<uint8_t>(r->completeRequested, withCallbacks ? 2 : 1);
        return;
    }
    Finish(id.index, withCallbacks);
}

void TweenManager::Finish(uint32_t index, bool withCallbacks) {
    TweenRecord& r = At(index);
    if (!Alive(r)) {
        Free(index);
        return;
    }
    ++r.busy;
    r.begun = true;
    if (!r.started) {
        Begin(r);
    }
    if (r.isSequence) {
        CompleteSequence(r, withCallbacks);
    } else {
        r.ApplyEnd(std::max(0.0, r.elapsed - r.delay), 0.0);
    }
    if (!r.killRequested) {
        r.onUpdate.Invoke();
    }
    if (withCallbacks && !r.killRequested) {
        r.onComplete.Invoke();
    }
    --r.busy;
    Free(index);
}

int TweenManager::KillAll(const Object* target, bool complete) {
    if (complete) {
        return CompleteAll(target, true);
    }
    return ForEachOfTarget(target, [this](TweenId tween) { Kill(tween); });
}

int TweenManager::CompleteAll(const Object* target, bool withCallbacks) {
    return ForEachOfTarget(target, [this, withCallbacks](TweenId tween) { Complete(tween, withCallbacks); });
}

int TweenManager::CountOf(const Object* target) const {
    if (target == nullptr) {
        return 0;
    }
    ObjectId id = target->id();
    int found = 0;
    for (Slot slot : active_) {
        const TweenRecord& r = At(slot.index);
        if (r.used && r.generation == slot.generation && !r.nested && !r.killRequested && r.target == id) {
            ++found;
        }
    }
    return found;
}

int TweenManager::ActiveCount() const {
    int found = 0;
    for (Slot slot : active_) {
        const TweenRecord& r = At(slot.index);
        if (r.used && r.generation == slot.generation && !r.nested && !r.killRequested) {
            ++found;
        }
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Building sequences

TweenRecord* TweenManager::OpenSequence(TweenId sequence, const char* what) {
    TweenRecord* seq = Find(sequence);
    if (seq == nullptr || !seq->isSequence) {
        Log::Warning(std::string(what) + " ignored: the sequence is empty or already removed");
        return nullptr;
    }
    if (seq->begun) {
        Log::Warning(std::string(what) + " ignored: the sequence has already started playing");
        return nullptr;
    }
    return seq;
}

void TweenManager::AddTween(TweenId sequence, TweenId tween, Placement placement, float at) {
    TweenRecord* seq = OpenSequence(sequence, "adding a tween to a sequence");
    if (seq == nullptr) {
        return;
    }
    TweenRecord* child = Find(tween);
    if (child == nullptr) {
        Log::Warning("adding a tween to a sequence ignored: the tween is empty or already removed");
        return;
    }
    if (child->isSequence) {
        Log::Warning("adding a sequence to a sequence ignored: sequences do not nest, add its steps instead");
        return;
    }
    if (child->nested) {
        Log::Warning("adding a tween to a sequence ignored: it is already in a sequence");
        return;
    }
    if (child->begun) {
        Log::Warning("adding a tween to a sequence ignored: the tween has already started playing");
        return;
    }
    if (child->loops < 0) {
        Log::Warning("a tween looping forever inside a sequence plays one loop");
        child->loops = 1;
    }
    child->nested = true;
    needsSweep_ = true;
    float place = placement == Placement::Append ? seq->duration
                  : placement == Placement::Join ? seq->lastStart
                                                 : std::max(0.0f, at);
    SequenceStep step;
    step.at = place + std::max(0.0f, child->delay);
    step.length = static_cast<float>(child->PlayLength());
    step.child = tween.index;
    step.order = seq->stepCount++;
    seq->lastStart = place;
    seq->duration = std::max(seq->duration, step.at + step.length);
    seq->steps.push_back(std::move(step));
}

void TweenManager::AddCallback(TweenId sequence, Callback callback, Placement placement, float at) {
    TweenRecord* seq = OpenSequence(sequence, "adding a callback to a sequence");
    if (seq == nullptr) {
        return;
    }
    float place = placement == Placement::Append ? seq->duration
                  : placement == Placement::Join ? seq->lastStart
                                                 : std::max(0.0f, at);
    SequenceStep step;
    step.at = place;
    step.child = TweenRecord::NO_CHILD;
    step.order = seq->stepCount++;
    step.callback = std::move(callback);
    seq->lastStart = place;
    seq->duration = std::max(seq->duration, place);
    seq->steps.push_back(std::move(step));
}

void TweenManager::AddInterval(TweenId sequence, float seconds) {
    TweenRecord* seq = OpenSequence(sequence, "adding an interval to a sequence");
    if (seq == nullptr) {
        return;
    }
    seq->lastStart = seq->duration;
    seq->duration += std::max(0.0f, seconds);
}

// ---------------------------------------------------------------------------------------------
// The tween phase

void TweenManager::AdvanceTweens(World&, float deltaTime, float unscaledDeltaTime) {
    // Only the records present when the phase began are stepped: a tween created by a callback
    // is appended behind them and first moves in the next frame.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        Slot slot = active_[i];
        TweenRecord* r = Record(slot);
        if (r == nullptr) {
            continue;
        }
        Step(slot.index, r->unscaled ? unscaledDeltaTime : deltaTime);
    }
    Sweep();
}

void TweenManager::Sweep() {
    if (!needsSweep_) {
        return;
    }
    std::erase_if(active_, [this](Slot slot) { return Record(slot) == nullptr; });
    needsSweep_ = false;
}

void TweenManager::Step(uint32_t index, float deltaTime) {
    TweenRecord& r = At(index);
    if (!Alive(r)) {
        Free(index);
        return;
    }
    ++r.busy;
    r.begun = true;
    r.elapsed += deltaTime;
    if (!r.started) {
        if (r.elapsed < r.delay) {
            --r.busy;
            Settle(index);
            return;
        }
        Begin(r);
    }
    double time = r.elapsed - r.delay;
    bool finished = false;
    if (r.isSequence) {
        PlaySequence(r, time, true, finished);
    } else {
        finished = r.ApplyAt(time, 0.0);
    }
    if (!r.killRequested) {
        r.onUpdate.Invoke();
    }
    if (finished && !r.killRequested) {
        r.onComplete.Invoke();
    }
    --r.busy;
    if (finished) {
        Free(index);
        return;
    }
    if (r.killRequested || r.completeRequested != 0) {
        Settle(index);
    }
}

void TweenManager::Settle(uint32_t index) {
    TweenRecord& r = At(index);
    if (r.killRequested) {
        Free(index);
    } else if (r.completeRequested != 0) {
        bool withCallbacks = r.completeRequested == 2;
        r.completeRequested = 0;
        Finish(index, withCallbacks);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequence playback. The timeline of one loop runs from 0 to the sequence's duration; a yoyo
// loop runs it backwards. Nested tweens are put at their local time whenever the timeline moves
// across them, in time order (reverse order going backwards), so chained tweens of one value
// hand it on correctly; callbacks fire when the timeline crosses them, once per loop.

double TweenManager::InnerAt(const TweenRecord& seq, int64_t loop, double t) const {
    bool backward = seq.loopType == LoopType::Yoyo && loop % 2 == 1;
    double u = backward ? 1.0 - t : t;
    // Kept in double when linear, so steps and callbacks land on their exact times.
    if (seq.ease == Ease::Linear) {
        return static_cast<double>(seq.duration) * u;
    }
    return static_cast<double>(seq.duration) * Easing::Evaluate(seq.ease, static_cast<float>(u));
}

void TweenManager::PlaySequence(TweenRecord& seq, double time, bool callbacks, bool& finished) {
    double d = seq.duration;
    int64_t loop = 0;
    double t = 1.0;
    finished = false;
    if (d <= 0.0 || (seq.loops >= 0 && time >= d * seq.loops)) {
        loop = seq.loops > 0 ? seq.loops - 1 : 0;
        finished = true;
    } else {
        loop = static_cast<int64_t>(std::floor(time / d));
        t = (time - static_cast<double>(loop) * d) / d;
    }
    MoveToLoop(seq, loop, t, callbacks);
}

void TweenManager::CompleteSequence(TweenRecord& seq, bool callbacks) {
    // An endless sequence ends the loop it is in.
    int64_t last = seq.loops >= 0 ? std::max(0, seq.loops - 1) : seq.loop;
    MoveToLoop(seq, last, 1.0, callbacks);
}

bool TweenManager::MoveToLoop(TweenRecord& seq, int64_t loop, double t, bool callbacks) {
    if (!seq.loopEntered) {
        EnterLoop(seq, seq.loop);
    }
    while (seq.loop < loop) {
        if (!MoveInner(seq, InnerAt(seq, seq.loop, 1.0), callbacks)) {
            return false;
        }
        // A restart rewinds to the values the tweens read when the sequence first reached them.
        if (seq.loopType == LoopType::Restart && !Rewind(seq)) {
            return false;
        }
        EnterLoop(seq, seq.loop + 1);
    }
    return MoveInner(seq, InnerAt(seq, seq.loop, t), callbacks);
}

void TweenManager::EnterLoop(TweenRecord& seq, int64_t loop) {
    seq.loop = loop;
    seq.loopEntered = true;
    seq.freshLoop = true;
    seq.inner = InnerAt(seq, loop, 0.0);
    bool backward = seq.loopType == LoopType::Yoyo && loop % 2 == 1;
    if (!backward) {
        for (const SequenceStep& step : seq.steps) {
            if (step.child != TweenRecord::NO_CHILD) {
                At(step.child).touched = false;
            }
        }
    }
}

bool TweenManager::MoveInner(TweenRecord& seq, double to, bool callbacks) {
    const double from = seq.inner;
    const bool inclusive = seq.freshLoop;
    const bool forward = to >= from;
    const double increments = seq.loopType == LoopType::Incremental ? static_cast<double>(seq.loop) : 0.0;
    seq.freshLoop = false;
    seq.inner = to;
    // Steps are sorted by start time and not changed once the sequence plays.
    const size_t n = seq.steps.size();
    for (size_t j = 0; j < n; ++j) {
        SequenceStep& step = seq.steps[forward ? j : n - 1 - j];
        double at = step.at;
        if (forward && at > to) {
            // Sorted: going forward, nothing from here on has been reached yet.
            break;
        }
        if (step.child == TweenRecord::NO_CHILD) {
            bool crossed = forward ? (at > from || (inclusive && at >= from)) && at <= to
                                   : (at < from || (inclusive && at <= from)) && at >= to;
            if (crossed && callbacks) {
                step.callback.Invoke();
                if (seq.killRequested) {
                    return false;
                }
            }
            continue;
        }
        TweenRecord& child = At(step.child);
        if (!forward && !child.started) {
            continue;
        }
        double local = std::clamp(to - at, 0.0, static_cast<double>(step.length));
        if (child.touched && child.local == local) {
            continue;
        }
        const double shift = increments != 0.0 ? increments * child.NetChange() : 0.0;
        if (!ApplyChild(seq, child, local, shift, forward, callbacks)) {
            return false;
        }
    }
    return true;
}

bool TweenManager::ApplyChild(TweenRecord& seq, TweenRecord& child, double local, double increments,
                              bool forward, bool callbacks) {
    if (!child.Alive()) {
        // Silent death: the whole sequence goes, without callbacks.
        seq.killRequested = true;
        return false;
    }
    if (!child.started) {
        child.ReadStart();
    }
    double length = child.PlayLength();
    bool wasAtEnd = child.touched && child.local >= length;
    child.ApplyAt(local, increments);
    child.local = local;
    child.touched = true;
    child.onUpdate.Invoke();
    if (forward && callbacks && !wasAtEnd && local >= length && !seq.killRequested) {
        child.onComplete.Invoke();
    }
    return !seq.killRequested;
}

bool TweenManager::Rewind(TweenRecord& seq) {
    // Latest first, so where several tweens drive one value the earliest one's start wins.
    for (auto it = seq.steps.rbegin(); it != seq.steps.rend(); ++it) {
        if (it->child == TweenRecord::NO_CHILD) {
            continue;
        }
        TweenRecord& child = At(it->child);
        if (!child.started) {
            continue;
        }
        if (!child.Alive()) {
            seq.killRequested = true;
            return false;
        }
        child.ApplyAt(0.0, 0.0);
        child.local = 0.0;
        child.touched = false;
    }
    return true;
}
