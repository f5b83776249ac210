/*
 * Carries a limited-showing tutorial from its creation to its removal. Construct checks the stored
 * count and takes hold of the shared panel's hand and text, Activate fades that panel in, and
 * Deactivate records the showing and fades it out, with RemoveSelf as the last step. Construct
 * must come first, since Deactivate writes under the key it stores.
 */
#include "template/TutorialBase.h"

#include "platform/Entity.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "template/TutorialPanel.h"
#include "template/UIManager.h"

namespace TamberTemplate {

namespace {

TutorialPanel* HubTutorialPanel(const Component& who) {
    TutorialPanel* panel = UIManager::instance ? UIManager::instance->tutorialPanel.Get() : nullptr;
    if (panel == nullptr) {
        Log::Error("tutorial on \"" + who.name() + "\": there is no UIManager with a tutorialPanel");
    }
    return panel;
}

} // namespace

void TutorialBase::Construct(std::string _counterKey, int _count) {
    counterKey = std::move(_counterKey);
    // A key never written reads as 0. With a limit of 1 the first run sees 0 and goes on; after
    // one Deactivate the stored 1 meets the limit and the component is removed.
    if (world().store().GetInt(counterKey, 0) >= _count) {
        // Used up: gone before its first frame, so it never shows. The resets below still run.
        world().Destroy(*this);
    }
    TutorialPanel* panel = HubTutorialPanel(*this);
    if (panel == nullptr) {
        return;
    }
    Image* hand = panel->hand.Get();
    Text* instruction = panel->instruction.Get();
    if (hand == nullptr || instruction == nullptr) {
        Log::Error("tutorial on \"" + name() + "\": the tutorial panel lacks its hand or instruction");
        return;
    }
    handRect = hand->rectTransform();
    textRect = instruction->rectTransform();
    instructionText = instruction;

    // The hand and text are shared between tutorials, so they are put back to full size and opaque
    // white, whatever scale or colour an earlier animation left on them.
    hand->transform().SetLocalScale(Vector3::one);
    hand->SetColor(Color::white);
    instruction->transform().SetLocalScale(Vector3::one);
    instruction->SetColor(Color::white);
}

void TutorialBase::Activate() {
    if (TutorialPanel* panel = HubTutorialPanel(*this)) {
        panel->ActiveSmooth(true, 0.5f, nullptr);
    }
}

void TutorialBase::Deactivate() {
    // The references are still null if Construct returned early, so both are tested.
    if (textRect) {
        Tweens::KillAll(&textRect->transform(), false);
    }
    if (handRect) {
        Tweens::KillAll(&handRect->transform(), false);
    }
    KeyValueStore& store = world().store();
    store.SetInt(counterKey, store.GetInt(counterKey, 0) + 1);
    store.Save();
    if (TutorialPanel* panel = HubTutorialPanel(*this)) {
        // The component stays until the fade has finished, because the callback is bound to it;
        // with no panel to fade it goes at once.
        panel->ActiveSmooth(false, 0.5f, Callback::Of<&TutorialBase::RemoveSelf>(this));
    } else {
        RemoveSelf();
    }
}

void TutorialBase::RemoveSelf() {
    world().Destroy(*this);
}

} // namespace TamberTemplate
