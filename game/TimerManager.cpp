#include "game/TimerManager.h"

#include "platform/World.h"

template <class D>
TimerManager::Holder<D>::Holder(D duration_, Callback onDone_)
    : mInfo(onDone_.method()), trgt(onDone_.target()), duration(duration_), onDone_(std::move(onDone_)) {}

template <class D> bool TimerManager::Holder<D>::TickTock(D delta) {
    if (!live_) {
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
        due = duration < 0.0f;
    } else {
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

template struct TimerManager::Holder<float>;
template struct TimerManager::Holder<int>;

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
            removeQueue_.push_back(i - removeQueue_.size());
        }
    }
    for (size_t index : removeQueue_) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void TimerManager::SetTimer(float duration, Callback OnDone) {
    timers.push_back(std::make_unique<TimerHolder>(duration, std::move(OnDone)));
}

void TimerManager::SetFrame(int frameCount, Callback OnDone) {
    framers.push_back(std::make_unique<FrameHolder>(frameCount, std::move(OnDone)));
}

namespace {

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
