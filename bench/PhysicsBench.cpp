// One physics step of a level-sized world: 300 colliders standing along a 600-unit course
// (walls, obstacles with kinematic bodies, doors, bonus walls, decor), 30 bullets in flight and
// the craft with three colliders on a kinematic body, moving 10 units a second. Budget: under
// 50 microseconds a step, and no heap allocation once the scene has run for a while.

#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

// Counts every allocation of the program. GCC cannot tell that this new and delete are a pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr float STEP = 0.02f;
constexpr float COURSE_LENGTH = 600.0f;
constexpr float CRAFT_SPEED = 10.0f;
constexpr float BULLET_SPEED = 10.0f;

struct Level {
    World world;
    PhysicsWorld* physics = nullptr;
    Entity* craft = nullptr;
    std::vector<Entity*> bullets;

    Level() : world(Options()) {
        physics = &world.System<PhysicsWorld>();
        std::mt19937 rng(7);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        auto place = [&](const std::string& name, const char* layer, Vector3 at) -> Entity& {
            Entity& e = world.CreateEntity(name);
            e.SetLayer(LayerMask::NameToLayer(layer));
            e.transform().SetPosition(at);
            return e;
        };
        auto box = [](Entity& e, Vector3 size, bool trigger) {
            auto& c = e.AddComponent<BoxCollider>();
            c.SetSize(size);
            c.isTrigger = trigger;
        };
        for (int i = 0; i < 100; ++i) {
            box(place("wall", "PlayerDetector", {uniform(-3, 3), 1, uniform(0, COURSE_LENGTH)}), {4, 3, 0.5f},
                true);
        }
        for (int i = 0; i < 40; ++i) {
            Entity& e = place("obstacle", "Obstacle", {uniform(-4, 4), 0.5f, uniform(0, COURSE_LENGTH)});
            box(e, {1, 1, 1}, true);
            e.AddComponent<Rigidbody>().isKinematic = true;
        }
        for (int i = 0; i < 40; ++i) {
            box(place("door", "Door", {uniform(-2, 2), 1.5f, uniform(0, COURSE_LENGTH)}), {2.5f, 3, 0.2f},
                true);
        }
        for (int i = 0; i < 20; ++i) {
            box(place("bonus", "Bonus", {0, -0.5f, COURSE_LENGTH - 40 + 2.0f * static_cast<float>(i)}),
                {8, 0.2f, 2}, false);
        }
        for (int i = 0; i < 100; ++i) {
            Entity& e =
                place("decor", "Default", {uniform(-12, 12), uniform(0, 4), uniform(0, COURSE_LENGTH)});
            e.transform().SetRotation(Quaternion::Euler(0, uniform(0, 360), 0));
            if (i % 2 == 0) {
                box(e, {uniform(0.5f, 3), uniform(0.5f, 3), uniform(0.5f, 3)}, false);
            } else {
                e.AddComponent<SphereCollider>().SetRadius(uniform(0.3f, 1.5f));
            }
        }

        craft = &place("craft", "Default", {0, 1, 0});
        craft->AddComponent<Rigidbody>().isKinematic = true;
        const Vector3 parts[3][2] = {{{0, 0, 0}, {1.2f, 0.4f, 1.2f}},
                                     {{0, 0.4f, 0}, {1, 0.3f, 1}},
                                     {{0, -0.3f, 0.3f}, {0.4f, 0.3f, 0.8f}}};
        for (const auto& part : parts) {
            Entity& stack = world.CreateEntity("stack", craft);
            stack.SetLayer(LayerMask::NameToLayer("Player"));
            stack.SetTag("Player");
            stack.transform().SetLocalPosition(part[0]);
            box(stack, part[1], false);
        }

        for (int i = 0; i < 30; ++i) {
            Entity& bullet = place("bullet", "Bullet", {0, 1, 0.5f * static_cast<float>(i)});
            auto& c = bullet.AddComponent<SphereCollider>();
            c.SetRadius(0.1f);
            c.isTrigger = true;
            auto& body = bullet.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.velocity = {0, 0, BULLET_SPEED};
            bullets.push_back(&bullet);
        }
        world.Step(0.0f);
    }

    static WorldOptions Options() {
        WorldOptions options;
        options.contentRoot = DRONERUN_CONTENT_DIR;
        options.savePath = ":memory:";
        options.seed = 1u;
        return options;
    }

    // What the game does between two steps: the runner moves the craft, spent bullets are
    // relaunched from the muzzle.
    void Advance() {
        Vector3 p = craft->transform().position();
        p.z += CRAFT_SPEED * STEP;
        if (p.z > COURSE_LENGTH) {
            p.z = 0;
        }
        craft->transform().SetPosition(p);
        for (Entity* bullet : bullets) {
            Vector3 b = bullet->transform().position();
            if (b.z > p.z + 15 || b.z < p.z) {
                bullet->transform().SetPosition({p.x, p.y, p.z + 0.5f});
            }
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 3000; ++i) { // long enough for every cell and list to have grown
        level.Advance();
        level.physics->SimulatePhysics(level.world, STEP);
    }
    long before = allocations.load();
    for (auto _ : state) {
        level.Advance();
        level.physics->SimulatePhysics(level.world, STEP);
    }
    state.counters["allocs/step"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                       static_cast<double>(state.iterations()));
    state.counters["colliders"] = static_cast<double>(level.physics->colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The bullets' swept check: one ray per bullet from its launch point, against the walls.
void BM_BulletRays(benchmark::State& state) {
    Level level;
    level.Advance();
    level.physics->SimulatePhysics(level.world, STEP);
    int mask = LayerMask::GetMask({"PlayerDetector"});
    RaycastHit hit;
    long hits = 0;
    for (auto _ : state) {
        Vector3 muzzle = level.craft->transform().position();
        for (Entity* bullet : level.bullets) {
            Vector3 to = bullet->transform().position() - muzzle;
            hits += Physics::Raycast(Ray{muzzle, to}, hit, to.magnitude(), mask) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["rays"] = benchmark::Counter(static_cast<double>(state.iterations()) * 30.0,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BulletRays)->Unit(benchmark::kMicrosecond);

// The pointer's ray: once a step, after the craft and the bullets have moved, a 1000-unit ray
// from above the craft down the course, on one layer: 0 with nothing on it (as the game's
// pointer ray is), 1 the walls, 2 the scattered decor.
void BM_PointerRay(benchmark::State& state) {
    const char* const layers[] = {"Water", "PlayerDetector", "Default"};
    const char* layer = layers[state.range(0)];
    Level level;
    level.Advance();
    level.physics->SimulatePhysics(level.world, STEP);
    const int mask = LayerMask::GetMask({layer});
    RaycastHit hit;
    long hits = 0;
    long before = allocations.load();
    for (auto _ : state) {
        level.Advance();
        const Vector3 eye = level.craft->transform().position() + Vector3{0, 6, -8};
        hits += Physics::Raycast(Ray{eye, Vector3{0.05f, -0.3f, 1}}, hit, 1000, mask) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetLabel(layer);
    state.counters["allocs/ray"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                      static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PointerRay)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
