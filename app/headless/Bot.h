#pragma once
// A built-in player for `dronerun sim`. A bot plays like a person: before every frame it looks
// at the screen and at what lies ahead of the craft and may put the finger down, move it or lift
// it, through the World's pointer in logical pixels. It never calls into the game. The start
// button is pressed by the sim, not the bot; a bot begins once the craft is moving.
//
// Bots draw no random numbers from the game's generator, so a seeded run is the same run every
// time; a handicapped bot draws its noise from a generator of its own.

#include "app/headless/BotHandicap.h"
#include "core/Vector2.h"

#include <memory>
#include <optional>

class PlayerController;
class World;

enum class BotKind { Auto, Idle, Straight };

class Bot {
public:
    virtual ~Bot() = default;

    // The bot of that kind; null for Idle, which never touches the screen after the start.
    static std::unique_ptr<Bot> Make(BotKind kind);
    // The same, with the auto bot made weaker by `handicap` when one is given (the other bots
    // have no skill to lose).
    static std::unique_ptr<Bot> Make(BotKind kind, const std::optional<BotHandicap>& handicap);

    virtual void BeforeFrame(World& world) = 0;

    // Where the finger goes down: low on the screen, clear of the start button and the HUD.
    static constexpr float PRESS_X = 0.5f;
    static constexpr float PRESS_Y = 0.3f;

protected:
    // The craft is flying the path (the start has been taken); the second for a bot that has
    // found the runner already.
    static bool Running(World& world);
    static bool Running(const PlayerController* player);
    // Whether a press at `point` reaches the game's input element rather than a button or a
    // panel on top of it (the start screen may still be fading out).
    static bool ReachesInput(World& world, Vector2 point);
    // The press point for the current screen.
    static Vector2 PressPoint(World& world);

    void Down(World& world, Vector2 point);
    void MoveTo(World& world, Vector2 point);
    void Up(World& world);

    bool fingerDown_ = false;
    Vector2 finger_;
};
