#pragma once
// The steering hint, a trigger volume on the course: every time a collider enters it, the
// tutorial panel circles its hand around the canvas centre under "SWERVE TO CONTROL" and the game
// runs at half speed until the player next touches the screen. That touch fades the hint out,
// puts the time scale back to 1 and removes every registration of the touch listener (a second
// entry before the touch registers it twice; one touch ends both).

#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class TutorialEnabler : public Component {
public:
    // Makes the room the hint needs (its text, the touch listener) before play begins.
    void OnStart() override;
    void OnTriggerContact(Collider& other) override;
    void OnDestroy() override;

private:
    void DisableTutorial();

    // The hint has slowed the game and no touch has ended it yet.
    bool slowed_ = false;
};
