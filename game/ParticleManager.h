#pragma once
// Plays particle effects at world positions from pools of particle systems, one pool per effect
// kind, each grown from one template system placed in the scene (the template is the pool's
// first member). The rule is per frame: the k-th play of a pool in a frame uses member k, and a
// pool grows by one copy of its template only when a frame asks for more plays than it has
// members. After every frame the count starts again at the first member, so a member is moved
// and restarted whether or not its last effect has finished. Once every pool has grown to its
// busiest frame, plays create nothing.
//
// Pools are picked by index or by name (the first pool with that name). An unknown name plays
// nothing; an index that is not a pool, or a pool without a template, is reported and plays
// nothing.
//
// A scene singleton: it claims `instance` when no live one exists and goes with its scene.

#include "core/Quaternion.h"
#include "core/Ref.h"
#include "core/Vector3.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

class Mesh;
class ParticleSystem;
class Transform;

class ParticleManager : public Component {
public:
    struct ParticlePool {
        std::string particleName;
        Ref<ParticleSystem> particle;
        std::vector<Ref<ParticleSystem>> particles;
        int particleInd = 0;

        void SetPool();
        // The member the next play will use, growing the pool first when there is none; null
        // when the pool has no template. Neither advances the index.
        Transform* GetAvailableParticleTransform();
        ParticleSystem* GetAvailableParticle();
        // Starts the member at the index and advances the index.
        void Play();
        void ResetIndex() { particleInd = 0; }

        static void Describe(TypeBuilder<ParticlePool>& t);
    };

    static inline thread_local Ref<ParticleManager> instance;
    std::vector<ParticlePool> particless;

    void PlayParticle(const std::string& s, Vector3 worldPos);
    void PlayParticle(int i, Vector3 worldPos);
    void PlayParticle(const std::string& s, Vector3 worldPos, Vector3 rot);
    void PlayParticle(int i, Vector3 worldPos, Vector3 rot);
    void PlayParticle(const std::string& s, Vector3 worldPos, Quaternion rot);
    void PlayParticle(int i, Vector3 worldPos, Quaternion rot);
    void PlayParticle(const std::string& s, Vector3 worldPos, Vector3 rot, float scale);
    void PlayParticle(int i, Vector3 worldPos, Vector3 rot, float scale);
    void PlayParticle(const std::string& s, Vector3 worldPos, Quaternion rot, Vector3 scale);
    void PlayParticle(int i, Vector3 worldPos, Quaternion rot, Vector3 scale);

    // On the member the next play of pool i will use: a mesh emission shape, or a local scale
    // (which that play then overwrites).
    void SetParticleShape(int i, std::shared_ptr<const Mesh> m);
    void SetParticleScale(int i, Vector3 s);

    void OnCreate() override;
    void OnStart() override;
    void OnAfterFrame() override;

    static void Describe(TypeBuilder<ParticleManager>& t);

private:
    ParticlePool* PoolAt(int i);
    ParticlePool* PoolNamed(const std::string& s);
    void PlayOn(ParticlePool* pool, Vector3 worldPos, Quaternion rot, Vector3 scale);
};
