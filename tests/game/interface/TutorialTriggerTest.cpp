/*
 * Checks the two tutorials, the sample and the steering hint, on one shared panel with a hand and
 * a text. The fixture builds the hub, the panel and the pointer input without loading a scene. A
 * test then adds a sample or an enabler, raises presses, releases and trigger contacts by hand,
 * and steps the world. What it reads back is the panel's alpha and text, the saved count, the time
 * scale and the number of listeners left on the input.
 */
#include "../AllocationCounter.h"
#include "InterfaceFixture.h"
#include "game/TutorialEnabler.h"
#include "platform/physics/BoxCollider.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "template/InputManager.h"
#include "template/TutorialPanel.h"
#include "template/TutorialSample.h"
#include "template/UIManager.h"

#include <gtest/gtest.h>

using TamberTemplate::InputManager;
using TamberTemplate::TutorialSample;
using TamberTemplate::UIManager;

namespace {

// The pointer input's press and release events are all the tutorials listen to; the tests raise
// them directly.
void AddInput(World& world) {
    world.CreateEntity("Input").AddComponent<InputManager>();
    // A failed ASSERT returns from this helper only, so the fixture's constructor would still go
    // on to its Step.
    ASSERT_TRUE(InputManager::instance);
}

// A tutorial panel (transparent, active) on a hub that has stored the canvas size.
class Tutorials : public InterfaceTest {
protected:
    Tutorials() {
        Entity& hubEntity = world->CreateEntity("Hub");
        // The entity is off before the component is added; the canvas size and the instance are
        // then filled in by hand.
        hubEntity.SetActive(false);
        hub = &hubEntity.AddComponent<UIManager>();
        hub->canvasSize = {1080.0f, 1920.0f};
        UIManager::instance = hub;

        panel = &AddPanel<TutorialPanel>("TutorialPanel");
        group = panel->group();
        // Fades start from here, so an alpha of 0 later means the panel was not shown or has faded
        // out again.
        group->SetAlpha(0.0f);
        hand = &Element("Hand", RectSpec{}, &panel->entity()).entity().AddComponent<Image>();
        RectSpec textSpec;
        textSpec.sizeDelta = {900.0f, 120.0f};
        text = &Element("Instruction", textSpec, &panel->entity()).entity().AddComponent<Text>();
        panel->hand = hand;
        panel->instruction = text;
        hub->tutorialPanel = panel;
        AddInput(*world);
        Step();
    }

    TutorialSample* AddSample() { return &world->CreateEntity("Sample").AddComponent<TutorialSample>(); }
    void Press() { InputManager::instance->onDown.Invoke(); }
    void Release() { InputManager::instance->onUp.Invoke(); }
    void Enter(TutorialEnabler& enabler) {
        // Each call makes a new craft and hands its collider straight to the enabler, so neither
        // physics nor layers take part.
        BoxCollider& body = world->CreateEntity("Craft").AddComponent<BoxCollider>();
        enabler.OnTriggerContact(body);
    }
    TutorialEnabler& AddEnabler() { return world->CreateEntity("Hint").AddComponent<TutorialEnabler>(); }

    UIManager* hub = nullptr;
    TutorialPanel* panel = nullptr;
    CanvasGroup* group = nullptr;
    Image* hand = nullptr;
    Text* text = nullptr;
};

TEST_F(Tutorials, AUsedUpSampleRemovesItselfAtCreationButStillResetsTheHandAndText) {
    // A stored count of 1 marks the sample as used up, and has to be there before the sample is
    // created.
    world->store().SetInt("tutorial-sample", 1);
    hand->transform().SetLocalScale(Vector3::one * 2.0f);
    hand->SetColor(Color::red);
    text->transform().SetLocalScale(Vector3::one * 3.0f);
    text->SetColor(Color::blue);
    text->SetText("scene text");

    Entity& owner = AddSample()->entity();
    EXPECT_EQ(owner.GetComponent<TutorialSample>(), nullptr);
    EXPECT_EQ(hand->transform().localScale(), Vector3::one);
    EXPECT_EQ(hand->color(), Color::white);
    EXPECT_EQ(text->transform().localScale(), Vector3::one);
    EXPECT_EQ(text->color(), Color::white);
    Advance(1.0f);
    EXPECT_EQ(group->alpha(), 0.0f) << "never shown";
    EXPECT_EQ(text->text(), "scene text");
}

TEST_F(Tutorials, TheSampleShowsUntilAPressIsHeldThenCountsItselfAtOnce) {
    TutorialSample* sample = AddSample();
    Entity& owner = sample->entity();
    Step();
    EXPECT_EQ(text->text(), "TAP & HOLD TO CONTROL");
    EXPECT_EQ(text->rectTransform()->anchoredPosition(), Vector2(0.0f, -250.0f));
    EXPECT_EQ(hand->rectTransform()->anchoredPosition(), Vector2(0.0f, -500.0f));
    EXPECT_NEAR(hand->transform().eulerAngles().z, 30.0f, 1e-3f);
    Advance(0.5f);
    EXPECT_EQ(group->alpha(), 1.0f);

    // A press of 0.25 s is too short. The second that follows shows that the hold does not go on
    // counting after the release.
    Press();
    Advance(0.25f);
    Release();
    Advance(1.0f);
    EXPECT_NE(owner.GetComponent<TutorialSample>(), nullptr) << "a tap is not the hold the text asks for";
    EXPECT_EQ(Saved("tutorial-sample"), -1);

    // The new press counts from zero. Were the tap's 0.25 s carried over, 0.25 + 0.4375 = 0.6875 s
    // would already have completed the sample; instead it takes the last 0.0625 s, which makes 0.5
    // s.
    Press();
    Advance(0.4375f);
    EXPECT_EQ(Saved("tutorial-sample"), -1);
    Advance(0.0625f);
    EXPECT_EQ(Saved("tutorial-sample"), 1) << "counted and saved the moment the hold completes it";
    Advance(0.5f);
    EXPECT_FALSE(panel->entity().activeSelf()) << "the panel faded out and was switched off";
    EXPECT_EQ(owner.GetComponent<TutorialSample>(), nullptr);
    // The component is gone by now, so a listener left behind would be called for an object that
    // no longer exists.
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 0);
    EXPECT_EQ(InputManager::instance->onUp.ListenerCount(), 0);
}

TEST_F(Tutorials, TheSteeringHintSlowsTheGameUntilTheFirstTouchEvenDuringItsFadeIn) {
    TutorialEnabler& enabler = AddEnabler();
    Step();
    Enter(enabler);
    EXPECT_EQ(text->text(), "SWERVE TO CONTROL");
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 1);
    Step();
    EXPECT_EQ(Time::timeScale(), 0.5f);
    // At half speed this is 0.125 s of game time, a quarter of the 0.5 s fade-in, so the touch
    // below comes in the middle of it.
    Advance(0.25f);
    ASSERT_LT(group->alpha(), 1.0f) << "still fading in";

    Press();
    Step();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 0);
    Advance(0.5f);
    EXPECT_EQ(group->alpha(), 0.0f);
}

TEST_F(Tutorials, TwoEntriesBeforeATouchAreBothEndedByIt) {
    TutorialEnabler& enabler = AddEnabler();
    Step();
    Enter(enabler);
    Enter(enabler);
    // Each entry adds its own listener, and the single press below has to remove both.
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 2);
    Advance(0.5f);
    Press();
    Step();
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 0);
    // Back to full speed, although the game was slowed by two entries.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Advance(0.5f);

    Enter(enabler);
    Step();
    EXPECT_EQ(Time::timeScale(), 0.5f) << "a later entry shows the hint again";
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 1);
}

TEST_F(Tutorials, TheHintAfterACompletedSampleInTheSameSceneStillShows) {
    AddSample();
    TutorialEnabler& enabler = AddEnabler();
    Step();
    // Held without a release for 0.5 s, which completes the sample; its fade-out then switches the
    // panel off, and the hint has to switch it on again.
    Press();
    Advance(0.5f);
    Release();
    Advance(0.5f);
    ASSERT_FALSE(panel->entity().activeSelf());

    Enter(enabler);
    EXPECT_TRUE(panel->entity().activeSelf());
    Advance(1.0f); // the fade-in takes 0.5 s of game time, at half speed
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(text->text(), "SWERVE TO CONTROL");
}

// The hint comes mid-level: with the room it made at the start (its text, its touch listener,
// the hand's circling routine) showing it and ending it with a touch allocate nothing.
TEST_F(Tutorials, TheSteeringHintShowsAndEndsWithoutAllocating) {
    TutorialEnabler& enabler = AddEnabler();
    // Made before the count starts, because creating an entity may allocate; for the same reason
    // the test does not use Enter.
    BoxCollider& craft = world->CreateEntity("Craft").AddComponent<BoxCollider>();
    Tweens::Reserve(8, 8); // the panel's fades, as a level's finish reserves them
    // Gives the enabler time to make its room before the count is taken.
    Advance(1.0f);

    const size_t before = allocationCount();
    enabler.OnTriggerContact(craft);
    Advance(0.5f);
    Press();
    Advance(0.5f);
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_EQ(text->text(), "SWERVE TO CONTROL");
    EXPECT_EQ(InputManager::instance->onDown.ListenerCount(), 0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

} // namespace
