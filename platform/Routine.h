#pragma once
// Routines: code that runs across frames, written as a coroutine that waits with
//   co_await NextFrame();          // resumes in the next frame's OnFrame phase
//   co_await EndOfPhysicsStep();   // resumes after the next physics step
//   co_await WaitSeconds(s);       // scaled game time; resumes in a frame phase
//   co_await WaitSecondsUnscaled(s);
// A routine belongs to the component that started it and is stopped (its frame destroyed,
// nothing after the wait runs) when that component's entity is deactivated or destroyed.

#include "platform/RoutineFrames.h"

#include <cstddef>
#include <cstdint>
#include <exception>

#if __has_include(<coroutine>)
#include <coroutine>
namespace RoutineStd = std;
#else
// emscripten's C++ library still keeps coroutines under their experimental name.
#include <experimental/coroutine>
namespace RoutineStd = std::experimental;
#endif

enum class RoutineWait : uint8_t { None, NextFrame, EndOfPhysicsStep, Seconds, SecondsUnscaled };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        float seconds = 0.0f;

        static void* operator new(std::size_t size) { return RoutineFrames::Take(size); }
        static void operator delete(void* frame, std::size_t size) { RoutineFrames::Give(frame, size); }

        Routine get_return_object() {
            return Routine(RoutineStd::coroutine_handle<promise_type>::from_promise(*this));
        }
        RoutineStd::suspend_always initial_suspend() noexcept { return {}; }
        RoutineStd::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = RoutineStd::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

struct RoutineAwaiter {
    RoutineWait wait;
    float seconds = 0.0f;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = wait;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

inline RoutineAwaiter NextFrame() {
    return {RoutineWait::NextFrame};
}
inline RoutineAwaiter EndOfPhysicsStep() {
    return {RoutineWait::EndOfPhysicsStep};
}
inline RoutineAwaiter WaitSeconds(float s) {
    return {RoutineWait::Seconds, s};
}
inline RoutineAwaiter WaitSecondsUnscaled(float s) {
    return {RoutineWait::SecondsUnscaled, s};
}

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};
