/*
 * Binds the name of each emission shape setting to its member, so the type builder can reach it.
 */
#include "platform/particles/ParticleShape.h"

void ParticleShape::Describe(TypeBuilder<ParticleShape>& t) {
    t.Field("type", &ParticleShape::type)
        .Field("radius", &ParticleShape::radius)
        .Field("angle", &ParticleShape::angle)
        .Field("boxSize", &ParticleShape::boxSize)
        .Field("mesh", &ParticleShape::mesh);
}
