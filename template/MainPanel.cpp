/*
 * Fills the two start-screen texts from the GameManager at start and passes a press of the start
 * button on to the LevelManager as its start event. Both managers are looked up at the moment of
 * use, so they need to exist by then; a missing one is logged and ends the operation, while a
 * missing text is logged without stopping the other.
 */
#include "template/MainPanel.h"

#include "platform/Log.h"
#include "platform/ui/MethodRegistry.h"
#include "platform/ui/Text.h"
#include "template/GameManager.h"
#include "template/LevelManager.h"

#include <string>

namespace TamberTemplate {

void MainPanel::OnStart() {
    GameManager* game = GameManager::instance.Get();
    if (game == nullptr) {
        Log::Error("MainPanel on \"" + name() + "\": no GameManager exists to read the level and money from");
        return;
    }
    if (Text* t = levelText.Get()) {
        t->SetText("LEVEL " + std::to_string(game->level));
    } else {
        Log::Error("MainPanel on \"" + name() + "\" has no levelText");
    }
    if (Text* t = moneyText.Get()) {
        t->SetText(std::to_string(game->money));
    } else {
        Log::Error("MainPanel on \"" + name() + "\" has no moneyText");
    }
}

void MainPanel::OnPressStart() {
    if (LevelManager* level = LevelManager::instance.Get()) {
        level->startEvent.Invoke();
    } else {
        Log::Error("MainPanel on \"" + name() + "\": start pressed but no LevelManager exists");
    }
}

void MainPanel::Describe(TypeBuilder<MainPanel>& t) {
    t.Field("levelText", &MainPanel::levelText).Field("moneyText", &MainPanel::moneyText);
}

// Scene data finds the class and its press method by these strings, so they must stay equal to the
// names used there.
static ComponentRegistration<MainPanel> registration("MainPanel");
static MethodRegistration<&MainPanel::OnPressStart> pressStart("MainPanel", "OnPressStart");

} // namespace TamberTemplate
