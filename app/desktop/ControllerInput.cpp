/*
 * Turns a controller's stick and A button into presses, drags and lifts of one virtual finger,
 * appended to the caller's event list. Handle reacts to SDL events, opening and closing the device
 * and tapping; Update polls the stick each frame and runs the drag. Both share the flag that says
 * whether the finger is down, which must follow every accepted press and every lift.
 */
#include "app/desktop/ControllerInput.h"

#include <algorithm>
#include <cmath>

ControllerInput::~ControllerInput() {
    if (controller_ != nullptr) {
        SDL_GameControllerClose(controller_);
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

bool ControllerInput::Open() {
    // Initialised at most once, so the single quit in the destructor balances it.
    if (!subsystem_) {
        subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return subsystem_;
}

float ControllerInput::Stick() const {
    if (overridden_) {
        return stickOverride_;
    }
    if (controller_ == nullptr) {
        return 0.0f;
    }
    return static_cast<float>(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f;
}

bool ControllerInput::Handle(const SDL_Event& event, Vector2 screenSize, PointerTranslator& finger,
                             std::vector<PointerEvent>& out) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (controller_ == nullptr && subsystem_) {
            // In an added event `which` is a device index, but in a removed event it is an
            // instance id, hence the different lookup below.
            controller_ = SDL_GameControllerOpen(event.cdevice.which);
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (controller_ != nullptr &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == event.cdevice.which) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
            // Without this lift the game would go on seeing a finger held down by a controller
            // that is gone.
            if (dragging_) {
                finger.Lift(FingerSource::Controller, position_, out);
                dragging_ = false;
            }
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A && !dragging_) {
            Vector2 at = RestPoint(screenSize);
            if (finger.Press(FingerSource::Controller, at, out)) {
                finger.Lift(FingerSource::Controller, at, out);
            }
        }
        return true;
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return true;
    default:
        return false;
    }
}

void ControllerInput::Update(float deltaTime, Vector2 screenSize, PointerTranslator& finger,
                             std::vector<PointerEvent>& out) {
    float stick = Stick();
    bool deflected = std::fabs(stick) > DEAD_ZONE;
    if (deflected && !dragging_) {
        position_ = RestPoint(screenSize);
        // A refused press leaves the flag false, so it is tried again next frame while the stick
        // stays deflected. Movement starts only on the frame after the press.
        dragging_ = finger.Press(FingerSource::Controller, position_, out);
        return;
    }
    if (!dragging_) {
        return;
    }
    if (!deflected) {
        finger.Lift(FingerSource::Controller, position_, out);
        dragging_ = false;
        return;
    }
    // Past the dead zone the speed ramps up from nothing, so the finger does not jump.
    float amount = (std::fabs(stick) - DEAD_ZONE) / (1.0f - DEAD_ZONE) * (stick < 0.0f ? -1.0f : 1.0f);
    // A stick at 0.625 gives an amount of 0.5, so 0.4 screen widths per second: on a screen 1000
    // wide, a 0.01 s frame moves the finger by 4. The clamp stops it at the screen's edges.
    position_.x =
        std::clamp(position_.x + amount * DRAG_SPEED * screenSize.x * deltaTime, 0.0f, screenSize.x);
    finger.Drag(FingerSource::Controller, position_, out);
}

void ControllerInput::Rumble(int milliseconds) {
    // A negative length would turn into a huge one in the unsigned cast.
    if (controller_ != nullptr && milliseconds > 0) {
        SDL_GameControllerRumble(controller_, 0x7fff, 0xffff, static_cast<Uint32>(milliseconds));
    }
}
