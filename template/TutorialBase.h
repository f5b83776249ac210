#pragma once
// Base of the one-shot tutorials: each counts its completed showings in the key-value store
// under a key of its own and removes itself at creation once the count has reached its limit,
// so it never shows again. It animates the tutorial panel's hand and text (UIManager.instance.
// tutorialPanel) and shows and hides that panel, not an object of its own.
//
// Deactivate completes the tutorial: the count is written and saved at once (like every saved
// value, so quitting right after does not bring the tutorial back), the panel fades out and is
// switched off, and the component removes itself. A tutorial not completed before the scene
// goes shows again next time, its count unchanged.

#include "core/Ref.h"
#include "template/Panel.h"

#include <string>

class RectTransform;
class Text;

namespace TamberTemplate {

class TutorialBase : public Panel {
protected:
    TutorialBase() = default;

    // Registers the key and the limit; called by the subclass at creation.
    void Construct(std::string _counterKey, int _count);
    void Activate();
    void Deactivate();

    Ref<RectTransform> handRect;
    Ref<RectTransform> textRect;
    Ref<Text> instructionText;

private:
    void RemoveSelf();

    std::string counterKey;
};

} // namespace TamberTemplate
