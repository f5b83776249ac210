#pragma once
// The start screen: the level number and the money total, set once before the first frame
// (the screen is only on show before play starts), and the start button's action, which scene
// data binds to the button.

#include "core/Ref.h"
#include "template/Panel.h"

class Text;

namespace TamberTemplate {

class MainPanel : public Panel {
public:
    Ref<Text> levelText;
    Ref<Text> moneyText;

    // Raises LevelManager.instance.startEvent.
    void OnPressStart();

    void OnStart() override;

    static void Describe(TypeBuilder<MainPanel>& t);
};

} // namespace TamberTemplate
