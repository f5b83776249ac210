// Frame time of the desktop renderer with software OpenGL, against a cleared frame at the same
// size drawn in the same run (the 120 frames per second budget is 8.3 ms a frame):
// - the real game at busy moments, reached as `dronerun shot` reaches them (start pressed
//   through the UI, the auto bot flying): level 1 after 6 s, and the longest level just after
//   its attack run, with the bonus walls in view and the reward's coins in flight; each at the
//   phone's full logical size (1080 x 1920) and at half of it, the UI included;
// - the cleared frame alone, and each pass of a game frame by what it adds;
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
#include "app/render/OffscreenTarget.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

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

// Times of single frames, in milliseconds.
struct FrameTimes {
    std::vector<double> ms;

    double Percentile(double p) {
        if (ms.empty()) {
            return 0.0;
        }
        std::sort(ms.begin(), ms.end());
        const size_t at = std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())));
        return ms[at];
    }
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The cheapest frame there is at that size: the colour and depth cleared, and waited for.
void DrawClearedFrame(const OffscreenTarget& target) {
    target.Bind();
    glViewport(0, 0, target.width(), target.height());
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

// A game moment opened for drawing, with a cleared target of the same size beside it.
struct DrawnMoment {
    std::unique_ptr<GameSession> session;
    OffscreenRenderer renderer{SdlOffscreenContext::Make()};
    OffscreenTarget cleared;

    bool Open(const Moment& moment, int width, int height, std::string& error) {
        session = PlayedTo(moment, width, height, error);
        if (!session) {
            return false;
        }
        // The first frame uploads the meshes, textures and glyphs; the steady frame is what
        // counts.
        if (!renderer.Open("", error) || !renderer.Draw(session->world(), error)) {
            return false;
        }
        renderer.Finish();
        if (!cleared.Resize(width, height)) {
            error = "no cleared target";
            return false;
        }
        return true;
    }

    // Times one game frame, drawn and waited for.
    bool Frame(double& ms, std::string& error) {
        const auto start = std::chrono::steady_clock::now();
        if (!renderer.Draw(session->world(), error)) {
            return false;
        }
        renderer.Finish();
        ms = MillisecondsSince(start);
        return true;
    }

    ~DrawnMoment() {
        // The coins land before the World goes, so none is left owed to a torn-down scene.
        if (session) {
            session->StepSeconds(3.0f);
        }
    }
};

// A game frame against a cleared one, alternately, so both see the same machine: the time
// column is the game frame's; p50ms and p99ms its median and 99th percentile, clearedMs the
// cleared frame's median and clearedRatio the one median over the other.
void BM_DrawGameMoment(benchmark::State& state) {
    const Moment& moment = MOMENTS[state.range(0)];
    const int width = SIZES[state.range(1)][0];
    const int height = SIZES[state.range(1)][1];
    std::string error;
    DrawnMoment drawn;
    if (!drawn.Open(moment, width, height, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrameTimes game;
    FrameTimes cleared;
    const double cpuBefore = ProcessCpuSeconds();
    double cpuInCleared = 0.0;
    for (auto _ : state) {
        double ms = 0.0;
        if (!drawn.Frame(ms, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(ms * 1e-3);
        game.ms.push_back(ms);
        const double cpuClear = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        DrawClearedFrame(drawn.cleared);
        cleared.ms.push_back(MillisecondsSince(start));
        cpuInCleared += ProcessCpuSeconds() - cpuClear;
    }
    const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["allThreadsCpuMs"] = (ProcessCpuSeconds() - cpuBefore - cpuInCleared) * 1e3 / frames;
    state.counters["p50ms"] = game.Percentile(0.5);
    state.counters["p99ms"] = game.Percentile(0.99);
    state.counters["clearedMs"] = cleared.Percentile(0.5);
    state.counters["clearedRatio"] = game.Percentile(0.5) / std::max(1e-6, cleared.Percentile(0.5));
    state.SetLabel(std::string(moment.name) + ", " + std::to_string(width) + "x" + std::to_string(height));
    state.counters["drawCalls"] = drawn.renderer.renderer().drawCalls();
}
BENCHMARK(BM_DrawGameMoment)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"moment", "size"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseManualTime();

// The cleared frame alone at the phone's size.
void BM_ClearedFrame(benchmark::State& state) {
    OffscreenRenderer renderer{SdlOffscreenContext::Make()};
    std::string error;
    OffscreenTarget target;
    if (!renderer.Open("", error) || !target.Resize(SIZES[0][0], SIZES[0][1])) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DrawClearedFrame(target);
        times.ms.push_back(MillisecondsSince(start));
    }
    state.counters["p50ms"] = times.Percentile(0.5);
    state.counters["p99ms"] = times.Percentile(0.99);
}
BENCHMARK(BM_ClearedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr const char* PASS_NAMES[] = {"clear", "scene", "depth of field", "composite", "screen"};

// Each pass of a game frame at the phone's size by what it adds: the frame drawn up to that
// pass, its median against the median of the frame up to the pass before, alternately, so both
// see the same machine (passMs, and passAllThreadsCpuMs in the CPU time of all threads; the
// clear's is against nothing).
void BM_DrawPass(benchmark::State& state) {
    const Moment& moment = MOMENTS[state.range(0)];
    const auto pass = static_cast<GlRenderer::Pass>(state.range(1));
    std::string error;
    DrawnMoment drawn;
    if (!drawn.Open(moment, SIZES[0][0], SIZES[0][1], error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrameTimes upTo;
    FrameTimes before;
    double cpuUpTo = 0.0;
    double cpuBefore = 0.0;
    for (auto _ : state) {
        double ms = 0.0;
        drawn.renderer.renderer().SetLastPass(pass);
        double cpu = ProcessCpuSeconds();
        if (!drawn.Frame(ms, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        cpuUpTo += ProcessCpuSeconds() - cpu;
        state.SetIterationTime(ms * 1e-3);
        upTo.ms.push_back(ms);
        if (pass != GlRenderer::Pass::Clear) {
            drawn.renderer.renderer().SetLastPass(static_cast<GlRenderer::Pass>(state.range(1) - 1));
            cpu = ProcessCpuSeconds();
            drawn.Frame(ms, error);
            cpuBefore += ProcessCpuSeconds() - cpu;
            before.ms.push_back(ms);
        }
    }
    drawn.renderer.renderer().SetLastPass(GlRenderer::Pass::Screen);
    const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["passMs"] = upTo.Percentile(0.5) - before.Percentile(0.5);
    state.counters["passAllThreadsCpuMs"] = (cpuUpTo - cpuBefore) * 1e3 / frames;
    state.SetLabel(std::string(moment.name) + ": up to " + PASS_NAMES[state.range(1)]);
}
BENCHMARK(BM_DrawPass)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->ArgNames({"moment", "pass"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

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
