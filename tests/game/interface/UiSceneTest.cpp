// The example scene played through its buttons: the start screen, the HUD, the end screen and
// the restarts, as a player meets them.

#include "InterfaceFixture.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "template/DataManager.h"
#include "template/EndPanel.h"
#include "template/GamePanel.h"
#include "template/InputManager.h"
#include "template/LevelManager.h"
#include "template/MainPanel.h"
#include "template/SoundManager.h"
#include "template/TutorialSample.h"
#include "template/UIManager.h"

#include <gtest/gtest.h>

using namespace TamberTemplate;

namespace {

// What a player can tell of a panel: whether it is switched on and how opaque it is. Alphas are
// compared exactly, so a finished fade has to end on 0 or 1 and not merely near it.
struct PanelState {
    bool active;
    float alpha;
    bool operator==(const PanelState&) const = default;
};

class ExampleScene : public UiSceneTest {
protected:
    PanelState State(const std::string& path) {
        // Works only for paths whose entity carries a CanvasGroup, since the component is used
        // without a check.
        Entity& e = Find(path);
        return {e.activeSelf(), e.GetComponent<CanvasGroup>()->alpha()};
    }
    std::string TextOf(const std::string& path) { return Get<Text>(path).text(); }
};

TEST_F(ExampleScene, StartScreenShowsTheLevelAndMoneyAndItsButtonStartsPlay) {
    {
        // The block closes this store before Open, so the scene starts from a file that is already
        // written and that nothing else holds.
        KeyValueStore seed(save.savePath());
        seed.SetInt("level", 3);
        seed.SetInt("money", 42);
        seed.Save();
    }
    Open();
    int starts = 0;
    // The manager exists only once the scene is open, so the listener cannot be added any earlier.
    LevelManager::instance->startEvent.AddListener([&] { ++starts; });
    world->Step(FRAME);

    EXPECT_EQ(TextOf("Canvas/MainPanel/LevelText"), "LEVEL 3");
    EXPECT_EQ(TextOf("Canvas/MainPanel/MoneyBox/MoneyText"), "42");
    EXPECT_EQ(State("Canvas/MainPanel"), (PanelState{true, 1.0f}));
    EXPECT_EQ(State("Canvas/GamePanel"), (PanelState{false, 0.0f}));
    EXPECT_EQ(State("Canvas/EndPanel"), (PanelState{false, 0.0f}));

    Tap("Canvas/MainPanel/StartButton");
    EXPECT_EQ(starts, 1);
    PanelState hud = State("Canvas/GamePanel");
    PanelState start = State("Canvas/MainPanel");
    EXPECT_TRUE(hud.active && start.active) << "both are on while the HUD fades in and the start screen out";
    EXPECT_GT(hud.alpha, 0.0f);
    EXPECT_LT(start.alpha, 1.0f);
    // For example, a HUD at 0.1 goes with a start screen at 0.9. A different ease or length on
    // either side would break the sum between the two ends.
    EXPECT_NEAR(hud.alpha + start.alpha, 1.0f, 1e-5f) << "the same ease over the same 0.5 s";

    Advance(0.5f);
    EXPECT_EQ(State("Canvas/GamePanel"), (PanelState{true, 1.0f}));
    EXPECT_EQ(State("Canvas/MainPanel"), (PanelState{false, 0.0f}));
    EXPECT_EQ(TextOf("Canvas/GamePanel/CoinPanel/Amount/MoneyText"), "42")
        << "the HUD counter shows the total";
}

TEST_F(ExampleScene, TheEndScreenShowsOnlyTheOutcomesVariantAndItsButtonReloadsTheScene) {
    // Both outcomes run through one test, each from a newly opened scene, so the variant shown in
    // the first round cannot leak into the second.
    for (bool success : {true, false}) {
        Open();
        world->Step(FRAME);
        Tap("Canvas/MainPanel/StartButton");
        Advance(0.5f);
        const std::string shown = success ? "Canvas/EndPanel/Success" : "Canvas/EndPanel/Fail";
        const std::string other = success ? "Canvas/EndPanel/Fail" : "Canvas/EndPanel/Success";
        RectTransform& title = Get<RectTransform>(shown + "/Title");
        // A copy of the resting place, taken before the outcome moves the title. The reference
        // above belongs to this scene and must not be used after the button reloads it.
        const Vector2 rest = title.anchoredPosition();

        if (success) {
            LevelManager::instance->Success();
        } else {
            LevelManager::instance->Fail();
        }
        // Checked without a step in between: the variant is chosen, and the title and button are
        // set to their starting poses, within the call itself.
        EXPECT_TRUE(Find(shown).activeSelf());
        EXPECT_FALSE(Find(other).activeSelf());
        EXPECT_EQ(title.anchoredPosition(), rest + Vector2(0.0f, 1000.0f))
            << "the title starts 1000 units up";
        EXPECT_EQ(Find(shown + "/ContinueButton").transform().localScale(), Vector3::zero);
        // Half of the 0.5 s slide, so the title has to be strictly between its start and its rest.
        Advance(0.25f);
        EXPECT_GT(title.anchoredPosition().y, rest.y);
        EXPECT_LT(title.anchoredPosition().y, rest.y + 1000.0f);
        Advance(0.25f);
        EXPECT_EQ(title.anchoredPosition(), rest);
        EXPECT_EQ(Find(shown + "/ContinueButton").transform().localScale(), Vector3::one);
        EXPECT_EQ(State("Canvas/EndPanel"), (PanelState{true, 1.0f}));
        EXPECT_EQ(State("Canvas/GamePanel"), (PanelState{false, 0.0f}));

        // Kept only to compare addresses. The hub it points to belongs to the scene that the tap
        // replaces, so it must not be dereferenced afterwards.
        const UIManager* before = UIManager::instance.Get();
        Tap(shown + "/ContinueButton");
        ASSERT_TRUE(UIManager::instance);
        EXPECT_NE(UIManager::instance.Get(), before) << "the scene was loaded anew";
        world->Step(FRAME);
        EXPECT_EQ(State("Canvas/MainPanel"), (PanelState{true, 1.0f}));
        EXPECT_EQ(State("Canvas/EndPanel"), (PanelState{false, 0.0f}));
    }
}

TEST_F(ExampleScene, TheHudsRestartButtonReloadsDuringPlayAndArrivedMoneyStaysSaved) {
    Open();
    world->Step(FRAME);
    Tap("Canvas/MainPanel/StartButton");
    Advance(0.5f);
    UIManager::instance->gamePanel->SpawnMoney(3);
    // Long enough for the three coins to land and be saved before the restart.
    Advance(2.0f);
    EXPECT_EQ(Saved("money"), 3);

    const UIManager* before = UIManager::instance.Get();
    Tap("Canvas/GamePanel/RestartButton");
    EXPECT_NE(UIManager::instance.Get(), before);
    world->Step(FRAME);
    // The total has to agree in three places after the reload: in memory, in the save file and on
    // the start screen.
    EXPECT_EQ(GameManager::instance->money, 3);
    EXPECT_EQ(Saved("money"), 3);
    EXPECT_EQ(TextOf("Canvas/MainPanel/MoneyBox/MoneyText"), "3");
}

// A restart during a payout: coins that have landed are paid, the ones still flying pay as the
// scene takes them, and nothing pays twice.
TEST_F(ExampleScene, ARestartDuringAPayoutPaysEveryCoinExactlyOnce) {
    // Four moments from just after the payout begins to late in it. The total must come to 5 at
    // each, however the coins divide into landed and flying.
    for (float restartAt : {0.125f, 1.0f, 1.5625f, 2.5f}) {
        {
            // Each round starts from zero. Without this the second round would begin with the 5
            // coins of the first and end at 10.
            KeyValueStore reset(save.savePath());
            reset.SetInt("money", 0);
            reset.Save();
        }
        Open();
        world->Step(FRAME);
        Tap("Canvas/MainPanel/StartButton");
        Advance(0.5f);
        UIManager::instance->gamePanel->SpawnMoney(5);
        Advance(restartAt);
        // Read before the tap, since the restart replaces the scene; it serves only to explain a
        // failure.
        const int landed = GameManager::instance->shownMoney;
        Tap("Canvas/GamePanel/RestartButton");
        // If 2 coins had landed, for instance, the reload itself would have to pay the other 3. No
        // step is run here, so the payment cannot wait for a later frame.
        EXPECT_EQ(GameManager::instance->money, 5)
            << "restart " << restartAt << " s into the payout, after " << landed << " landed";
        EXPECT_EQ(Saved("money"), 5);
        // Longer than the longest wait above, so a coin that outlived the reload would have time
        // to land and push the total past 5.
        Advance(3.0f);
        EXPECT_EQ(GameManager::instance->money, 5) << "nothing paid again after the restart";
        EXPECT_EQ(Saved("money"), 5);
    }
}

// Follows the sample tutorial through reloads and a new start, with real pointer input in place of
// raised events.
class SampleAcrossLoads : public ExampleScene {
protected:
    // Goes by the text and not by the alpha: it tells whether the sample has written its
    // instruction into the scene now loaded.
    bool Shown() { return Get<Text>("Canvas/TutorialPanel/Instruction").text() == "TAP & HOLD TO CONTROL"; }
    // The entity stays when the sample removes itself, so Find still succeeds and only the
    // component is missing.
    bool SampleAlive() { return Find("Tutorials").GetComponent<TutorialSample>() != nullptr; }
    // A finger on the play area (the input element), held for `seconds`.
    void Hold(float seconds) {
        world->Pointer().Down(540.0f, 1200.0f);
        Advance(seconds);
        world->Pointer().Up(540.0f, 1200.0f);
        // Lets the release be handled before the caller looks at the result or presses again.
        world->Step(FRAME);
    }
};

TEST_F(SampleAcrossLoads, ShownUntilAHeldPressCompletesItThenNeverAgain) {
    Open();
    world->Step(FRAME);
    EXPECT_TRUE(Shown());
    Advance(0.5f);
    EXPECT_EQ(State("Canvas/TutorialPanel"), (PanelState{true, 1.0f}));
    Hold(0.25f);
    EXPECT_TRUE(SampleAlive()) << "a tap is not the hold the text asks for";

    // Not completed before a reload: shown again, count unchanged.
    world->ReloadScene();
    world->Step(FRAME);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Saved("tutorial-sample"), -1);

    // One sixteenth of a second more than 0.5 s, which leaves room for the frame in which the
    // press arrives.
    Hold(0.5625f);
    EXPECT_EQ(Saved("tutorial-sample"), 1) << "counted and saved at once";
    Advance(0.5f);
    EXPECT_FALSE(SampleAlive());
    EXPECT_FALSE(Find("Canvas/TutorialPanel").activeSelf());

    world->ReloadScene();
    // Asked before any step, so the sample has to remove itself while the scene is being loaded.
    EXPECT_FALSE(SampleAlive()) << "used up: gone at creation";
    Advance(1.0f);
    EXPECT_FALSE(Shown());
    // The reloaded panel is on but transparent, as the scene has it, unlike the one above, which
    // was switched off after its fade-out.
    EXPECT_EQ(State("Canvas/TutorialPanel"), (PanelState{true, 0.0f}));

    // A fresh start of the game reads the count from the save file.
    Open();
    world->Step(FRAME);
    EXPECT_FALSE(SampleAlive());
    EXPECT_FALSE(Shown());
}

TEST_F(ExampleScene, TheHubStoresTheCanvasSizeAndOnlyTheFirstHubIsTheInstance) {
    Open();
    UIManager* hub = UIManager::instance.Get();
    ASSERT_NE(hub, nullptr);
    LogCapture quiet; // the second hub holds no panels, and says so
    // Created while the first hub is alive; a later hub must not take over the instance.
    UIManager& second = world->CreateEntity("Second hub").AddComponent<UIManager>();
    EXPECT_EQ(UIManager::instance.Get(), hub);
    EXPECT_NE(&second, hub);
    world->Step(FRAME);
    EXPECT_EQ(hub->canvasSize, Vector2(1080.0f, 1920.0f));
}

// The craft's collider flies into the hint's trigger on the course; the first touch on the play
// area ends the hint.
TEST_F(ExampleScene, TheSteeringHintShowsWhenTheCraftFliesInAndEndsOnTheFirstTouch) {
    Open();
    world->Step(FRAME);
    Tap("Canvas/MainPanel/StartButton");
    Entity& craft = world->CreateEntity("Craft");
    // Set before the collider is added, so the collider is on the player's layer from the start.
    craft.SetLayer(*world->content().ResolveLayer("Player"));
    // Still short of the trigger: at z = 25 the game runs at full speed, and at z = 30 the craft
    // is inside.
    craft.transform().SetPosition({0.0f, 0.0f, 25.0f});
    // Kinematic, so gravity does not move the craft and it stays where the test puts it.
    craft.AddComponent<Rigidbody>().isKinematic = true;
    craft.AddComponent<BoxCollider>();
    world->Step(FRAME);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    craft.transform().SetPosition({0.0f, 0.0f, 30.0f});
    // The first step lets physics find the overlap, the second lets the hint take effect.
    world->Step(FRAME);
    world->Step(FRAME);
    EXPECT_EQ(Get<Text>("Canvas/TutorialPanel/Instruction").text(), "SWERVE TO CONTROL");
    EXPECT_EQ(Time::timeScale(), 0.5f);
    const Vector3 before = Find("Canvas/TutorialPanel/Hand").transform().position();
    Advance(0.25f);
    EXPECT_NE(Find("Canvas/TutorialPanel/Hand").transform().position(), before) << "the hand circles";

    world->Pointer().Down(540.0f, 1200.0f);
    world->Step(FRAME);
    world->Step(FRAME);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Two listened while the hint was up. The touch is too short to complete the sample, so its
    // listener has to survive the removal of the hint's.
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 1) << "only the sample tutorial still listens";
    world->Pointer().Up(540.0f, 1200.0f);
    Advance(0.5f);
    EXPECT_EQ(Find("Canvas/TutorialPanel").GetComponent<CanvasGroup>()->alpha(), 0.0f);
}

// The drop-down through its buttons: the gear unfolds, the sound toggle silences and restores
// every sound at its own volume, each toggle saved at once.
TEST_F(ExampleScene, TheSettingsButtonsToggleAndSaveThroughTheScene) {
    Open();
    world->Step(FRAME);
    const std::string settings = "Canvas/MainPanel/Settings/";
    // Reads the sources and not the settings, in the order of the manager's list, so it shows what
    // would be heard.
    auto volumes = [] {
        std::vector<float> v;
        for (const Sound& sound : SoundManager::instance->sounds) {
            v.push_back(sound.source->volume());
        }
        return v;
    };
    // Looks the icon up anew on each call, because a toggle exchanges its sprite.
    auto soundIcon = [&] { return Get<Image>(settings + "SoundButton/Icon").sprite()->name(); };
    EXPECT_EQ(soundIcon(), "sprites/sound-on");
    // The two volumes differ, so restoring every sound to one common volume would be noticed
    // below.
    ASSERT_EQ(volumes(), (std::vector<float>{0.8f, 0.5f}));

    Tap(settings + "SettingsButton");
    // The buttons have scale zero while folded, so they need time to unfold before they can be
    // tapped.
    Advance(0.375f);
    Tap(settings + "SoundButton");
    EXPECT_FALSE(DataManager::instance->sound);
    EXPECT_EQ(Saved("sound"), 0);
    EXPECT_EQ(soundIcon(), "sprites/sound-off");
    EXPECT_EQ(volumes(), (std::vector<float>{0.0f, 0.0f}));

    Tap(settings + "SoundButton");
    EXPECT_EQ(Saved("sound"), 1);
    EXPECT_EQ(soundIcon(), "sprites/sound-on");
    EXPECT_EQ(volumes(), (std::vector<float>{0.8f, 0.5f}));

    Tap(settings + "VibrationButton");
    EXPECT_EQ(Saved("vibration"), 0);
    EXPECT_EQ(Get<Image>(settings + "VibrationButton/Icon").sprite()->name(), "sprites/vibration-off");

    Tap(settings + "SettingsButton");
    Advance(0.375f);
    EXPECT_EQ(Find(settings + "SoundButton").transform().localScale(), Vector3::zero) << "folded away";
}

TEST_F(ExampleScene, TheExampleSceneAndTheCoinTemplatePassTheContentCheck) {
    Open(); // a world's content knows the physics' layer names
    std::vector<std::string> errors;
    EXPECT_TRUE(world->content().CheckAll(errors));
    // Each problem is reported as a failure of its own, so one run lists them all.
    for (const std::string& e : errors) {
        ADD_FAILURE() << e;
    }
}

} // namespace
