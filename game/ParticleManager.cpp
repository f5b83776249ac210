/*
 * Sends every PlayParticle overload through PlayOn, which fetches the pool's current member, poses
 * it and plays it. A pool's index moves forward only in Play, so the pose and the play reach the
 * same member, and OnAfterFrame puts it back to zero. OnStart enters each template as member 0, so
 * a frame's first play needs no copy while the template lives.
 */
#include "game/ParticleManager.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"

void ParticleManager::OnCreate() {
    if (!instance) {
        instance = this;
    }
}

void ParticleManager::OnStart() {
    for (size_t i = 0; i < particless.size(); ++i) {
        if (!particless[i].particle) {
            Log::Error("ParticleManager on \"" + name() + "\": pool " + std::to_string(i) + " (\"" +
                       particless[i].particleName + "\") has no particle system");
        }
        particless[i].SetPool();
    }
}

void ParticleManager::OnAfterFrame() {
    for (ParticlePool& pool : particless) {
        pool.ResetIndex();
    }
}

// Meant to run once per pool: a second call would enter the template twice, and two plays in one
// frame would then share it.
void ParticleManager::ParticlePool::SetPool() {
    if (particle) {
        particles.push_back(particle);
    }
}

ParticleSystem* ParticleManager::ParticlePool::GetAvailableParticle() {
    ParticleSystem* source = particle.Get();
    // A negative index is turned away before the cast below, which would make it a huge unsigned
    // number.
    if (source == nullptr || particleInd < 0) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(particleInd);
    if (index < particles.size() && particles[index]) {
        return particles[index].Get();
    }
    // One more member than ever before in a frame (or one its user destroyed): copy the
    // template where it stands, beside it.
    Transform& t = source->transform();
    Entity* copy = source->world().Instantiate(source->entity(), t.parent(), t.position(), t.rotation());
    ParticleSystem* member = copy != nullptr ? copy->GetComponent<ParticleSystem>() : nullptr;
    if (member == nullptr) {
        return nullptr;
    }
    // A slot whose member was destroyed is refilled in place. Otherwise the index equals the size,
    // since Play moves it only past an existing member: with two members the third play has index
    // 2, and the copy becomes particles[2].
    if (index < particles.size()) {
        particles[index] = member;
    } else {
        particles.push_back(member);
    }
    return member;
}

Transform* ParticleManager::ParticlePool::GetAvailableParticleTransform() {
    ParticleSystem* member = GetAvailableParticle();
    return member != nullptr ? &member->transform() : nullptr;
}

void ParticleManager::ParticlePool::Play() {
    ParticleSystem* member = GetAvailableParticle();
    if (member == nullptr) {
        return;
    }
    // Moves on only once a member was found, so a failed play leaves its slot to the next one.
    ++particleInd;
    member->Play();
}

ParticleManager::ParticlePool* ParticleManager::PoolAt(int i) {
    if (i < 0 || i >= static_cast<int>(particless.size())) {
        Log::Error("ParticleManager on \"" + name() + "\" has no pool " + std::to_string(i) + " (it has " +
                   std::to_string(particless.size()) + ")");
        return nullptr;
    }
    // Points into `particless`, so it holds only until that vector changes size.
    return &particless[static_cast<size_t>(i)];
}

ParticleManager::ParticlePool* ParticleManager::PoolNamed(const std::string& s) {
    for (ParticlePool& pool : particless) {
        if (pool.particleName == s) {
            return &pool;
        }
    }
    return nullptr;
}

void ParticleManager::PlayOn(ParticlePool* pool, Vector3 worldPos, Quaternion rot, Vector3 scale) {
    if (pool == nullptr) {
        return;
    }
    Transform* member = pool->GetAvailableParticleTransform();
    if (member == nullptr) {
        return;
    }
    // The pose must come before Play, which moves the index on; the other way round it would land
    // on the next member. Position and rotation are in world space but the scale is local, so a
    // scaled parent also affects the size.
    member->SetPositionAndRotation(worldPos, rot);
    member->SetLocalScale(scale);
    pool->Play();
}

void ParticleManager::PlayParticle(const std::string& s, Vector3 worldPos) {
    // Identity and unit scale are written too, clearing what an earlier play left on the reused
    // member.
    PlayOn(PoolNamed(s), worldPos, Quaternion::identity, Vector3::one);
}
void ParticleManager::PlayParticle(int i, Vector3 worldPos) {
    PlayOn(PoolAt(i), worldPos, Quaternion::identity, Vector3::one);
}
void ParticleManager::PlayParticle(const std::string& s, Vector3 worldPos, Vector3 rot) {
    PlayOn(PoolNamed(s), worldPos, Quaternion::Euler(rot), Vector3::one);
}
void ParticleManager::PlayParticle(int i, Vector3 worldPos, Vector3 rot) {
    PlayOn(PoolAt(i), worldPos, Quaternion::Euler(rot), Vector3::one);
}
void ParticleManager::PlayParticle(const std::string& s, Vector3 worldPos, Quaternion rot) {
    PlayOn(PoolNamed(s), worldPos, rot, Vector3::one);
}
void ParticleManager::PlayParticle(int i, Vector3 worldPos, Quaternion rot) {
    PlayOn(PoolAt(i), worldPos, rot, Vector3::one);
}
void ParticleManager::PlayParticle(const std::string& s, Vector3 worldPos, Vector3 rot, float scale) {
    PlayOn(PoolNamed(s), worldPos, Quaternion::Euler(rot), Vector3(scale, scale, scale));
}
void ParticleManager::PlayParticle(int i, Vector3 worldPos, Vector3 rot, float scale) {
    PlayOn(PoolAt(i), worldPos, Quaternion::Euler(rot), Vector3(scale, scale, scale));
}
void ParticleManager::PlayParticle(const std::string& s, Vector3 worldPos, Quaternion rot, Vector3 scale) {
    PlayOn(PoolNamed(s), worldPos, rot, scale);
}
void ParticleManager::PlayParticle(int i, Vector3 worldPos, Quaternion rot, Vector3 scale) {
    PlayOn(PoolAt(i), worldPos, rot, scale);
}

// The mesh stays on that one member, not on the pool, so a second play in the same frame emits
// from whatever shape its own member has.
void ParticleManager::SetParticleShape(int i, std::shared_ptr<const Mesh> m) {
    if (ParticlePool* pool = PoolAt(i)) {
        if (ParticleSystem* member = pool->GetAvailableParticle()) {
            member->SetShapeMesh(std::move(m));
        }
    }
}

void ParticleManager::SetParticleScale(int i, Vector3 s) {
    if (ParticlePool* pool = PoolAt(i)) {
        if (Transform* member = pool->GetAvailableParticleTransform()) {
            member->SetLocalScale(s);
        }
    }
}

void ParticleManager::ParticlePool::Describe(TypeBuilder<ParticlePool>& t) {
    t.Field("particleName", &ParticlePool::particleName).Field("particle", &ParticlePool::particle);
}

void ParticleManager::Describe(TypeBuilder<ParticleManager>& t) {
    t.Field("particless", &ParticleManager::particless);
}

static ComponentRegistration<ParticleManager> registration("ParticleManager");
