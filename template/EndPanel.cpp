/*
 * Shows one variant of the end screen: Success or Fail copies that variant's references into
 * `activePanel`, and Appear puts its parts in their starting pose and tweens them to rest. A
 * restart press is handed on to GameManager.
 */
#include "template/EndPanel.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/MethodRegistry.h"
#include "platform/ui/RectTransform.h"
#include "template/GameManager.h"

namespace TamberTemplate {

void EndPanel::Success() {
    activePanel = success;
    Appear(0.5f);
}

void EndPanel::Fail() {
    activePanel = fail;
    Appear(0.5f);
}

void EndPanel::Appear(float duration) {
    RectTransform* self = activePanel.self.Get();
    RectTransform* title = activePanel.title.Get();
    RectTransform* button = activePanel.continueButton.Get();
    // All three references are checked before anything is touched, so an incomplete variant
    // changes nothing on screen. The message names the first one missing.
    if (self == nullptr || title == nullptr || button == nullptr) {
        Log::Error("EndPanel on \"" + name() + "\": the variant to show lacks its " +
                   (self == nullptr ? "self" : (title == nullptr ? "title" : "continueButton")));
        return;
    }
    // Read before the title is moved, because it is the goal of the slide: a title resting at y
    // 200 jumps to 1200 and glides back to 200.
    const Vector2 rest = title->anchoredPosition();
    title->SetAnchoredPosition(rest + Vector2(0.0f, 1000.0f));
    button->transform().SetLocalScale(Vector3::zero);
    // Switched on only after the starting pose is set, so the title is not shown at rest before it
    // slides.
    self->entity().SetActive(true);
    Tweens::AnchorPosY(*title, rest.y, duration);
    Tweens::Scale(button->transform(), Vector3::one, duration).SetEase(Ease::OutBack);
}

void EndPanel::OnPressRestart() {
    if (GameManager* game = GameManager::instance.Get()) {
        game->RestartScene();
    } else {
        Log::Error("EndPanel on \"" + name() + "\": restart pressed but no GameManager exists");
    }
}

void EndPanel::Describe(TypeBuilder<EndPanel>& t) {
    t.Field("success", &EndPanel::success).Field("fail", &EndPanel::fail);
}

static ComponentRegistration<EndPanel> registration("EndPanel");
static MethodRegistration<&EndPanel::OnPressRestart> pressRestart("EndPanel", "OnPressRestart");

} // namespace TamberTemplate
