#pragma once
// The game's scheduler for delayed work. A timer counts seconds and a framer counts physics
// steps; each calls its Callback once when it runs out. One pass runs at the end of every physics
// step: all timers first, in scheduling order, then all framers, each pass walking only the
// holders that existed when it began (a Callback that schedules more gets them ticked from the
// next pass on, except that framers scheduled by a timer Callback join this pass's framer walk).
//
// A timer fires in the first pass after which its remaining time is below zero, so a duration of
// exactly n steps' worth fires in pass n + 1; a framer of n >= 1 fires in pass n, and one of 0 or
// less in the first pass. Durations count down in 32-bit floats, as the step length 0.02f is.
//
// Stopping marks holders and never removes them; the pass sweeps them out (into a spare list the
// next holder is taken from). Stops match by the
// Callback's method identity alone (two objects of one class match each other); Callbacks made
// from lambdas have no identity and can only be stopped by StopAll(). A holder whose target has
// been destroyed is dropped at its next pass without firing.
//
// A scene singleton: it claims `instance` when no live one exists and goes with its scene, and
// every pending holder with it.

#include "core/Action.h"
#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/content/TypeRegistry.h"

#include <memory>
#include <vector>

class TimerManager : public Component {
public:
    // One scheduled delay; `D` is float seconds for a timer, int steps for a framer.
    template <class D> struct Holder {
        // The Callback's method identity; cleared when the holder fires or is stopped.
        const void* mInfo = nullptr;
        ObjectId trgt;
        D duration;
        bool disabled = false;

        Holder(D duration_, Callback onDone_);
        // Counts down by `delta`, fires when due; true when the holder is to leave its list.
        bool TickTock(D delta);
        void Disable();
        // Live: neither fired nor stopped (a lambda's holder is live with an empty mInfo).
        bool live() const { return live_; }
        bool Matches(const Callback& check) const {
            return live_ && mInfo != nullptr && mInfo == check.method();
        }

    private:
        Callback onDone_;
        bool live_ = true;
    };
    using TimerHolder = Holder<float>;
    using FrameHolder = Holder<int>;

    static inline thread_local Ref<TimerManager> instance;

    // Holders are kept by pointer so a Callback that schedules more (and so grows the list)
    // never moves the holder that is running it.
    std::vector<std::unique_ptr<TimerHolder>> timers;
    std::vector<std::unique_ptr<FrameHolder>> framers;
    RoutineAwaiter endOfFrame = EndOfPhysicsStep();

    // Makes holders now for `timerCount` timers and `framerCount` framers pending at once, so
    // scheduling that many later allocates nothing. Holders that leave their list are kept for
    // reuse either way.
    void Reserve(int timerCount, int framerCount);
    void SetTimer(float duration, Callback OnDone);
    void SetFrame(int frameCount, Callback OnDone);
    void StopTimer(const Callback& checkAction);
    void StopFramer(const Callback& checkAction);
    void Stop(const Callback& checkAction);
    void StopAllTimer(const Callback& checkAction);
    void StopAllFramer(const Callback& checkAction);
    void StopAll(const Callback& checkAction);
    void StopAll();

    void OnCreate() override;
    void OnStart() override;
    void OnActivated() override;

    static void Describe(TypeBuilder<TimerManager>& t);

private:
    Routine UpdateRoutine();
    template <class D> void RunPass(std::vector<std::unique_ptr<Holder<D>>>& list, D delta);

    template <class D> std::vector<std::unique_ptr<Holder<D>>>& Spares();
    template <class D>
    std::unique_ptr<Holder<D>> TakeHolder(std::vector<std::unique_ptr<Holder<D>>>& list, D duration,
                                          Callback onDone);
    template <class D> void ReserveHolders(std::vector<std::unique_ptr<Holder<D>>>& list, size_t count);

    std::vector<size_t> removeQueue_;
    // Holders out of their lists, ready for reuse.
    std::vector<std::unique_ptr<TimerHolder>> spareTimers_;
    std::vector<std::unique_ptr<FrameHolder>> spareFramers_;
    RoutineHandle routine_;
};
