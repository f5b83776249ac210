// Frame time of the desktop renderer at the phone's full logical size (1080 x 1920) with
// software OpenGL: a scene of 2000 lit cubes in four materials (four instanced draws), the sky
// and fog, drawn off-screen and waited for. Also the CPU half alone: gathering the frame from
// the World.

#include "app/OffscreenRenderer.h"
#include "app/SceneCollector.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr int CUBES = 2000;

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
    OffscreenRenderer renderer;
    std::string error;
    if (!renderer.Open("", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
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
