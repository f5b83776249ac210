#pragma once
// Draws what a World shows into a picture. `dronerun shot` plays the game headless and asks one of
// these for its picture; the real one is the GL renderer drawing off-screen.

#include "app/frame/RgbaImage.h"

#include <string>

class World;

class FramePainter {
public:
    virtual ~FramePainter() = default;

    // Draws the current state of `world` (no frame is stepped) into `out`. False with the reason
    // in `error`.
    virtual bool Paint(World& world, RgbaImage& out, std::string& error) = 0;
};
