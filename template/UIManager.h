#pragma once
// The UI hub: holds the four top-level panels, sets their first visibility and swaps them on
// the level's start and end events. Gameplay reaches the interface only through its instance.
//
// A scene singleton: the first hub created while no live one exists claims `instance`; a second
// one in the same scene stays alive but is not the instance. Before the first frame it shows the
// start screen, hides the HUD and the end screen (the tutorial panel keeps the scene's state),
// subscribes to LevelManager's events and stores the canvas size, which the tutorial panel reads
// in its own first step, so scenes place the hub before the tutorial panel.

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

    static inline thread_local Ref<UIManager> instance;

    void StartGame();
    void EndGame(bool success);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<UIManager>& t);

private:
    bool subscribed_ = false;
};

} // namespace TamberTemplate
