// Heap allocations in steady frames: every level played as `dronerun sim --level N --bot auto
// --trace FILE` plays it, counting every allocation (operator new and malloc alike) made from the
// end of the level's first second to its last frame: bullets fired, walls hit and burst, coins
// paid, the bot and the trace included. The "allocations" counter must be 0; a level that
// allocates is reported as an error naming the first frame that did.
//
// With DRONERUN_ALLOC_STACKS set, the call stack of each counted allocation is printed to
// stderr (unsymbolised addresses: feed them to addr2line -Cfe bench_AllocBench).

#include "app/headless/SimRunner.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void __libc_free(void* p);

namespace {

std::atomic<size_t> allocations{0};
// Counting (and printing stacks) only inside the timed window.
std::atomic<bool> watching{false};
bool printStacks = false;
// The frame being played: the listener hears of a frame once it is over.
std::atomic<int> playing{0};

void Counted() {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (printStacks && watching.load(std::memory_order_relaxed)) {
        watching = false; // backtrace may allocate on its first call
        void* frames[24];
        int n = backtrace(frames, 24);
        char line[48];
        const int length = std::snprintf(line, sizeof line, "--- allocation in frame %d\n",
                                         playing.load(std::memory_order_relaxed));
        (void)!write(2, line, static_cast<size_t>(length));
        backtrace_symbols_fd(frames, n, 2);
        watching = true;
    }
}

} // namespace

extern "C" void* malloc(size_t size) {
    Counted();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    Counted();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
    Counted();
    return __libc_realloc(p, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    Counted();
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : ENOMEM;
}
extern "C" void free(void* p) {
    __libc_free(p);
}

void* operator new(size_t size) {
    if (void* p = malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, std::align_val_t align) {
    const size_t alignment = static_cast<size_t>(align);
    if (void* p = aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    free(p);
}

namespace {

// The level's first second: the level is built, the start pressed and the pools filled.
constexpr int SETTLING_FRAMES = 60;

void BM_SteadyFrames(benchmark::State& state) {
    printStacks = std::getenv("DRONERUN_ALLOC_STACKS") != nullptr;
    SimOptions options;
    options.contentDir = DRONERUN_CONTENT_DIR;
    options.level = static_cast<int>(state.range(0));
    options.bot = BotKind::Auto;
    options.savePath = ":memory:";
    options.seed = 1u;
    options.json = true;
    options.traceFile =
        std::string(P_tmpdir) + "/dronerun-alloc-bench-" + std::to_string(getpid()) + ".jsonl";
    size_t counted = 0;
    int firstFrame = -1;
    int frames = 0;
    for (auto _ : state) {
        SimRunner runner(options);
        size_t before = 0;
        size_t last = 0;
        runner.SetFrameListener([&](int frame) {
            const size_t now = allocations.load(std::memory_order_relaxed);
            if (frame == SETTLING_FRAMES) {
                before = now;
                watching = true;
            } else if (frame > SETTLING_FRAMES && now != last && firstFrame < 0) {
                firstFrame = frame;
            }
            last = now;
            frames = frame;
            playing = frame + 1;
        });
        SimSummary summary;
        std::vector<std::string> faults;
        const bool played = runner.Play(summary, faults);
        watching = false;
        if (!played) {
            state.SkipWithError(faults.empty() ? "the run could not be played" : faults.front().c_str());
            break;
        }
        counted += last - before;
    }
    std::remove(options.traceFile->c_str());
    state.counters["allocations"] = static_cast<double>(counted);
    state.counters["frames"] = frames;
    if (counted > 0) {
        const std::string message = std::to_string(counted) +
                                    " allocations in steady frames, the first in frame " +
                                    std::to_string(firstFrame);
        state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_SteadyFrames)->DenseRange(1, 11)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
