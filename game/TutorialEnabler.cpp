#include "game/TutorialEnabler.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "template/InputManager.h"
#include "template/TutorialPanel.h"
#include "template/UIManager.h"

#include <string>

using TamberTemplate::InputManager;
using TamberTemplate::UIManager;

namespace {

const std::string HINT = "Swerve To Control";
// The craft's drone and its weapon each enter the hint and each register the touch listener; a
// craft already raised by doors brings more, whose registrations come from the heap.
constexpr int CRAFT_PIECES = 2;

TutorialPanel* FindHintPanel() {
    return UIManager::instance ? UIManager::instance->tutorialPanel.Get() : nullptr;
}

TutorialPanel* HintPanel(const Component& who) {
    TutorialPanel* panel = FindHintPanel();
    if (panel == nullptr) {
        Log::Error("TutorialEnabler on \"" + who.name() + "\": there is no UIManager with a tutorialPanel");
    }
    return panel;
}

} // namespace

void TutorialEnabler::OnStart() {
    // Quietly: a missing panel is reported when the hint is wanted.
    if (TutorialPanel* panel = FindHintPanel()) {
        panel->ReserveInstruction(HINT.size());
    }
    if (InputManager* input = InputManager::instance.Get()) {
        input->onDown.Reserve(CRAFT_PIECES);
    }
}

void TutorialEnabler::OnTriggerContact(Collider&) {
    TutorialPanel* panel = HintPanel(*this);
    InputManager* input = InputManager::instance.Get();
    if (panel == nullptr || input == nullptr) {
        if (input == nullptr) {
            Log::Error("TutorialEnabler on \"" + name() +
                       "\": no InputManager exists to end the hint; not shown");
        }
        return;
    }
    panel->StartTutorialCircle(nullptr, HINT, 90.0f, true);
    input->onDown.AddListener(Callback::Of<&TutorialEnabler::DisableTutorial>(this));
    Time::SetTimeScale(0.5f);
    slowed_ = true;
}

void TutorialEnabler::DisableTutorial() {
    TutorialPanel* panel = HintPanel(*this);
    if (panel == nullptr || panel->EndTutorial(true)) {
        Time::SetTimeScale(1.0f);
        slowed_ = false;
        if (InputManager* input = InputManager::instance.Get()) {
            input->onDown.RemoveListener(Callback::Of<&TutorialEnabler::DisableTutorial>(this));
        }
    }
}

void TutorialEnabler::OnDestroy() {
    // Going while the hint still holds the game at half speed must not leave it slowed.
    if (slowed_) {
        Time::SetTimeScale(1.0f);
    }
    if (InputManager* input = InputManager::instance.Get()) {
        input->onDown.RemoveListener(Callback::Of<&TutorialEnabler::DisableTutorial>(this));
    }
}

static ComponentRegistration<TutorialEnabler> registration("TutorialEnabler");
