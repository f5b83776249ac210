// What the runner does with its path every frame: travel the distance flown so far from the
// start, exactly, and evaluate position and rotation there. The path is a winding course of 24
// points over about 600 world units, as a level might have.

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/spline/SplinePath.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

WorldOptions Options() {
    WorldOptions options;
    options.contentRoot = DRONERUN_CONTENT_DIR;
    options.savePath = ":memory:";
    options.seed = 1u;
    return options;
}

SplinePath& Course(World& world) {
    SplinePath& path = world.CreateEntity("path").AddComponent<SplinePath>();
    for (int i = 0; i < 24; ++i) {
        float z = 25.0f * static_cast<float>(i);
        path.points.push_back(
            {{6.0f * std::sin(0.7f * static_cast<float>(i)), 0.5f * static_cast<float>(i % 3), z}, {}});
    }
    return path;
}

void BM_TravelAndEvaluate(benchmark::State& state) {
    World world(Options());
    SplinePath& path = Course(world);
    const float length = path.PathLength();
    float moved = 0.0f;
    for (auto _ : state) {
        // A frame's flight at 12 units per second and 60 frames per second, wrapping at the end.
        moved += 0.2f;
        if (moved > length) {
            moved = 0.0f;
        }
        SplineSample s = path.Evaluate(path.Travel(0.0f, moved));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_TravelAndEvaluate)->Unit(benchmark::kMicrosecond);

// Placing the craft at the start of a level: project its position onto the whole path.
void BM_ProjectOntoWholePath(benchmark::State& state) {
    World world(Options());
    SplinePath& path = Course(world);
    float z = 0.0f;
    for (auto _ : state) {
        z = z > 575.0f ? 0.0f : z + 3.1f;
        SplineSample s = path.Project({2.0f, 1.0f, z});
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ProjectOntoWholePath)->Unit(benchmark::kMicrosecond);

} // namespace
