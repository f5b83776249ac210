#pragma once
// A simple CPU particle emitter. Play() restarts it: the particles alive are dropped, a burst of
// `burstCount` is born at once, and more are born at `rateOverTime` per second until `duration`
// has run (a looping system starts over, burst included, every `duration`). Each particle draws
// its lifetime, speed and size from the [min, max] ranges, starts in `startColor` at its start
// size, and over its life its colour is multiplied towards `endColor` and its size scaled
// towards `endSizeScale`; gravity pulls it down (world -Y) by `gravityModifier` * 9.81.
//
// The simulation is deterministic: every play draws from a generator seeded by `randomSeed` and
// the number of plays, never from the game's shared random numbers. It advances in the frame
// step by the scaled frame time. Particles live in the system's own space (`simulationSpace`
// Local: they move with the entity, scaled by it) or in the world (World: born at the entity's
// placement, then left behind). A front end draws particles() with WorldPosition and WorldSize,
// as camera-facing quads of `sprite` (a round dot without one) tinted by each colour. Only a
// picture reads the particles: in a World that nothing draws they are born but do not move.

#include "core/Color.h"
#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/particles/Particle.h"
#include "platform/particles/ParticleShape.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class SimulationSpace { Local, World };

template <> struct EnumNames<SimulationSpace> {
    static inline const std::vector<std::string_view> names = {"Local", "World"};
};

class ParticleSystem : public Component {
public:
    ParticleSystem() { RestWhenUndrawn(HOOK_FRAME); }

    static void Describe(TypeBuilder<ParticleSystem>& t);
    bool ValidateData(std::string& error) const;

    void OnCreate() override;
    void OnFrame() override;

    // Restarts this system, and with `withChildren` every particle system below it.
    void Play(bool withChildren = true);
    // Stops emitting; the particles alive finish their lives.
    void Stop(bool withChildren = true);
    // Drops the particles alive.
    void Clear(bool withChildren = true);
    // Advances the simulation by `deltaTime` seconds (the frame step calls it).
    void Simulate(float deltaTime);

    // Emitting, or particles still alive.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // How often Play() has restarted this system.
    int playCount() const { return playCount_; }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    Vector3 WorldPosition(const Particle& p) const;
    float WorldSize(const Particle& p) const;

    ParticleShape& shape() { return shape_; }
    const ParticleShape& shape() const { return shape_; }
    // Makes the emission shape the surface of `mesh`.
    void SetShapeMesh(std::shared_ptr<const Mesh> mesh);

    SimulationSpace simulationSpace() const { return simulationSpace_; }
    void SetSimulationSpace(SimulationSpace space) { simulationSpace_ = space; }
    float duration() const { return duration_; }
    void SetDuration(float seconds) { duration_ = seconds; }
    bool looping() const { return looping_; }
    void SetLooping(bool looping) { looping_ = looping; }
    bool playOnCreate() const { return playOnCreate_; }
    void SetPlayOnCreate(bool play) { playOnCreate_ = play; }
    int burstCount() const { return burstCount_; }
    void SetBurstCount(int count) { burstCount_ = count; }
    float rateOverTime() const { return rateOverTime_; }
    void SetRateOverTime(float rate) { rateOverTime_ = rate; }
    Vector2 startLifetime() const { return startLifetime_; }
    void SetStartLifetime(Vector2 range) { startLifetime_ = range; }
    Vector2 startSpeed() const { return startSpeed_; }
    void SetStartSpeed(Vector2 range) { startSpeed_ = range; }
    Vector2 startSize() const { return startSize_; }
    void SetStartSize(Vector2 range) { startSize_ = range; }
    Color startColor() const { return startColor_; }
    void SetStartColor(Color c) { startColor_ = c; }
    Color endColor() const { return endColor_; }
    void SetEndColor(Color c) { endColor_ = c; }
    float endSizeScale() const { return endSizeScale_; }
    void SetEndSizeScale(float s) { endSizeScale_ = s; }
    float gravityModifier() const { return gravityModifier_; }
    void SetGravityModifier(float g) { gravityModifier_ = g; }
    int maxParticles() const { return maxParticles_; }
    void SetMaxParticles(int n);
    int randomSeed() const { return randomSeed_; }
    void SetRandomSeed(int seed) { randomSeed_ = seed; }
    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

private:
    template <class F> void ForSelfAndChildren(bool withChildren, F&& f);
    void Restart();
    void Emit(int count);
    void ShapePoint(Vector3& position, Vector3& direction);
    float NextFloat();
    float Range(Vector2 range);
    Vector3 RandomDirection();
    float UniformScale() const;

    ParticleShape shape_;
    SimulationSpace simulationSpace_ = SimulationSpace::Local;
    float duration_ = 1.0f;
    bool looping_ = false;
    bool playOnCreate_ = true;
    int burstCount_ = 30;
    float rateOverTime_ = 0.0f;
    Vector2 startLifetime_{1.0f, 1.0f};
    Vector2 startSpeed_{5.0f, 5.0f};
    Vector2 startSize_{0.2f, 0.2f};
    Color startColor_ = Color::white;
    Color endColor_ = Color::white;
    float endSizeScale_ = 1.0f;
    float gravityModifier_ = 0.0f;
    int maxParticles_ = 1000;
    int randomSeed_ = 1;
    std::shared_ptr<const Sprite> sprite_;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    int playCount_ = 0;
    float time_ = 0.0f;
    float rateCarry_ = 0.0f;
    uint32_t rng_ = 1;
    // Cumulative triangle areas of the shape mesh, for picking faces by area.
    std::vector<float> meshAreas_;
    const Mesh* areasOf_ = nullptr;
};
