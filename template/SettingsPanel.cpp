/*
 * Runs the settings drop-down with tweens: OnStart records where the two buttons rest and tucks
 * them away, and presses of the gear then alternate between AppearSettings and DisappearSettings.
 * Both of these turn the gear and start a sequence whose callbacks hand each button to Unfold or
 * Fold. The two toggles work apart from that animation: they flip the value held by DataManager
 * and swap the icon, and the sound toggle also informs SoundManager. OnStart has to run before the
 * first unfold, since the recorded positions are its targets.
 */
#include "template/SettingsPanel.h"

#include "core/Mathf.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/MethodRegistry.h"
#include "platform/ui/RectTransform.h"
#include "template/DataManager.h"
#include "template/SoundManager.h"

#include <cmath>

namespace TamberTemplate {

// The chain stops at the first unset reference, so a panel lacking both soundButton and soundImg
// reports soundButton only. Callers return on false, which is what lets them dereference all six
// references without further tests.
bool SettingsPanel::HasReferences(const char* operation) const {
    const char* missing = !settingsIcon      ? "settingsIcon"
                          : !settingsButton  ? "settingsButton"
                          : !soundButton     ? "soundButton"
                          : !vibrationButton ? "vibrationButton"
                          : !soundImg        ? "soundImg"
                          : !vibrationImg    ? "vibrationImg"
                                             : nullptr;
    if (missing != nullptr) {
        Log::Error("SettingsPanel on \"" + name() + "\" has no " + missing + "; " + operation +
                   " does nothing");
    }
    return missing == nullptr;
}

void SettingsPanel::OnStart() {
    if (!HasReferences("the set-up")) {
        return;
    }
    // Read before the buttons are moved onto the gear below; read afterwards, both would hold the
    // gear's position and the unfold would have nowhere to go.
    soundStartPos = soundButton->anchoredPosition();
    vibrationStartPos = vibrationButton->anchoredPosition();
    soundButton->transform().SetLocalScale(Vector3::zero);
    vibrationButton->transform().SetLocalScale(Vector3::zero);
    soundButton->SetAnchoredPosition(settingsButton->anchoredPosition());
    vibrationButton->SetAnchoredPosition(settingsButton->anchoredPosition());

    // Without a DataManager the icons keep the sprites they already have, and the hiding below
    // still takes place.
    DataManager* data = DataManager::instance.Get();
    if (data == nullptr) {
        Log::Error("SettingsPanel on \"" + name() + "\": no DataManager exists to read the settings from");
    } else {
        soundImg->SetSprite(soundSprites.For(data->sound));
        vibrationImg->SetSprite(vibrationSprites.For(data->vibration));
    }
    const Color hidden = soundImg->color().WithAlpha(0.0f);
    vibrationImg->SetColor(hidden);
    soundImg->SetColor(hidden);
}

void SettingsPanel::OnPressSettingsButton() {
    if (isOpen) {
        DisappearSettings(0.3f);
    } else {
        AppearSettings(0.3f);
    }
    // Flipped at the press, not when the animation ends, so a second press within the 0.3 seconds
    // already asks for the opposite direction.
    isOpen = !isOpen;
}

// Position and scale take half the duration and the fade all of it: with 0.3 the button is in
// place after 0.15 seconds while its icon goes on fading in until 0.3. OutBack carries the scale a
// little past 1 before it settles.
void SettingsPanel::Unfold(RectTransform& button, Image& img, Vector2 to, float duration) {
    Tweens::AnchorPos(button, to, duration * 0.5f);
    Tweens::Scale(button.transform(), 1.0f, duration * 0.5f).SetEase(Ease::OutBack);
    Tweens::Fade(img, 1.0f, duration);
}

void SettingsPanel::Fold(RectTransform& button, Image& img, float duration) {
    // The height is read at each fold, so the target follows the button's current size: a height
    // of 80 gives (0, -40).
    const float h = button.size().y;
    Tweens::AnchorPos(button, {0.0f, -h / 2.0f}, duration * 0.5f);
    Tweens::Scale(button.transform(), 0.0f, duration * 0.5f).SetEase(Ease::InBack);
    Tweens::Fade(img, 0.0f, duration);
}

void SettingsPanel::SettleGear() {
    // A full turn ends a hair short of 360 degrees; read as the rest angle it would make the next
    // turn to 360 almost no turn at all.
    Transform& icon = settingsIcon->transform();
    const Vector3 e = icon.eulerAngles();
    // DeltaAngle measures the short way round, so 359.995 counts as 0.005 from rest and is set to
    // 0, while 350 is 10 away and is left alone. An angle of exactly 0 needs no write.
    if (e.z != 0.0f && std::fabs(Mathf::DeltaAngle(e.z, 0.0f)) < 0.01f) {
        icon.SetEulerAngles({e.x, e.y, 0.0f});
    }
}

void SettingsPanel::AppearSettings(float duration) {
    if (!HasReferences("AppearSettings")) {
        return;
    }
    SettleGear();
    // The gear turns by -360 degrees to open and by +360 to close, so the two directions mirror
    // each other.
    Tweens::Rotate(settingsIcon->transform(), {0.0f, 0.0f, -360.0f}, duration, RotateMode::FastBeyond360);
    activeTween.Kill(true);
    // The sequence holds just the two callbacks; the movement itself is in the tweens that Unfold
    // starts, and those carry the duration.
    activeTween =
        Tweens::Sequence()
            .AppendCallback(Callback::Bind(
                this, [this, duration] { Unfold(*soundButton, *soundImg, soundStartPos, duration); }))
            .AppendCallback(Callback::Bind(this, [this, duration] {
                Unfold(*vibrationButton, *vibrationImg, vibrationStartPos, duration);
            }));
}

void SettingsPanel::DisappearSettings(float duration) {
    if (!HasReferences("DisappearSettings")) {
        return;
    }
    SettleGear();
    Tweens::Rotate(settingsIcon->transform(), {0.0f, 0.0f, 360.0f}, duration, RotateMode::FastBeyond360);
    activeTween.Kill(true);
    activeTween = Tweens::Sequence()
                      .AppendCallback(
                          Callback::Bind(this, [this, duration] { Fold(*soundButton, *soundImg, duration); }))
                      .AppendCallback(Callback::Bind(
                          this, [this, duration] { Fold(*vibrationButton, *vibrationImg, duration); }));
}

void SettingsPanel::OnPressSoundButton() {
    DataManager* data = DataManager::instance.Get();
    if (data == nullptr) {
        Log::Error("SettingsPanel on \"" + name() + "\": no DataManager exists to keep the sound setting");
        return;
    }
    // Worked out once, so that the stored value, the icon and the mute state below all follow the
    // same new setting.
    const bool on = !data->sound;
    data->SetSound(on);
    // Unlike the folding, a toggle does not ask for the full set of references: without its icon
    // the setting is still stored and applied.
    if (soundImg) {
        soundImg->SetSprite(soundSprites.For(on));
    }
    if (SoundManager* sound = SoundManager::instance.Get()) {
        // AllSound takes "mute", the opposite of the setting, hence the negation.
        sound->AllSound(!on);
    } else {
        Log::Error("SettingsPanel on \"" + name() + "\": no SoundManager exists to mute or restore");
    }
}

void SettingsPanel::OnPressVibrationButton() {
    DataManager* data = DataManager::instance.Get();
    if (data == nullptr) {
        Log::Error("SettingsPanel on \"" + name() +
                   "\": no DataManager exists to keep the vibration setting");
        return;
    }
    const bool on = !data->vibration;
    data->SetVibration(on);
    if (vibrationImg) {
        vibrationImg->SetSprite(vibrationSprites.For(on));
    }
}

void SettingsPanel::Describe(TypeBuilder<SettingsPanel>& t) {
    t.Field("settingsIcon", &SettingsPanel::settingsIcon)
        .Field("settingsButton", &SettingsPanel::settingsButton)
        .Field("soundButton", &SettingsPanel::soundButton)
        .Field("vibrationButton", &SettingsPanel::vibrationButton)
        .Field("soundImg", &SettingsPanel::soundImg)
        .Field("vibrationImg", &SettingsPanel::vibrationImg)
        .Field("soundSprites", &SettingsPanel::soundSprites)
        .Field("vibrationSprites", &SettingsPanel::vibrationSprites);
}

static ComponentRegistration<SettingsPanel> registration("SettingsPanel");
static MethodRegistration<&SettingsPanel::OnPressSettingsButton> pressSettings("SettingsPanel",
                                                                               "OnPressSettingsButton");
static MethodRegistration<&SettingsPanel::OnPressSoundButton> pressSound("SettingsPanel",
                                                                         "OnPressSoundButton");
static MethodRegistration<&SettingsPanel::OnPressVibrationButton> pressVibration("SettingsPanel",
                                                                                 "OnPressVibrationButton");

} // namespace TamberTemplate
