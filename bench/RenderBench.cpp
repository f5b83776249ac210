// Frame time of the desktop renderer with software OpenGL, against the 60 frames per second
// budget (16.7 ms a frame):
// - the real game at busy moments, reached as `dronerun shot` reaches them (start pressed
//   through the UI, the auto bot flying): level 1 after 6 s, and the longest level just after
//   its attack run, with the bonus walls in view and the reward's coins in flight; each at the
//   phone's full logical size (1080 x 1920) and at half of it, the UI included;
// - a synthetic field of 2000 lit cubes in four materials (four instanced draws);
// - the CPU half alone: gathering the frame from the World.
// Every frame is drawn off-screen and waited for.

#include "app/desktop/SdlOffscreenContext.h"
#include "app/frame/SceneCollector.h"
#include "app/frame/SplineRoadSource.h"
#include "app/headless/GameSession.h"
#include "app/headless/ShotRunner.h"
#include "app/render/GlRenderer.h"
#include "app/render/OffscreenRenderer.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

// CPU time of the whole process, the rasteriser's threads included: the work a frame costs,
// which a busy machine does not inflate the way it does the wall time.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr int CUBES = 2000;

struct Moment {
    const char* name;
    int level;
    double at;
};

// Level 8 is the longest course; at 54.3 s its craft has stopped under a bonus wall and the
// reward's coins are flying to the counter.
constexpr Moment MOMENTS[] = {
    {"level 1 at 6 s", 1, 6.0},
    {"level 8 at 54.3 s (bonus walls, coins)", 8, 54.3},
};

constexpr int SIZES[][2] = {{1080, 1920}, {540, 960}};

std::unique_ptr<GameSession> PlayedTo(const Moment& moment, int width, int height, std::string& error) {
    ShotOptions shot;
    shot.contentDir = DRONERUN_CONTENT_DIR;
    shot.level = moment.level;
    shot.size = {width, height};
    shot.seed = 1u;
    WorldOptions options = GameSession::OptionsFor(shot);
    options.savePath = ":memory:";
    auto session = std::make_unique<GameSession>(options, shot.level);
    std::ostringstream err;
    if (!session->Start(err)) {
        error = err.str();
        return nullptr;
    }
    ShotRunner::PlayTo(*session, moment.at, shot.dt, BotKind::Auto);
    return session;
}

void BM_DrawGameMoment(benchmark::State& state) {
    const Moment& moment = MOMENTS[state.range(0)];
    const int width = SIZES[state.range(1)][0];
    const int height = SIZES[state.range(1)][1];
    std::string error;
    std::unique_ptr<GameSession> session = PlayedTo(moment, width, height, error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    OffscreenRenderer renderer{SdlOffscreenContext::Make()};
    // The first frame uploads the meshes, textures and glyphs; the steady frame is what counts.
    if (!renderer.Open("", error) || !renderer.Draw(session->world(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer.Finish();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        if (!renderer.Draw(session->world(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        renderer.Finish();
    }
    state.counters["allThreadsCpuMs"] = (ProcessCpuSeconds() - cpuBefore) * 1e3 /
                                        static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(std::string(moment.name) + ", " + std::to_string(width) + "x" + std::to_string(height));
    state.counters["drawCalls"] = renderer.renderer().drawCalls();
    // The coins land before the World goes, so none is left owed to a torn-down scene.
    session->StepSeconds(3.0f);
}
BENCHMARK(BM_DrawGameMoment)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"moment", "size"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU half alone at the same moments: gathering the frame from the World.
void BM_CollectGameMoment(benchmark::State& state) {
    const Moment& moment = MOMENTS[state.range(0)];
    std::string error;
    std::unique_ptr<GameSession> session = PlayedTo(moment, SIZES[0][0], SIZES[0][1], error);
    GlyphAtlas atlas;
    if (!session || !atlas.Load(GlyphAtlas::DefaultFontPath(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneCollector collector(atlas);
    collector.AddRoadSource(SplineRoadSource::Make());
    RenderFrame frame;
    for (auto _ : state) {
        collector.Collect(session->world(), frame);
        benchmark::DoNotOptimize(frame.opaque.data());
    }
    state.SetLabel(moment.name);
    session->StepSeconds(3.0f);
}
BENCHMARK(BM_CollectGameMoment)->DenseRange(0, 1)->ArgName("moment")->Unit(benchmark::kMicrosecond);

std::unique_ptr<World> CubeField() {
    WorldOptions options;
    options.contentRoot = DRONERUN_CONTENT_DIR;
    options.savePath = ":memory:";
    options.seed = 1u;
    options.screenSize = {1080.0f, 1920.0f};
    auto world = std::make_unique<World>(options);
    Entity& camera = world->CreateEntity("Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition({0.0f, 8.0f, -12.0f});
    camera.transform().SetEulerAngles({25.0f, 0.0f, 0.0f});
    camera.AddComponent<Camera>();
    const Color colors[4] = {
        {0.85f, 0.3f, 0.25f}, {0.25f, 0.5f, 0.85f}, {0.95f, 0.8f, 0.3f}, {0.5f, 0.8f, 0.45f}};
    std::shared_ptr<const Material> materials[4];
    for (int i = 0; i < 4; ++i) {
        auto material = std::make_shared<Material>("cube-" + std::to_string(i));
        material->SetColor(colors[i]);
        materials[i] = material;
    }
    // Rows of wall cells down a road, as a level's walls stand.
    for (int i = 0; i < CUBES; ++i) {
        Entity& cube = world->CreateEntity("Cube");
        cube.transform().SetPosition({static_cast<float>(i % 20) * 0.55f - 5.2f,
                                      0.5f + static_cast<float>((i / 20) % 5) * 0.55f,
                                      static_cast<float>(i / 100) * 6.0f});
        cube.transform().SetLocalScale(Vector3::one * 0.5f);
        cube.AddComponent<MeshRenderer>().SetSharedMaterial(materials[i % 4]);
    }
    return world;
}

void BM_DrawCubeField(benchmark::State& state) {
    auto world = CubeField();
    OffscreenRenderer renderer{SdlOffscreenContext::Make()};
    std::string error;
    if (!renderer.Open("", error) || !renderer.Draw(*world, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer.Finish();
    for (auto _ : state) {
        if (!renderer.Draw(*world, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        renderer.Finish();
    }
    state.counters["cubes"] = CUBES;
}
BENCHMARK(BM_DrawCubeField)->Unit(benchmark::kMillisecond);

void BM_CollectCubeField(benchmark::State& state) {
    auto world = CubeField();
    GlyphAtlas atlas;
    SceneCollector collector(atlas);
    RenderFrame frame;
    for (auto _ : state) {
        collector.Collect(*world, frame);
        benchmark::DoNotOptimize(frame.opaque.data());
    }
}
BENCHMARK(BM_CollectCubeField)->Unit(benchmark::kMicrosecond);

} // namespace
