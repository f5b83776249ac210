/*
 * Switches the main, game and end panels as the level starts and ends. OnStart sets their first
 * visibility at once and subscribes to the level manager, whose events then drive the timed
 * changes in StartGame and EndGame. A missing panel is logged and skipped, so the others still
 * change.
 */
#include "template/UIManager.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/ui/RectTransform.h"
#include "template/EndPanel.h"
#include "template/GamePanel.h"
#include "template/LevelManager.h"
#include "template/MainPanel.h"
#include "template/TutorialPanel.h"

namespace TamberTemplate {

namespace {

// Callers must test the result: a missing panel is logged under its field name and comes back as
// null.
template <class P> P* Require(const Ref<P>& panel, const UIManager& hub, const char* field) {
    P* p = panel.Get();
    if (p == nullptr) {
        Log::Error("UIManager on \"" + hub.name() + "\" has no " + field);
    }
    return p;
}

} // namespace

void UIManager::OnCreate() {
    if (!instance) {
        instance = this;
    }
}

void UIManager::OnStart() {
    if (MainPanel* p = Require(mainPanel, *this, "mainPanel")) {
        p->Active(true);
    }
    if (GamePanel* p = Require(gamePanel, *this, "gamePanel")) {
        p->Active(false);
    }
    if (EndPanel* p = Require(endPanel, *this, "endPanel")) {
        p->Active(false);
    }
    if (LevelManager* level = LevelManager::instance.Get()) {
        level->startEvent.AddListener(Callback::Of<&UIManager::StartGame>(this));
        level->endGameEvent.AddListener(Action<bool>::Of<&UIManager::EndGame>(this));
        // Records that the listeners were really added, so OnDestroy does not try to remove any
        // when no level manager existed at the start.
        subscribed_ = true;
    } else {
        Log::Error("UIManager on \"" + name() + "\": no LevelManager exists, so the screens never change");
    }
    if (RectTransform* rect = GetComponent<RectTransform>()) {
        // The size is read once; later changes to the rectangle do not reach canvasSize.
        canvasSize = rect->size();
    } else {
        Log::Error("UIManager on \"" + name() +
                   "\" sits on an object without a RectTransform; the canvas size is 0");
    }
}

void UIManager::OnDestroy() {
    // The level manager normally goes with the same scene; one that outlives the hub must not
    // keep dead registrations.
    if (LevelManager* level = LevelManager::instance.Get(); level != nullptr && subscribed_) {
        level->startEvent.RemoveListener(Callback::Of<&UIManager::StartGame>(this));
        level->endGameEvent.RemoveListener(Action<bool>::Of<&UIManager::EndGame>(this));
    }
}

void UIManager::StartGame() {
    if (GamePanel* p = Require(gamePanel, *this, "gamePanel")) {
        // Both changes start in the same call and take 0.5 s each, so the HUD comes in while the
        // start screen goes out.
        p->ActiveSmooth(true, 0.5f, nullptr);
    }
    if (MainPanel* p = Require(mainPanel, *this, "mainPanel")) {
        p->ActiveSmooth(false, 0.5f, nullptr);
    }
}

void UIManager::EndGame(bool success) {
    // The end panel is looked up once and used twice, so a missing one is logged a single time per
    // level end.
    EndPanel* end = Require(endPanel, *this, "endPanel");
    if (end != nullptr) {
        end->ActiveSmooth(true, 0.5f, nullptr);
    }
    if (GamePanel* p = Require(gamePanel, *this, "gamePanel")) {
        p->ActiveSmooth(false, 0.5f, nullptr);
    }
    if (end != nullptr) {
        // The result is chosen only after the end panel's show has been started.
        if (success) {
            end->Success();
        } else {
            end->Fail();
        }
    }
}

void UIManager::Describe(TypeBuilder<UIManager>& t) {
    // canvasSize is left out because OnStart works it out from the rectangle.
    t.Field("mainPanel", &UIManager::mainPanel)
        .Field("gamePanel", &UIManager::gamePanel)
        .Field("endPanel", &UIManager::endPanel)
        .Field("tutorialPanel", &UIManager::tutorialPanel);
}

static ComponentRegistration<UIManager> registration("UIManager");

} // namespace TamberTemplate
