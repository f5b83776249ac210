#pragma once
// The routines a World runs: each belongs to the component that started it, runs its first step
// at once, then resumes when what it waits for comes (the next frame, the end of a physics step,
// some seconds of scaled or unscaled time). Stopping a routine destroys its frame; one stopped
// while it runs is destroyed once it has suspended.

#include "core/Object.h"
#include "platform/FrameClock.h"
#include "platform/Routine.h"

#include <cstdint>
#include <vector>

class Component;

class RoutineScheduler {
public:
    // Lays in room for a few routines and their frames: the game runs a handful at a time, and
    // one started mid-level then costs no allocation.
    RoutineScheduler();
    ~RoutineScheduler() { Clear(); }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Refused (with a warning) on an inactive component; an empty handle when the routine
    // finished in its first step.
    RoutineHandle Start(Component& owner, Routine routine, const TimeState& time);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    // Resumes the routines waiting for `kind` (NextFrame also serves the timed waits).
    void Resume(RoutineWait kind, const TimeState& time);
    // Destroys every routine at once.
    void Clear();

private:
    struct Slot {
        uint64_t id;
        ObjectId owner;
        Component* ownerPtr;
        Routine::Handle handle;
        uint64_t stamp;
        float remaining;
        RoutineWait wait;
        bool dead;
    };

    void Advance(Slot& slot, const TimeState& time);
    static void Kill(Slot& slot, uint64_t running);

    std::vector<Slot> routines_;
    std::vector<Slot> newRoutines_;
    uint64_t nextId_ = 1;
    uint64_t running_ = 0;
    bool resuming_ = false;
};
