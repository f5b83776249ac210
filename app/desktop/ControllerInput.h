#pragma once
// A game controller as a second way to play: its left stick steers by dragging a virtual
// finger sideways from the middle of the screen (pressed when the stick leaves its dead zone,
// lifted when it comes back), and its A button taps there. The finger goes through the same
// PointerTranslator as the mouse, so the two never press at once. Rumbles carry the game's
// haptic pulses. The first controller plugged in is used; unplugging it lifts its finger.

#include "app/desktop/PointerTranslator.h"

#include <SDL.h>
#include <vector>

class ControllerInput {
public:
    // Stick travel below this share of full deflection counts as centred.
    static constexpr float DEAD_ZONE = 0.25f;
    // Full deflection drags this many screen widths per second.
    static constexpr float DRAG_SPEED = 0.8f;

    ControllerInput() = default;
    ~ControllerInput();
    ControllerInput(const ControllerInput&) = delete;
    ControllerInput& operator=(const ControllerInput&) = delete;

    // Starts SDL's controller support; false (and controllers stay off) when SDL refuses.
    bool Open();

    // Device and button events. True when the event was the controller's.
    bool Handle(const SDL_Event& event, Vector2 screenSize, PointerTranslator& finger,
                std::vector<PointerEvent>& out);
    // Moves the virtual finger by the stick, once per frame.
    void Update(float deltaTime, Vector2 screenSize, PointerTranslator& finger,
                std::vector<PointerEvent>& out);
    // Drives the stick by hand (tests); a value of x in -1..1.
    void SetStick(float x) {
        stickOverride_ = x;
        overridden_ = true;
    }

    // Shakes the controller for `milliseconds`; nothing without one.
    void Rumble(int milliseconds);
    bool connected() const { return controller_ != nullptr; }

    static Vector2 RestPoint(Vector2 screenSize) { return screenSize * 0.5f; }

private:
    float Stick() const;

    SDL_GameController* controller_ = nullptr;
    bool subsystem_ = false;
    bool dragging_ = false;
    Vector2 position_;
    float stickOverride_ = 0.0f;
    bool overridden_ = false;
};
