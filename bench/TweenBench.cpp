// One frame of the tween phase with 500 live tweens of the kinds the game runs: moves and
// single-axis moves, scales, rotations in each mode, punches, getter/setter and value tweens,
// and looping sequences. Every tween loops forever, so each iteration is a steady frame; the
// allocation counter shows that such a frame allocates nothing.

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
long allocations = 0;
} // namespace

// Counting replacements of the global allocation functions. Kept out of line: inlined, GCC
// pairs their malloc and free with the new and delete expressions and warns of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int LIVE_TWEENS = 500;

struct Scene {
    World world;
    std::vector<float> values;

    Scene() : world(Options()), values(LIVE_TWEENS, 0.0f) {
        Entity& root = world.CreateEntity("root");
        for (int i = 0; i < LIVE_TWEENS; ++i) {
            Entity& e = world.CreateEntity("e", &root);
            Transform& t = e.transform();
            float d = 0.5f + 0.01f * static_cast<float>(i % 50);
            switch (i % 10) {
            case 0:
                Tweens::Move(t, {1, 2, 3}, d).SetLoops(-1, LoopType::Yoyo);
                break;
            case 1:
                Tweens::LocalMoveX(t, 3.0f, d).SetLoops(-1).SetEase(Ease::InOutSine);
                break;
            case 2:
                Tweens::Scale(t, 1.2f, d).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
                break;
            case 3:
                Tweens::LocalRotate(t, {0, 0, 360}, d, RotateMode::FastBeyond360)
                    .SetLoops(-1)
                    .SetEase(Ease::Linear);
                break;
            case 4:
                Tweens::LocalRotate(t, {90, 0, 10}, d).SetLoops(-1, LoopType::Yoyo);
                break;
            case 5:
                Tweens::PunchScale(t, {0.3f, 0.3f, 0.3f}, d, 10, 1.0f).SetLoops(-1);
                break;
            case 6:
                Tweens::PunchRotation(t, {30, 0, 0}, d, 5, 0.0f).SetLoops(-1);
                break;
            case 7: {
                float* v = &values[i];
                Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, d)
                    .SetLoops(-1, LoopType::Yoyo);
                break;
            }
            case 8: {
                float* v = &values[i];
                Tweens::Value(0.0f, 100.0f, d, [v](float x) { *v = x; }).SetLoops(-1);
                break;
            }
            default:
                Tweens::Sequence()
                    .Append(Tweens::Scale(t, 1.2f, 0.3f).SetEase(Ease::Linear))
                    .Append(Tweens::Scale(t, 0.8f, 0.5f).SetEase(Ease::Linear))
                    .Join(Tweens::LocalMoveY(t, 1.0f, 0.5f).SetEase(Ease::OutBack))
                    .AppendInterval(0.2f)
                    .SetLoops(-1);
                break;
            }
        }
        // Past the first steps, so every start value has been read.
        for (int i = 0; i < 10; ++i) {
            world.Step();
        }
    }

    static WorldOptions Options() {
        WorldOptions options;
        options.contentRoot = DRONERUN_CONTENT_DIR;
        options.savePath = ":memory:";
        options.seed = 1u;
        return options;
    }
};

void BM_TweenPhase500(benchmark::State& state) {
    Scene scene;
    TweenManager& tweens = scene.world.System<TweenManager>();
    const float dt = 1.0f / 60.0f;
    long before = allocations;
    for (auto _ : state) {
        tweens.AdvanceTweens(scene.world, dt, dt);
    }
    state.counters["allocationsPerFrame"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
    state.counters["liveTweens"] = static_cast<double>(Tweens::ActiveCount());
}
BENCHMARK(BM_TweenPhase500)->Unit(benchmark::kMicrosecond);

// The same frame when some object dies before every tween phase (bullets do), so no tween can
// trust its last liveness check and every one looks its objects up again.
void BM_TweenPhase500WhileObjectsDie(benchmark::State& state) {
    struct Shot : Object {};
    Scene scene;
    TweenManager& tweens = scene.world.System<TweenManager>();
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        Shot().MarkDestroyed();
        tweens.AdvanceTweens(scene.world, dt, dt);
    }
}
BENCHMARK(BM_TweenPhase500WhileObjectsDie)->Unit(benchmark::kMicrosecond);

// The whole headless frame around the same tweens, for scale.
void BM_FrameWith500Tweens(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.world.Step();
    }
}
BENCHMARK(BM_FrameWith500Tweens)->Unit(benchmark::kMicrosecond);

} // namespace
