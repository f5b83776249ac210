#pragma once
// The `straight` bot: once the craft is moving it puts the finger down low on the screen and
// holds it there without moving, so the craft flies the middle of the path to the end.

#include "app/headless/Bot.h"

class StraightBot : public Bot {
public:
    void BeforeFrame(World& world) override;
};
