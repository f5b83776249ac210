#pragma once
// One live particle of a ParticleSystem, in the system's simulation space.

#include "core/Color.h"
#include "core/Vector3.h"

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    // Size and colour at the particle's current age.
    float size = 1.0f;
    Color color;
};
