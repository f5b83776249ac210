#pragma once
// The end screen, with a success and a fail variant. Success() or Fail() switches on that
// variant's root object alone (the other keeps whatever state the scene gave it), slides its
// title down from 1000 units above its resting place and pops its button in from zero scale.
// The restart action, bound to a button in scene data, reloads the scene.

#include "template/EndPanelContainer.h"
#include "template/Panel.h"

namespace TamberTemplate {

class EndPanel : public Panel {
public:
    EndPanelContainer success;
    EndPanelContainer fail;

    void Success();
    void Fail();
    // Calls GameManager.instance.RestartScene().
    void OnPressRestart();

    static void Describe(TypeBuilder<EndPanel>& t);

private:
    void Appear(float duration);

    EndPanelContainer activePanel;
};

} // namespace TamberTemplate
