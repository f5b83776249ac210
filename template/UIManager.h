#pragma once
// The UI hub: holds the four top-level panels, sets their first visibility and swaps them on
// the level's start and end events. Gameplay reaches the interface only through its instance.

#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

class TutorialPanel;

namespace TamberTemplate {

class EndPanel;
class GamePanel;
class MainPanel;

class UIManager : public Component {
public:
    Ref<MainPanel> mainPanel;
    Ref<GamePanel> gamePanel;
    Ref<EndPanel> endPanel;
    Ref<TutorialPanel> tutorialPanel;
    Vector2 canvasSize;

    static inline Ref<UIManager> instance;

    void StartGame();
    void EndGame(bool success);
};

} // namespace TamberTemplate
