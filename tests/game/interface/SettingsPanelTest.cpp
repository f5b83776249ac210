/*
 * Exercises the settings drop-down against real saved values and a real sound manager. Build
 * stores the two switches, loads them into the DataManager, creates the sounds and wires the panel
 * to its buttons and images, then runs one frame. The tests then call the press handlers directly
 * and check button placement, icons, source volumes and the save file. Build must come first in a
 * test, since the pointers the helpers use are null until then.
 */
#include "template/SettingsPanel.h"

#include "InterfaceFixture.h"
#include "core/Mathf.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "template/SoundManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace TamberTemplate;

namespace {

// A single white pixel is enough, as the tests only compare which sprite object an image holds.
std::shared_ptr<const Sprite> Icon(const std::string& name) {
    return std::make_shared<Sprite>(name, 1, 1, std::vector<uint8_t>{255, 255, 255, 255});
}

// Leaves the source unset. The volume here is the sound's own level, which the toggles must bring
// back after silence.
Sound Entry(const std::string& name, float volume) {
    Sound sound;
    sound.name = name;
    sound.clip = std::make_shared<AudioClip>(name + ".wav", 1, 8000, std::vector<int16_t>(800, 0));
    sound.volume = volume;
    return sound;
}

// The drop-down on its own, with the saved settings and two sounds: the gear at (900, 1800), the
// sound and vibration buttons unfolded 180 and 360 units below it, each 160 units tall.
class Settings : public InterfaceTest {
protected:
    void Build(bool soundOn, bool vibrationOn) {
        // The store is written before GetDatas, so the DataManager picks up the values a test
        // asked for and not its defaults.
        world->store().SetInt("sound", soundOn ? 1 : 0);
        world->store().SetInt("vibration", vibrationOn ? 1 : 0);
        data->GetDatas();
        {
            // Holds back the creation step while the scope is open, so the sound list is filled
            // before RunCreation runs it below. Entry sets no source, yet Volumes dereferences one
            // for each sound, so the manager must not start on an empty list.
            World::BuildScope building(*world);
            sound = &world->CreateEntity("Sound").AddComponent<SoundManager>();
            sound->sounds = {Entry("coin", 0.4f), Entry("music", 0.7f)};
        }
        world->RunCreation(sound->entity());

        // The root is stretched over the canvas, so the buttons anchored to its lower-left corner
        // have anchored positions equal to canvas points.
        RectTransform& root = Element("Settings", Stretch());
        panel = &root.entity().AddComponent<SettingsPanel>();
        RectTransform& gear =
            Element("SettingsButton", At({900.0f, 1800.0f}, {160.0f, 160.0f}), &root.entity());
        RectTransform& icon = Element("Icon", RectSpec{}, &gear.entity());
        soundButton = &Element("SoundButton", At({900.0f, 1620.0f}, {160.0f, 160.0f}), &root.entity());
        vibrationButton =
            &Element("VibrationButton", At({900.0f, 1440.0f}, {160.0f, 160.0f}), &root.entity());
        soundImg = &Element("Icon", RectSpec{}, &soundButton->entity()).entity().AddComponent<Image>();
        vibrationImg =
            &Element("Icon", RectSpec{}, &vibrationButton->entity()).entity().AddComponent<Image>();
        // All references are set before the Step below, so the panel's first frame already finds
        // its buttons, images and sprites.
        panel->settingsIcon = &icon;
        panel->settingsButton = &gear;
        panel->soundButton = soundButton;
        panel->vibrationButton = vibrationButton;
        panel->soundImg = soundImg;
        panel->vibrationImg = vibrationImg;
        // The order matters: the sprite for "on" comes first, the one for "off" second.
        panel->soundSprites = {soundOn_, soundOff_};
        panel->vibrationSprites = {vibrationOn_, vibrationOff_};
        gearIcon = &icon.transform();
        Step();
    }

    // Reads the playing sources, not the configured Sound::volume, which stays the same when sound
    // is switched off.
    std::vector<float> Volumes() const {
        std::vector<float> volumes;
        for (const Sound& s : sound->sounds) {
            volumes.push_back(s.source->volume());
        }
        return volumes;
    }
    float Scale(const RectTransform* button) const { return button->transform().localScale().x; }
    // Runs the 0.3 s of a press, adding up how far the gear icon turned, counterclockwise positive.
    float Turn() {
        float turned = 0.0f;
        float last = gearIcon->localEulerAngles().z;
        // Six frames make 0.375 s, enough to outlast the press; five would cover 0.3125 s.
        for (int frame = 0; frame < 6; ++frame) {
            Step();
            const float now = gearIcon->localEulerAngles().z;
            // Summing the shortest signed step of each frame keeps the direction and the full
            // turn, which the end angle alone would lose: going from 10 to 350 degrees counts as
            // -20. It holds as long as the icon turns less than 180 degrees in a frame.
            turned += Mathf::DeltaAngle(last, now);
            last = now;
        }
        return turned;
    }
    void Press() {
        panel->OnPressSettingsButton();
        Advance(0.375f);
    }

    std::shared_ptr<const Sprite> soundOn_ = Icon("sound-on");
    std::shared_ptr<const Sprite> soundOff_ = Icon("sound-off");
    std::shared_ptr<const Sprite> vibrationOn_ = Icon("vibration-on");
    std::shared_ptr<const Sprite> vibrationOff_ = Icon("vibration-off");
    SoundManager* sound = nullptr;
    SettingsPanel* panel = nullptr;
    RectTransform* soundButton = nullptr;
    RectTransform* vibrationButton = nullptr;
    Image* soundImg = nullptr;
    Image* vibrationImg = nullptr;
    Transform* gearIcon = nullptr;
};

TEST_F(Settings, StartsFoldedOnTheGearWithTheSavedStatesAlreadyShown) {
    Build(false, true);
    for (const RectTransform* button : {soundButton, vibrationButton}) {
        // The one frame run by Build has already folded both buttons, which were created at y 1620
        // and 1440.
        EXPECT_EQ(button->transform().localScale(), Vector3::zero);
        EXPECT_EQ(button->anchoredPosition(), Vector2(900.0f, 1800.0f)) << "stacked on the gear";
    }
    EXPECT_EQ(soundImg->sprite(), soundOff_);
    EXPECT_EQ(vibrationImg->sprite(), vibrationOn_);
    EXPECT_EQ(soundImg->color().a, 0.0f);
    EXPECT_EQ(vibrationImg->color().a, 0.0f);
    EXPECT_EQ(Volumes(), (std::vector<float>{0.0f, 0.0f})) << "saved off: every sound silent";
}

TEST_F(Settings, EachGearPressFlipsTheDropDown) {
    Build(true, true);
    panel->OnPressSettingsButton();
    // A full turn sums to about -360; the limit of -300 rules out a partial turn or one in the
    // other direction.
    EXPECT_LT(Turn(), -300.0f) << "unfolding turns the gear clockwise, once round";
    EXPECT_TRUE(panel->open());
    EXPECT_EQ(soundButton->anchoredPosition(), Vector2(900.0f, 1620.0f));
    EXPECT_EQ(vibrationButton->anchoredPosition(), Vector2(900.0f, 1440.0f));
    EXPECT_FLOAT_EQ(Scale(soundButton), 1.0f);
    EXPECT_FLOAT_EQ(soundImg->color().a, 1.0f);
    // Compared as an angle difference, so a reading just under 360 also counts as zero.
    EXPECT_NEAR(Mathf::DeltaAngle(gearIcon->localEulerAngles().z, 0.0f), 0.0f, 1e-3f) << "one full turn";

    panel->OnPressSettingsButton();
    EXPECT_GT(Turn(), 300.0f) << "folding turns it back the other way, once round";
    EXPECT_FALSE(panel->open());
    // Folding goes to (0, -h/2), not back onto the gear where the scene started them.
    EXPECT_EQ(soundButton->anchoredPosition(), Vector2(0.0f, -80.0f));
    EXPECT_EQ(vibrationButton->anchoredPosition(), Vector2(0.0f, -80.0f));
    EXPECT_FLOAT_EQ(Scale(vibrationButton), 0.0f);
    EXPECT_FLOAT_EQ(vibrationImg->color().a, 0.0f);

    panel->OnPressSettingsButton();
    // Two frames, well inside the 0.3 s slide. Since folding left the buttons at x 0, x now climbs
    // from 0 to 900, while on the first opening it was 900 from the start.
    Advance(0.125f);
    EXPECT_GT(soundButton->anchoredPosition().x, 0.0f) << "unfolding slides from the folded place";
    EXPECT_LT(soundButton->anchoredPosition().x, 900.0f);
    // Brings the total to 0.375 s, past the end of the slide.
    Advance(0.25f);
    EXPECT_TRUE(panel->open());
    EXPECT_EQ(soundButton->anchoredPosition(), Vector2(900.0f, 1620.0f));
}

TEST_F(Settings, SoundToggledTwiceLeavesEverythingAsItWasAndSavesEachTime) {
    Build(true, true);
    panel->OnPressSoundButton();
    EXPECT_FALSE(data->sound);
    // Saved opens the file anew, so this passes only if the press itself wrote to disk. A missing
    // key would read as -1, not as 0.
    EXPECT_EQ(Saved("sound"), 0);
    EXPECT_EQ(soundImg->sprite(), soundOff_);
    EXPECT_EQ(Volumes(), (std::vector<float>{0.0f, 0.0f}));

    panel->OnPressSoundButton();
    EXPECT_TRUE(data->sound);
    EXPECT_EQ(Saved("sound"), 1);
    EXPECT_EQ(soundImg->sprite(), soundOn_);
    EXPECT_EQ(Volumes(), (std::vector<float>{0.4f, 0.7f})) << "each sound back at its own volume";
}

TEST_F(Settings, WithSoundSavedOffOnePressRestoresEverySound) {
    Build(false, true);
    // The sources have been silent since the start, so the volumes restored here must match each
    // entry's own 0.4 and 0.7, with no earlier audible state to return to.
    panel->OnPressSoundButton();
    EXPECT_TRUE(data->sound);
    EXPECT_EQ(Saved("sound"), 1);
    EXPECT_EQ(soundImg->sprite(), soundOn_);
    EXPECT_EQ(Volumes(), (std::vector<float>{0.4f, 0.7f}));
}

TEST_F(Settings, VibrationToggledTwiceLeavesEverythingAsItWasAndSavesEachTime) {
    // Starts with vibration off and sound on, so the toggle is tried from the opposite side and a
    // mix-up of the two settings would show.
    Build(true, false);
    EXPECT_EQ(vibrationImg->sprite(), vibrationOff_);
    panel->OnPressVibrationButton();
    EXPECT_TRUE(data->vibration);
    EXPECT_EQ(Saved("vibration"), 1);
    EXPECT_EQ(vibrationImg->sprite(), vibrationOn_);
    panel->OnPressVibrationButton();
    EXPECT_FALSE(data->vibration);
    EXPECT_EQ(Saved("vibration"), 0);
    EXPECT_EQ(vibrationImg->sprite(), vibrationOff_);
    EXPECT_EQ(Volumes(), (std::vector<float>{0.4f, 0.7f})) << "the vibration toggle leaves the sounds alone";
}

} // namespace
