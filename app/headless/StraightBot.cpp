/*
 * Tries again before each frame until the press point reaches the game's input.
 */
#include "app/headless/StraightBot.h"

void StraightBot::BeforeFrame(World& world) {
    if (fingerDown_ || !Running(world)) {
        return;
    }
    Vector2 point = PressPoint(world);
    if (ReachesInput(world, point)) {
        Down(world, point);
    }
}
