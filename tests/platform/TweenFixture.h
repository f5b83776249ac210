#pragma once
// A headless world with one body to tween, driven by frames of 1/16 s: a power of two, so
// elapsed times add up exactly and tween values land on round numbers.

#include "WorldFixture.h"
#include "platform/tween/Tweens.h"

#include <cmath>
#include <gtest/gtest.h>

class TweenTest : public ::testing::Test, public WorldTest {
protected:
    static constexpr float FRAME = 1.0f / 16.0f;

    // Runs whole frames covering `seconds`.
    void Advance(float seconds) {
        int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) {
            world.Step(FRAME);
        }
    }

    Entity& body = world.CreateEntity("body");
    Transform& t = body.transform();
};

// Angle in degrees between a rotation and the one given by Euler angles.
inline float AngleTo(Quaternion q, Vector3 euler) {
    return Quaternion::Angle(q, Quaternion::Euler(euler));
}
