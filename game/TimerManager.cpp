/*
 * One coroutine drives all delayed calls: it wakes at the end of each physics step and runs the
 * same templated pass over the timers, then the framers. Scheduling appends a holder, reused from
 * the spares where there is one, while stopping only flags it. Here the pass alone takes holders
 * out of the lists, after its walk is over, so a Callback may schedule or stop others while the
 * pass is running.
 */
#include "game/TimerManager.h"

#include "platform/World.h"

#include <algorithm>

// The identity and target are read before the Callback is moved from, because members initialise
// in declaration order and onDone_ is declared after them.
template <class D>
TimerManager::Holder<D>::Holder(D duration_, Callback onDone_)
    : mInfo(onDone_.method()), trgt(onDone_.target()), duration(duration_), onDone_(std::move(onDone_)) {}

template <class D> bool TimerManager::Holder<D>::TickTock(D delta) {
    if (!live_) {
        // A stopped holder answers true here, so the next pass sweeps it without counting or
        // firing.
        return disabled;
    }
    if (!onDone_.IsTargetAlive()) {
        // Its object is gone: the work it stood for is moot.
        Disable();
        return true;
    }
    duration -= delta;
    bool due;
    if constexpr (std::is_same_v<D, float>) {
        // Strictly below zero: with steps of 0.02, a duration of 0 becomes -0.02 and fires in the
        // first pass.
        due = duration < 0.0f;
    } else {
        // A framer of 2 goes to 1, then to 0, and fires in its second pass.
        due = duration <= 0;
    }
    if (due) {
        // Still live while it runs, so the Callback can find (and stop) its own holder first.
        onDone_.Invoke();
        mInfo = nullptr;
        live_ = false;
        return true;
    }
    return disabled;
}

template <class D> void TimerManager::Holder<D>::Disable() {
    disabled = true;
    mInfo = nullptr;
    live_ = false;
}

// The member functions are defined in this file, so other files that use a holder link against
// these two instantiations.
template struct TimerManager::Holder<float>;
template struct TimerManager::Holder<int>;

// Lets the templates below pick the spare list by count type. The specialisations must stand
// before the first use that would instantiate them.
template <> std::vector<std::unique_ptr<TimerManager::TimerHolder>>& TimerManager::Spares<float>() {
    return spareTimers_;
}
template <> std::vector<std::unique_ptr<TimerManager::FrameHolder>>& TimerManager::Spares<int>() {
    return spareFramers_;
}

// A second manager leaves the first as instance, yet still runs its own routine over its own
// lists.
void TimerManager::OnCreate() {
    if (!instance) {
        instance = this;
    }
}

void TimerManager::OnStart() {
    routine_ = StartRoutine(UpdateRoutine());
}

void TimerManager::OnActivated() {
    // Switching the entity off stops its routines; the service keeps counting once it is back.
    if (started()) {
        // Without the started() check, an activation ahead of OnStart would leave two routines
        // running, and each step would count twice.
        routine_ = StartRoutine(UpdateRoutine());
    }
}

Routine TimerManager::UpdateRoutine() {
    while (true) {
        co_await endOfFrame;
        float delta = world().time().fixedDeltaTime;
        RunPass(timers, delta);
        RunPass(framers, 1);
    }
}

template <class D> void TimerManager::RunPass(std::vector<std::unique_ptr<Holder<D>>>& list, D delta) {
    // The pass covers the holders present now; Callbacks may only append, so walking the first
    // `count` entries by index is walking a copy taken at this moment.
    const size_t count = list.size();
    removeQueue_.clear();
    for (size_t i = 0; i < count; ++i) {
        Holder<D>* holder = list[i].get();
        if (holder->TickTock(delta)) {
            // Each index allows for the removals queued before it. If holders 1, 3 and 4 leave,
            // the queue is 1, 2, 2, which are their places once the earlier ones have been erased.
            removeQueue_.push_back(i - removeQueue_.size());
        }
    }
    std::vector<std::unique_ptr<Holder<D>>>& spares = Spares<D>();
    // Holders added during the walk lie behind the first `count`, so the queued indices still
    // hold. Erasing in order keeps the remaining holders in scheduling order.
    for (size_t index : removeQueue_) {
        const auto at = list.begin() + static_cast<std::ptrdiff_t>(index);
        spares.push_back(std::move(*at));
        list.erase(at);
    }
}

template <class D>
std::unique_ptr<TimerManager::Holder<D>>
TimerManager::TakeHolder(std::vector<std::unique_ptr<Holder<D>>>& list, D duration, Callback onDone) {
    std::vector<std::unique_ptr<Holder<D>>>& spares = Spares<D>();
    if (spares.empty()) {
        // One more than ever before: room for it in both lists, so sweeping it never allocates.
        ReserveHolders(list, list.size() + 1);
        return std::make_unique<Holder<D>>(duration, std::move(onDone));
    }
    // Assigning a newly built holder over the spare resets all its members, so flags from its last
    // use do not carry over.
    std::unique_ptr<Holder<D>> holder = std::move(spares.back());
    spares.pop_back();
    *holder = Holder<D>(duration, std::move(onDone));
    return holder;
}

template <class D>
void TimerManager::ReserveHolders(std::vector<std::unique_ptr<Holder<D>>>& list, size_t count) {
    std::vector<std::unique_ptr<Holder<D>>>& spares = Spares<D>();
    // Holders that already exist count towards the request. With 3 pending and 4 spare, a count of
    // 10 makes 3 more, and a count of 7 or less makes none.
    const size_t total = std::max(count, list.size() + spares.size());
    list.reserve(total);
    spares.reserve(total);
    removeQueue_.reserve(total);
    while (list.size() + spares.size() < count) {
        // The empty Callback is only a placeholder: spares are not ticked, and TakeHolder
        // overwrites the whole holder.
        spares.push_back(std::make_unique<Holder<D>>(D{}, Callback()));
    }
}

void TimerManager::Reserve(int timerCount, int framerCount) {
    // Clamped before the cast, since a negative count would turn into a huge unsigned one.
    ReserveHolders(timers, static_cast<size_t>(std::max(timerCount, 0)));
    ReserveHolders(framers, static_cast<size_t>(std::max(framerCount, 0)));
}

void TimerManager::SetTimer(float duration, Callback OnDone) {
    timers.push_back(TakeHolder(timers, duration, std::move(OnDone)));
}

void TimerManager::SetFrame(int frameCount, Callback OnDone) {
    framers.push_back(TakeHolder(framers, frameCount, std::move(OnDone)));
}

namespace {

// Lists are in scheduling order, so this stops the oldest live match. Stopped holders no longer
// match, so a second call stops the next one.
template <class List> void DisableFirst(List& list, const Callback& check) {
    for (auto& holder : list) {
        if (holder->Matches(check)) {
            holder->Disable();
            return;
        }
    }
}

template <class List> void DisableEvery(List& list, const Callback& check) {
    for (auto& holder : list) {
        if (holder->Matches(check)) {
            holder->Disable();
        }
    }
}

} // namespace

void TimerManager::StopTimer(const Callback& checkAction) {
    DisableFirst(timers, checkAction);
}

void TimerManager::StopFramer(const Callback& checkAction) {
    DisableFirst(framers, checkAction);
}

// Stops at most one timer and one framer, not just the first match of the two lists together.
void TimerManager::Stop(const Callback& checkAction) {
    StopTimer(checkAction);
    StopFramer(checkAction);
}

void TimerManager::StopAllTimer(const Callback& checkAction) {
    DisableEvery(timers, checkAction);
}

void TimerManager::StopAllFramer(const Callback& checkAction) {
    DisableEvery(framers, checkAction);
}

void TimerManager::StopAll(const Callback& checkAction) {
    StopAllTimer(checkAction);
    StopAllFramer(checkAction);
}

// Called from a Callback, this also keeps holders later in the same pass from firing, as TickTock
// checks the live flag first.
void TimerManager::StopAll() {
    for (auto& holder : timers) {
        holder->Disable();
    }
    for (auto& holder : framers) {
        holder->Disable();
    }
}

void TimerManager::Describe(TypeBuilder<TimerManager>&) {}

static ComponentRegistration<TimerManager> registration("TimerManager");
