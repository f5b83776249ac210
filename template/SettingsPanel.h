#pragma once
// The settings drop-down: a gear button that spins its icon and unfolds a sound and a vibration
// button, and folds them away on the next press. Each toggle stores and saves the player's
// setting at once (DataManager) and swaps its icon; the sound toggle also mutes or restores every
// sound (SoundManager). The scene starts folded: both buttons at zero scale on the gear button,
// their icons transparent but already showing the saved states. Folding sends them to (0, -h/2),
// h being each button's own height, and a later unfold slides them from there.
//
// Scene data binds the three press operations to the three buttons.

#include "core/Ref.h"
#include "core/Vector2.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"
#include "platform/tween/Tween.h"
#include "template/SettingsSprite.h"

class Image;
class RectTransform;

namespace TamberTemplate {

class SettingsPanel : public Component {
public:
    Ref<RectTransform> settingsIcon;
    Ref<RectTransform> settingsButton;
    Ref<RectTransform> soundButton;
    Ref<RectTransform> vibrationButton;
    Ref<Image> soundImg;
    Ref<Image> vibrationImg;
    SettingsSprite soundSprites;
    SettingsSprite vibrationSprites;

    void OnPressSettingsButton();
    void OnPressSoundButton();
    void OnPressVibrationButton();
    void AppearSettings(float duration);
    void DisappearSettings(float duration);

    // Whether the drop-down is unfolded (or unfolding).
    bool open() const { return isOpen; }

    void OnStart() override;

    static void Describe(TypeBuilder<SettingsPanel>& t);

private:
    // Every reference the panel drives is set; reports the first missing one otherwise.
    bool HasReferences(const char* operation) const;
    void Unfold(RectTransform& button, Image& img, Vector2 to, float duration);
    void Fold(RectTransform& button, Image& img, float duration);
    void SettleGear();

    Vector2 soundStartPos;
    Vector2 vibrationStartPos;
    bool isOpen = false;
    Tween activeTween;
};

} // namespace TamberTemplate
