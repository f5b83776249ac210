/*
 * Holds what the built-in players share: the factory that picks one, checks on the state of the
 * game, and the finger moves. The moves go through the World's pointer and keep fingerDown_ and
 * finger_ in step with it, so a bot that bypasses them would leave that record stale.
 */
#include "app/headless/Bot.h"

#include "app/headless/AutoBot.h"
#include "app/headless/StraightBot.h"
#include "game/PlayerController.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "template/InputManager.h"
#include "template/LevelManager.h"

std::unique_ptr<Bot> Bot::Make(BotKind kind) {
    switch (kind) {
    case BotKind::Auto:
        return std::make_unique<AutoBot>();
    case BotKind::Straight:
        return std::make_unique<StraightBot>();
    case BotKind::Idle:
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<Bot> Bot::Make(BotKind kind, const std::optional<BotHandicap>& handicap) {
    if (kind == BotKind::Auto && handicap) {
        return std::make_unique<AutoBot>(*handicap);
    }
    return Make(kind);
}

bool Bot::Running(World&) {
    return Running(PlayerController::Of(TamberTemplate::LevelManager::instance.Get()));
}

// A null player counts as not running, so callers may pass on a failed lookup.
bool Bot::Running(const PlayerController* player) {
    return player != nullptr && player->canMove && !TamberTemplate::LevelManager::gameEnded;
}

bool Bot::ReachesInput(World& world, Vector2 point) {
    TamberTemplate::InputManager* input = TamberTemplate::InputManager::instance.Get();
    EventSystem* events = world.GetSystem<EventSystem>();
    if (input == nullptr || events == nullptr) {
        return false;
    }
    // The hit graphic may sit below the input element, so the search goes up through its parents.
    Graphic* hit = events->Raycast(world, point);
    return hit != nullptr && hit->GetComponentInParent<TamberTemplate::InputManager>() == input;
}

Vector2 Bot::PressPoint(World& world) {
    // On a 1000 by 2000 screen this is (500, 600).
    Vector2 screen = world.screenSize();
    return {screen.x * PRESS_X, screen.y * PRESS_Y};
}

void Bot::Down(World& world, Vector2 point) {
    world.Pointer().Down(point.x, point.y);
    fingerDown_ = true;
    finger_ = point;
}

void Bot::MoveTo(World& world, Vector2 point) {
    world.Pointer().Move(point.x, point.y);
    finger_ = point;
}

void Bot::Up(World& world) {
    // Lifts where the finger was last put, so the release adds no movement.
    world.Pointer().Up(finger_.x, finger_.y);
    fingerDown_ = false;
}
