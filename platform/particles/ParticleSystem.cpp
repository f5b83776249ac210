/*
 * Runs a particle system on the CPU, from checking its settings to placing live particles for
 * drawing. Play reaches Restart, which reseeds the generator, resets the clock and emits the
 * burst; each frame Simulate then ages, removes and moves particles before emitting new ones.
 * Every random draw goes through one generator state, so the order of draws is part of the result.
 * A system plays while it emits or still has particles, and Simulate does nothing once both have
 * ended.
 */
#include "platform/particles/ParticleSystem.h"

#include "core/Mathf.h"
#include "platform/Entity.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float GRAVITY = 9.81f;

// Equal ends are valid and give a constant; a NaN at either end fails the comparison.
bool ValidRange(Vector2 r) {
    return r.x <= r.y;
}

} // namespace

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("shape", &ParticleSystem::shape_)
        .Field("simulationSpace", &ParticleSystem::simulationSpace_)
        .Field("duration", &ParticleSystem::duration_)
        .Field("looping", &ParticleSystem::looping_)
        .Field("playOnCreate", &ParticleSystem::playOnCreate_)
        .Field("burstCount", &ParticleSystem::burstCount_)
        .Field("rateOverTime", &ParticleSystem::rateOverTime_)
        .Field("startLifetime", &ParticleSystem::startLifetime_)
        .Field("startSpeed", &ParticleSystem::startSpeed_)
        .Field("startSize", &ParticleSystem::startSize_)
        .Field("startColor", &ParticleSystem::startColor_)
        .Field("endColor", &ParticleSystem::endColor_)
        .Field("endSizeScale", &ParticleSystem::endSizeScale_)
        .Field("gravityModifier", &ParticleSystem::gravityModifier_)
        .Field("maxParticles", &ParticleSystem::maxParticles_)
        .Field("randomSeed", &ParticleSystem::randomSeed_)
        .Field("sprite", &ParticleSystem::sprite_);
}

static ComponentRegistration<ParticleSystem> registration("ParticleSystem");

// Reports the first failing rule only and leaves `error` untouched on success. The setters do not
// pass through here, so the simulation keeps its own guards.
bool ParticleSystem::ValidateData(std::string& error) const {
    // Written as a negated comparison so that NaN is rejected along with zero and negatives.
    if (!(duration_ > 0.0f)) {
        error = "duration must be above 0";
    } else if (!ValidRange(startLifetime_) || !(startLifetime_.x > 0.0f)) {
        error = "startLifetime must be [min, max] with 0 < min <= max";
    } else if (!ValidRange(startSpeed_)) {
        error = "startSpeed must be [min, max] with min <= max";
    } else if (!ValidRange(startSize_) || startSize_.x < 0.0f) {
        error = "startSize must be [min, max] with 0 <= min <= max";
    } else if (burstCount_ < 0 || rateOverTime_ < 0.0f || maxParticles_ < 0) {
        error = "burstCount, rateOverTime and maxParticles cannot be negative";
    } else if (shape_.type == ParticleShapeType::Mesh && !shape_.mesh) {
        error = "shape/type is Mesh but shape/mesh is not given";
    } else {
        return true;
    }
    return false;
}

void ParticleSystem::OnCreate() {
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles_)));
    if (playOnCreate_) {
        // Starts this system alone, since each system below has its own playOnCreate setting.
        Play(false);
    }
}

void ParticleSystem::OnFrame() {
    Simulate(world().time().deltaTime);
}

// Lowering the limit cuts particles off the end of the list at once. Because removal reorders the
// list, those are not necessarily the youngest.
void ParticleSystem::SetMaxParticles(int n) {
    maxParticles_ = std::max(0, n);
    particles_.reserve(static_cast<size_t>(maxParticles_));
    if (particles_.size() > static_cast<size_t>(maxParticles_)) {
        particles_.resize(static_cast<size_t>(maxParticles_));
    }
}

// A null mesh is accepted here; ShapePoint then emits from the origin in random directions.
void ParticleSystem::SetShapeMesh(std::shared_ptr<const Mesh> mesh) {
    shape_.type = ParticleShapeType::Mesh;
    shape_.mesh = std::move(mesh);
}

namespace {

// Every particle system on `e` and below it, in tree order, without building a list: pools play
// their members every frame.
template <class F> void ForEachSystemInTree(Entity& e, F& f) {
    for (size_t i = 0; i < e.components().size(); ++i) {
        if (auto* system = dynamic_cast<ParticleSystem*>(e.components()[i].get());
            system != nullptr && system->IsAlive()) {
            f(*system);
        }
    }
    for (size_t i = 0; i < e.transform().children().size(); ++i) {
        ForEachSystemInTree(e.transform().children()[i]->entity(), f);
    }
}

} // namespace

// With children, the walk starts at this system's entity, so other particle systems on the same
// entity are included too.
template <class F> void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    ForEachSystemInTree(entity(), f);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) { s.Restart(); });
}

void ParticleSystem::Stop(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
        s.emitting_ = false;
        // Living particles keep the system playing so that Simulate can finish them; with none
        // left it rests immediately.
        s.playing_ = !s.particles_.empty();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
        s.particles_.clear();
        // Clearing does not stop emission: an emitting system goes on, while a stopped one has
        // nothing left to play.
        s.playing_ = s.emitting_;
    });
}

void ParticleSystem::Restart() {
    particles_.clear();
    ++playCount_;
    // Seeded per play so successive bursts differ, yet every run repeats them exactly.
    rng_ = static_cast<uint32_t>(randomSeed_) * 2654435761u ^ static_cast<uint32_t>(playCount_) * 40503u;
    // Xorshift maps zero to zero, so a zero seed would make every later draw zero.
    if (rng_ == 0) {
        rng_ = 0x9E3779B9u;
    }
    time_ = 0.0f;
    rateCarry_ = 0.0f;
    playing_ = true;
    emitting_ = true;
    // Comes last because the burst draws from the new seed and needs the room freed by clearing
    // the list.
    Emit(burstCount_);
}

float ParticleSystem::NextFloat() {
    // xorshift32: small, fast and the same on every machine.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, giving values from 0 up to but not including 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

float ParticleSystem::Range(Vector2 range) {
    return range.x + (range.y - range.x) * NextFloat();
}

// Uniform over the sphere, because equal steps in z cover equal areas. For z = 0.6 the circle at
// that height has radius 0.8.
Vector3 ParticleSystem::RandomDirection() {
    float z = NextFloat() * 2.0f - 1.0f;
    float a = NextFloat() * 2.0f * Mathf::PI;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// Reduces the scale to one positive number, the mean of the absolute axes: (1, 2, -3) gives 2.
float ParticleSystem::UniformScale() const {
    Vector3 s = transform().lossyScale();
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

void ParticleSystem::ShapePoint(Vector3& position, Vector3& direction) {
    switch (shape_.type) {
    case ParticleShapeType::Point:
        position = Vector3::zero;
        direction = RandomDirection();
        return;
    case ParticleShapeType::Sphere:
    case ParticleShapeType::Hemisphere:
        direction = RandomDirection();
        if (shape_.type == ParticleShapeType::Hemisphere) {
            direction.z = std::fabs(direction.z);
        }
        // The cube root spreads points evenly through the volume; without it they would crowd the
        // centre. A draw of 0.125 lands at half the radius.
        position = direction * (shape_.radius * std::cbrt(NextFloat()));
        return;
    case ParticleShapeType::Cone: {
        // The square root does the same for a disc's area: a draw of 0.25 lands at half the
        // radius.
        float r = shape_.radius * std::sqrt(NextFloat());
        float a = NextFloat() * 2.0f * Mathf::PI;
        position = {r * std::cos(a), r * std::sin(a), 0.0f};
        // Straight out at the centre, tilted by the full angle at the rim.
        float spread = std::tan(shape_.angle * Mathf::Deg2Rad);
        float fraction = shape_.radius > 0.0f ? r / shape_.radius : 0.0f;
        direction =
            Vector3(std::cos(a) * spread * fraction, std::sin(a) * spread * fraction, 1.0f).normalized();
        return;
    }
    case ParticleShapeType::Box:
        position = {(NextFloat() - 0.5f) * shape_.boxSize.x, (NextFloat() - 0.5f) * shape_.boxSize.y,
                    (NextFloat() - 0.5f) * shape_.boxSize.z};
        direction = Vector3::forward;
        return;
    case ParticleShapeType::Mesh: {
        const Mesh* mesh = shape_.mesh.get();
        if (mesh == nullptr || mesh->triangleCount() == 0) {
            position = Vector3::zero;
            direction = RandomDirection();
            return;
        }
        const auto& p = mesh->positions();
        const auto& idx = mesh->indices();
        // The running totals are kept between births and rebuilt when the mesh pointer changes.
        if (areasOf_ != mesh) {
            meshAreas_.clear();
            float total = 0.0f;
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                total +=
                    Vector3::Cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]).magnitude() * 0.5f;
                meshAreas_.push_back(total);
            }
            areasOf_ = mesh;
        }
        float pick = NextFloat() * meshAreas_.back();
        // Finds the first running total above the pick. Areas 1 and 3 give totals 1 and 4, so a
        // pick of 2 selects the second face. Faces without area repeat the previous total and are
        // passed over.
        size_t tri = static_cast<size_t>(std::upper_bound(meshAreas_.begin(), meshAreas_.end(), pick) -
                                         meshAreas_.begin());
        // When every face has zero area the search runs off the end, so the last face is used.
        tri = std::min(tri, meshAreas_.size() - 1);
        Vector3 a = p[idx[tri * 3]], b = p[idx[tri * 3 + 1]], c = p[idx[tri * 3 + 2]];
        // The three corner weights sum to 1, and the square root keeps points from crowding
        // towards corner a.
        float s = std::sqrt(NextFloat());
        float t = NextFloat();
        position = a * (1.0f - s) + b * (s * (1.0f - t)) + c * (s * t);
        direction = Vector3::Cross(b - a, c - a).normalized();
        if (direction == Vector3::zero) {
            direction = RandomDirection();
        }
        return;
    }
    }
}

// Births beyond maxParticles are dropped, not postponed.
void ParticleSystem::Emit(int count) {
    const bool worldSpace = simulationSpace_ == SimulationSpace::World;
    // World particles take the entity's scale into their size at birth; for local ones WorldSize
    // applies it when read.
    const float scale = worldSpace ? UniformScale() : 1.0f;
    for (int i = 0; i < count && particles_.size() < static_cast<size_t>(maxParticles_); ++i) {
        Vector3 position;
        Vector3 direction;
        ShapePoint(position, direction);
        Particle p;
        // The floor keeps the division by lifetime in Simulate valid even if a setter supplied
        // zero.
        p.lifetime = std::max(1e-4f, Range(startLifetime_));
        float speed = Range(startSpeed_);
        p.startSize = Range(startSize_) * scale;
        p.size = p.startSize;
        p.color = startColor_;
        if (worldSpace) {
            p.position = transform().TransformPoint(position);
            p.velocity = transform().TransformDirection(direction) * speed;
        } else {
            p.position = position;
            p.velocity = direction * speed;
        }
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    if (!playing_ || deltaTime <= 0.0f) {
        return;
    }
    Vector3 gravity = Vector3::down * (GRAVITY * gravityModifier_);
    if (simulationSpace_ == SimulationSpace::Local && gravityModifier_ != 0.0f) {
        float scale = UniformScale();
        // Local motion is scaled up again when placed in the world, so gravity is divided by the
        // scale first: at scale 2, 9.81 becomes 4.905.
        gravity = transform().InverseTransformDirection(gravity) / (scale > 1e-6f ? scale : 1.0f);
    }
    // Swap-remove keeps the walk allocation-free; the order of particles carries no meaning.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += deltaTime;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            // The index stays put because the former last particle now sits here and still needs
            // this step.
            continue;
        }
        p.velocity += gravity * deltaTime;
        p.position += p.velocity * deltaTime;
        float t = p.age / p.lifetime;
        p.size = p.startSize * Mathf::LerpUnclamped(1.0f, endSizeScale_, t);
        // Starts at startColor and ends at startColor times endColor, so a white endColor leaves
        // it unchanged.
        p.color = startColor_ * Color::Lerp(Color::white, endColor_, t);
        ++i;
    }
    // Emission follows the walk, so newborns stay at age 0 until the next step.
    if (emitting_) {
        time_ += deltaTime;
        if (time_ >= duration_ && looping_) {
            // Keeps the overshoot: with duration 1, a time of 1.05 becomes 0.05. A step spanning
            // several cycles still gives one burst.
            time_ = std::fmod(time_, duration_);
            Emit(burstCount_);
        }
        if (time_ >= duration_) {
            emitting_ = false;
        } else {
            // Carries the fraction of a particle between steps. At 20 per second and 0.016 s
            // steps, 0.32 accrues each time; the fourth step reaches 1.28, so one is born and 0.28
            // remains.
            rateCarry_ += rateOverTime_ * deltaTime;
            int born = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(born);
            Emit(born);
        }
    }
    if (!emitting_ && particles_.empty()) {
        playing_ = false;
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace_ == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

float ParticleSystem::WorldSize(const Particle& p) const {
    return simulationSpace_ == SimulationSpace::World ? p.size : p.size * UniformScale();
}
