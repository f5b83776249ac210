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
        // Room for every record to be free at once, so freeing never allocates.
        free_.reserve(records_.capacity());
    }
    TweenRecord& r = At(index);
    r.used = true;
    r.isSequence = sequence;
    if (sequence) {
        // A sequence's timeline is its steps' timing; an ease on it is opt-in.
        r.ease = Ease::Linear;
    }
    const Slot slot{index, r.generation, created_++};
    r.order = slot.order;
    active_.push_back(slot);
    awake_.push_back(slot);
    // Room for every record to be awake, so waking one never has the lists grow mid-frame.
    if (awake_.capacity() < active_.capacity()) {
        awake_.reserve(active_.capacity());
        woken_.reserve(active_.capacity());
    }
    return {serial_, index, r.generation};
}

void TweenManager::Reserve(size_t spare, size_t steps) {
    while (free_.size() < spare) {
        free_.push_back(static_cast<uint32_t>(records_.size()));
        records_.push_back(std::make_unique<TweenRecord>());
    }
    // Every record, in use or not: a record goes back to the free list with its room.
    for (std::unique_ptr<TweenRecord>& record : records_) {
        record->steps.reserve(steps);
    }
    free_.reserve(records_.size());
    active_.reserve(records_.size());
    awake_.reserve(records_.size());
    woken_.reserve(records_.size());
}

void TweenManager::Free(uint32_t index) {
    TweenRecord& r = At(index);
    if (!r.used) {
        return;
    }
    if (r.asleep) {
        --sleeping_;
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
    if (r.asleep) {
        // It is freed below, so it need not go back on the awake list.
        CatchUp(index);
    }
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
        sequences_.Complete(r, withCallbacks);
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

TweenRecord* TweenManager::OpenSequence(TweenId sequence, const char* what) {
    return SequenceBuilder::Open(Find(sequence), what);
}

void TweenManager::AddTween(TweenId sequence, TweenId tween, Placement placement, float at) {
    TweenRecord* seq = OpenSequence(sequence, "adding a tween to a sequence");
    if (seq != nullptr && SequenceBuilder::AddTween(*seq, Find(tween), tween.index, placement, at)) {
        // The tween leaves the top level.
        needsSweep_ = true;
    }
}

void TweenManager::AddCallback(TweenId sequence, Callback callback, Placement placement, float at) {
    if (TweenRecord* seq = OpenSequence(sequence, "adding a callback to a sequence")) {
        SequenceBuilder::AddCallback(*seq, std::move(callback), placement, at);
    }
}

void TweenManager::AddInterval(TweenId sequence, float seconds) {
    if (TweenRecord* seq = OpenSequence(sequence, "adding an interval to a sequence")) {
        SequenceBuilder::AddInterval(*seq, seconds);
    }
}

void TweenManager::AdvanceTweens(World&, float deltaTime, float unscaledDeltaTime) {
    const bool viewing = distant_.Look();
    if (!viewing) {
        WakeAll();
    } else if (sleeping_ > 0) {
        BurySleepers();
        distant_.WakeNear([this](uint32_t index, uint32_t generation) {
            TweenRecord& r = At(index);
            if (r.used && r.generation == generation && r.asleep && !r.hidden) {
                Wake(index);
            }
        });
    }
    const uint32_t phase = phase_++;
    // Only the records present when the phase began are stepped: a tween created by a callback
    // is appended behind them and first moves in the next frame.
    stepping_ = true;
    frameSteps_ = {deltaTime, unscaledDeltaTime};
    const size_t count = awake_.size();
    for (size_t i = 0; i < count; ++i) {
        Slot slot = awake_[i];
        TweenRecord* r = Record(slot);
        if (r == nullptr || r->asleep) {
            continue;
        }
        if ((r->hidden || (viewing && (phase + slot.index) % SLEEP_CHECK_FRAMES == 0)) &&
            TrySleep(slot.index)) {
            continue;
        }
        Step(slot.index, r->unscaled ? unscaledDeltaTime : deltaTime);
    }
    stepping_ = false;
    if (!woken_.empty()) {
        for (const Slot& slot : woken_) {
            awake_.insert(std::upper_bound(awake_.begin(), awake_.end(), slot,
                                           [](const Slot& a, const Slot& b) { return a.order < b.order; }),
                          slot);
        }
        woken_.clear();
    }
    if (sleeping_ > 0) {
        distant_.LogFrame(deltaTime, unscaledDeltaTime);
        if (distant_.full()) {
            for (Slot slot : active_) {
                TweenRecord* r = Record(slot);
                if (r != nullptr && r->asleep) {
                    r->elapsed = distant_.CatchUp(r->elapsed, r->sleptAt, r->unscaled);
                    r->sleptAt = 0;
                }
            }
            distant_.Restart();
        }
    } else {
        distant_.Restart();
        distant_.Clear();
    }
    Sweep();
}

void TweenManager::BurySleepers() {
    const uint64_t destroyed = Object::DestroyedCount();
    if (destroyed == buriedAt_) {
        return;
    }
    buriedAt_ = destroyed;
    for (Slot slot : active_) {
        TweenRecord* r = Record(slot);
        if (r != nullptr && r->asleep && !Alive(*r)) {
            Free(slot.index);
        }
    }
}

void TweenManager::SetViewer(const Camera* camera) {
    WakeAll();
    distant_.SetViewer(camera);
}

void TweenManager::Hide(TweenId id, bool hidden) {
    TweenRecord* r = Find(id);
    if (r == nullptr || r->nested || r->hidden == hidden) {
        return;
    }
    r->hidden = hidden;
    if (hidden) {
        // Mid-phase it may have been stepped already, and this frame's step is logged at its
        // end: it falls asleep at the next phase, before its step.
        if (!stepping_ && !r->asleep) {
            TrySleep(id.index);
        }
    } else if (r->asleep) {
        Wake(id.index);
        // In place now, as if it had been stepped all along.
        Step(id.index, 0.0f);
    }
}

bool TweenManager::Sleepable(const TweenRecord& r, const Transform*& driven, float& reach) {
    auto quiet = [](const TweenRecord& t) {
        return !t.onUpdate && !t.onComplete && t.busy == 0 && !t.killRequested && t.completeRequested == 0;
    };
    if (r.loops >= 0 || r.loopType == LoopType::Incremental || !r.started || !quiet(r)) {
        return false;
    }
    if (!r.isSequence) {
        // One that drives no transform (a colour, a fade) may still rest while hidden.
        driven = r.DrivesTransform() ? r.transform : nullptr;
        reach = driven != nullptr ? r.Reach() : 0.0f;
        return true;
    }
    driven = nullptr;
    reach = 0.0f;
    for (const SequenceStep& step : r.steps) {
        if (step.child == TweenRecord::NO_CHILD) {
            return false;
        }
        const TweenRecord& child = At(step.child);
        if (!child.started || !quiet(child) || !child.DrivesTransform() ||
            (driven != nullptr && child.transform != driven)) {
            return false;
        }
        driven = child.transform;
        reach += child.Reach();
    }
    return driven != nullptr;
}

bool TweenManager::TrySleep(uint32_t index) {
    TweenRecord& r = At(index);
    const Transform* driven = nullptr;
    float reach = 0.0f;
    if (!Sleepable(r, driven, reach) || !Alive(r)) {
        return false;
    }
    if (r.hidden) {
        r.asleep = true;
        r.sleptAt = distant_.LogPosition();
        ++sleeping_;
        needsSweep_ = true;
        return true;
    }
    if (driven == nullptr) {
        return false;
    }
    const Vector3 position = driven->position();
    if (!distant_.Hidden(position, reach)) {
        return false;
    }
    r.asleep = true;
    r.sleptAt = distant_.Sleep(index, r.generation, position, reach);
    ++sleeping_;
    // It leaves the awake list at the sweep.
    needsSweep_ = true;
    return true;
}

void TweenManager::CatchUp(uint32_t index) {
    TweenRecord& r = At(index);
    r.elapsed = distant_.CatchUp(r.elapsed, r.sleptAt, r.unscaled);
    r.asleep = false;
    r.sleptAt = 0;
    --sleeping_;
}

void TweenManager::Wake(uint32_t index) {
    CatchUp(index);
    TweenRecord& r = At(index);
    const Slot slot{index, r.generation, r.order};
    if (stepping_) {
        // This frame's step is not logged yet, and the list being stepped must not move: the
        // step is added here and the record is stepped again from the next frame on.
        r.elapsed += r.unscaled ? frameSteps_.unscaled : frameSteps_.scaled;
        woken_.push_back(slot);
        return;
    }
    awake_.insert(std::upper_bound(awake_.begin(), awake_.end(), slot,
                                   [](const Slot& a, const Slot& b) { return a.order < b.order; }),
                  slot);
}

void TweenManager::WakeAll() {
    if (sleeping_ > 0) {
        for (Slot slot : active_) {
            TweenRecord* r = Record(slot);
            if (r != nullptr && r->asleep && !r->hidden) {
                if (stepping_) {
                    Wake(slot.index);
                } else {
                    CatchUp(slot.index);
                }
            }
        }
        if (!stepping_) {
            // Everyone but the hidden is awake: the awake list is the whole list again (the
            // hidden leave it at the sweep).
            awake_ = active_;
            needsSweep_ = true;
        }
    }
    distant_.Clear();
}

void TweenManager::Sweep() {
    if (!needsSweep_) {
        return;
    }
    std::erase_if(active_, [this](Slot slot) { return Record(slot) == nullptr; });
    std::erase_if(awake_, [this](Slot slot) {
        const TweenRecord* r = Record(slot);
        return r == nullptr || r->asleep;
    });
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
        sequences_.Play(r, time, true, finished);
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
