/*
 * Feeds scripted touches into a test world and checks which elements receive them, in what order,
 * and what a raycast returns. A test gives downs, moves and ups to world.Pointer() and runs a
 * step; PointerRecorder handlers, panel methods and some button listeners then write lines through
 * Note into the shared journal, and the test compares the list with the expected one. The journal
 * points at the fixture's calls vector only between SetUp and TearDown. The static registrations
 * run before the tests, which the bindings by method name depend on.
 */
#include "platform/ui/EventSystem.h"

#include "UiFixture.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/Image.h"
#include "platform/ui/MethodRegistry.h"
#include "platform/ui/NonDrawingGraphic.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace {

// Null except while a test of the fixture runs, so a Note outside that time is dropped instead of
// written to a vector that no longer exists.
std::vector<std::string>* journal = nullptr;

void Note(const std::string& line) {
    if (journal != nullptr) {
        journal->push_back(line);
    }
}

// Writes "<entity>.down", ".up" and ".click" into the journal.
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler {
public:
    void OnPointerDown(PointerEventData& e) override {
        // Keeps a handle on the event system's own record, not a copy, so position, delta and
        // pressed can still be read live after this handler has returned.
        record = Ref<PointerEventData>(&e);
        Note(name() + ".down");
    }
    void OnPointerUp(PointerEventData&) override { Note(name() + ".up"); }
    void OnPointerClick(PointerEventData&) override { Note(name() + ".click"); }

    // Empty until the first down. Up and click leave it alone, so it stays set after the finger
    // has lifted.
    Ref<PointerEventData> record;
};

// Samples the kept pointer record in every physics step, as the game's input does.
class StepSampler : public Component {
public:
    void OnPhysicsStep() override {
        // Nothing is sampled before a test has assigned the recorder and that recorder has seen
        // its first down.
        if (recorder != nullptr && recorder->record) {
            samples.push_back(recorder->record->position);
        }
    }
    // Not owned. The test points it at the recorder on the same entity, so both live equally long.
    PointerRecorder* recorder = nullptr;
    std::vector<Vector2> samples;
};

// A panel whose public methods scene data binds to buttons.
class StartPanel : public Component {
public:
    void OnPressStart() { Note("start pressed"); }
    // Virtual, unlike OnPressStart, so that a call bound through the base class can be seen to
    // land in an override.
    virtual void OnPressRestart() { Note("restart pressed"); }
};

// Writes a different line from its base for the same method, which tells the tests which of the
// two bodies ran.
class FancyStartPanel : public StartPanel {
public:
    void OnPressRestart() override { Note("fancy restart pressed"); }
};

static ComponentRegistration<StartPanel> startPanelRegistration("TestStartPanel");
static ComponentRegistration<FancyStartPanel> fancyRegistration("TestFancyStartPanel");
static MethodRegistration<&StartPanel::OnPressStart> pressStart("TestStartPanel", "OnPressStart");
// Registered under the base class name alone. A binding on FancyStartPanel has no entry of its own
// and must be found through its base.
static MethodRegistration<&StartPanel::OnPressRestart> pressRestart("TestStartPanel", "OnPressRestart");

class EventSystemTest : public ::testing::Test, public UiTest {
protected:
    void SetUp() override { journal = &calls; }
    // The calls vector is a member of this class and is destroyed before the UiTest base, so the
    // pointer has to go first: a Note during the base's teardown must find null.
    void TearDown() override { journal = nullptr; }

    // A drawn, touchable square with a recorder on it.
    Entity& Target(const std::string& name, Vector2 centre, Vector2 size = {200, 200},
                   Entity* parent = nullptr) {
        Entity& e = Box(name, centre, size, parent).entity();
        e.AddComponent<Image>();
        e.AddComponent<PointerRecorder>();
        return e;
    }

    // Down and up are given before one single step, so the whole tap is handled within one frame.
    // Both are at the same point, so an element that is hit should get down, up and click.
    void Tap(Vector2 p) {
        world.Pointer().Down(p.x, p.y);
        world.Pointer().Up(p.x, p.y);
        world.Step();
    }

    EventSystem& events() { return world.System<EventSystem>(); }

    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(EventSystemTest, TopmostRaycastTargetTakesThePress) {
    Target("back", {500, 500});
    Entity& front = Target("front", {550, 550});
    Target("child", {0, 0}, {50, 50}, &front); // at front's lower-left corner, drawn over it

    // The squares span 400 to 600 for back, 450 to 650 for front and 425 to 475 for child, on both
    // axes. So 520 lies in back and front, 600 reaches front, 420 lies in back alone, and 452 lies
    // in all three, where child is on top.
    Tap({520, 520});
    Tap({600, 600});
    Tap({420, 420});
    Tap({452, 452});
    EXPECT_EQ(calls, (Calls{"front.down", "front.up", "front.click", "front.down", "front.up", "front.click",
                            "back.down", "back.up", "back.click", "child.down", "child.up", "child.click"}));
}

TEST_F(EventSystemTest, WhatIsNotATargetLetsTheTouchThrough) {
    Target("back", {500, 500});
    // Each of the three elements from here on covers back completely and comes later in the tree,
    // so it would take the press if it still counted. Each drops out for a different reason:
    // raycast flag off, entity inactive, scale zero.
    Entity& decor = Target("decor", {500, 500});
    decor.GetComponent<Image>()->SetRaycastTarget(false);
    Entity& hidden = Target("hidden", {500, 500});
    hidden.SetActive(false);
    Entity& folded = Target("folded", {500, 500});
    // The entity stays active and its image stays a raycast target; only its area has shrunk to
    // nothing.
    folded.transform().SetLocalScale(Vector3::zero);

    Tap({500, 500});
    EXPECT_EQ(calls, (Calls{"back.down", "back.up", "back.click"}));
}

TEST_F(EventSystemTest, CanvasGroupBlockFlagDecidesNotItsAlpha) {
    Target("back", {500, 500});
    Entity& panel = Box("panel", {500, 500}, {400, 400}).entity();
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    // Positions count from the parent's lower-left corner. The panel's corner is at 500 - 200 =
    // 300, so this button's centre is at 300 + 200 = 500, exactly over back.
    Target("panelButton", {200, 200}, {200, 200}, &panel);

    group.SetAlpha(0.0f);
    Tap({500, 500});
    EXPECT_EQ(calls, (Calls{"panelButton.down", "panelButton.up", "panelButton.click"}))
        << "a faded-out panel still catches the touch";

    calls.clear();
    group.SetBlocksRaycasts(false);
    Tap({500, 500});
    EXPECT_EQ(calls, (Calls{"back.down", "back.up", "back.click"}))
        << "a group that does not block lets it through";

    calls.clear();
    panel.AddComponent<Image>(); // the group's own element is excluded too
    Tap({500, 500});
    EXPECT_EQ(calls, (Calls{"back.down", "back.up", "back.click"}));
}

TEST_F(EventSystemTest, TheNearestAncestorHandlerTakesEventsFromALabel) {
    Entity& button = Target("button", {500, 500});
    // The label covers 410 to 590 by 460 to 540, inside the button's 400 to 600 square, so the tap
    // at the centre meets the text first. The label has no recorder; the events must climb to the
    // parent's.
    Entity& label = Box("label", {100, 100}, {180, 80}, &button).entity();
    label.AddComponent<Text>();

    Tap({500, 500});
    EXPECT_EQ(calls, (Calls{"button.down", "button.up", "button.click"}));
}

TEST_F(EventSystemTest, UpGoesToThePressedElementAndAClickNeedsTheUpOverIt) {
    Target("a", {300, 300});
    Target("b", {700, 700});

    world.Pointer().Down(300, 300);
    // This step delivers the down on its own, so the press and the release fall into different
    // frames and the pressed element has to be remembered between them.
    world.Step();
    world.Pointer().Move(700, 700);
    world.Pointer().Up(700, 700);
    world.Step();
    EXPECT_EQ(calls, (Calls{"a.down", "a.up"})) << "released over b: a gets the up, nobody the click";

    calls.clear();
    world.Pointer().Down(300, 300);
    // This point is far outside a, which spans 200 to 400. The up at (310, 290) is inside again,
    // and only the place of the up decides about the click, not the path to it.
    world.Pointer().Move(1000, 1800);
    world.Pointer().Move(310, 290);
    world.Pointer().Up(310, 290);
    world.Step();
    EXPECT_EQ(calls, (Calls{"a.down", "a.up", "a.click"})) << "dragged away and back: still a click";

    calls.clear();
    // No element covers (50, 50), so nothing is pressed, and the up over a has nobody to go to.
    world.Pointer().Down(50, 50);
    world.Pointer().Up(300, 300);
    world.Step();
    EXPECT_TRUE(calls.empty()) << "a press on nothing gives nothing, wherever it ends";
}

TEST_F(EventSystemTest, PointerRecordFollowsTheFingerWhileDown) {
    Entity& area = Target("input", {540, 960}, {1080, 1920});
    // The image is switched off and a graphic that draws nothing takes over as the raycast target,
    // so an invisible area of the full 1080 by 1920 still catches the finger.
    area.GetComponent<Image>()->SetEnabled(false);
    area.AddComponent<NonDrawingGraphic>();
    StepSampler& sampler = area.AddComponent<StepSampler>();
    sampler.recorder = area.GetComponent<PointerRecorder>();

    world.Pointer().Down(100, 200);
    world.Step();
    ASSERT_TRUE(sampler.recorder->record);
    // A reference to the kept record, so the checks below read its present state after each step
    // and not a snapshot from the press.
    PointerEventData& record = *sampler.recorder->record;
    EXPECT_TRUE(record.pressed);
    EXPECT_EQ(record.pressPosition, Vector2(100, 200));
    EXPECT_EQ(record.pointerPress.Get(), &area);

    // Drops what was sampled during the press frame, so that front() below is the first physics
    // step after the move.
    sampler.samples.clear();
    world.Pointer().Move(150, 260);
    // Long enough for at least one physics step to run; the assertion after it guards the call to
    // front().
    world.StepSeconds(0.1f);
    ASSERT_FALSE(sampler.samples.empty());
    EXPECT_EQ(sampler.samples.front(), Vector2(150, 260))
        << "the physics steps of the same frame see the move";
    EXPECT_EQ(record.position, Vector2(150, 260));
    // The difference from the previous position: 150 - 100 = 50 and 260 - 200 = 60.
    EXPECT_EQ(record.delta, Vector2(50, 60));

    world.Pointer().Up(150, 260);
    world.Step();
    EXPECT_FALSE(record.pressed);
    EXPECT_EQ(&record, &events().pointer()) << "one record for the whole run";
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhileInteractable) {
    Entity& e = Box("start", {500, 500}, {200, 100}).entity();
    e.AddComponent<Image>();
    Button& button = e.AddComponent<Button>();
    int clicks = 0;
    // The counter runs on over all four taps, so a refused tap shows as a number that did not
    // change: 1, 1, 1, 2.
    button.onClick.AddListener([&] { ++clicks; });

    Tap({500, 500});
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(false);
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(true);
    // The button's own flag is back on and the group sits on the canvas above it, so a refusal now
    // can only come from the group.
    CanvasGroup& group = canvasEntity->AddComponent<CanvasGroup>();
    group.SetInteractable(false);
    Tap({500, 500});
    EXPECT_EQ(clicks, 1) << "a group above that forbids interaction";

    group.SetInteractable(true);
    Tap({500, 500});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, ButtonsCallMethodsBoundByName) {
    Entity& panelEntity = world.CreateEntity("MainPanel", canvasEntity);
    StartPanel& panel = panelEntity.AddComponent<StartPanel>();
    FancyStartPanel& fancy = world.CreateEntity("FancyPanel", canvasEntity).AddComponent<FancyStartPanel>();

    Entity& e = Box("start", {500, 500}, {200, 100}).entity();
    e.AddComponent<Image>();
    Button& button = e.AddComponent<Button>();
    // Added before the two persistent listeners, yet expected last: the order between the two
    // kinds does not depend on which was added first.
    button.onClick.AddListener([] { Note("code listener"); });
    EXPECT_TRUE(button.AddPersistentListener(panel, "OnPressStart"));
    EXPECT_TRUE(button.AddPersistentListener(fancy, "OnPressRestart")) << "registered on the base class";

    Tap({500, 500});
    EXPECT_EQ(calls, (Calls{"start pressed", "fancy restart pressed", "code listener"}))
        << "bound listeners first, in order, through the virtual slot";

    // Starts capturing only now, so the names found below come from the failed binding.
    LogCapture log;
    EXPECT_FALSE(button.AddPersistentListener(panel, "OnPressStrat"));
    EXPECT_TRUE(log.Contains("OnPressStrat")) << "the misspelt method is named";
    EXPECT_TRUE(log.Contains("OnPressStart")) << "and the bindable ones are listed";

    std::string error;
    Callback bound;
    // OnPressStart is registered, but for StartPanel. The lookup goes by the class of the object
    // given, an Image here, so it fails and leaves the callback empty.
    EXPECT_FALSE(MethodRegistry::Bind(*e.GetComponent<Image>(), "OnPressStart", bound, error))
        << "a method of another class";
    EXPECT_FALSE(bound);

    // A destroyed target is silently skipped, like any callback whose object is gone.
    calls.clear();
    // Only the destroyed panel's line may vanish. The fancy panel is a separate entity, so its
    // call and the code listener keep their order.
    world.Destroy(panelEntity);
    Tap({500, 500});
    EXPECT_EQ(calls, (Calls{"fancy restart pressed", "code listener"}));
}

TEST_F(EventSystemTest, EventsOfOneFrameArriveInOrderAfterThePhysicsSteps) {
    Target("a", {300, 300});
    world.Pointer().Down(300, 300);
    world.Pointer().Up(300, 300);
    // A second press in the same frame with no up. The first press completes into a click, while
    // the second gives just a down and leaves the pointer pressed after the step.
    world.Pointer().Down(300, 300);
    world.Step();
    EXPECT_EQ(calls, (Calls{"a.down", "a.up", "a.click", "a.down"}));
    EXPECT_TRUE(events().pointer().pressed);
}

TEST_F(EventSystemTest, RaycastOnlySeesGraphicsUnderACanvas) {
    // Created without a parent, so no canvas stands above it, however large its rectangle is.
    Entity& loose = world.CreateEntity("loose");
    loose.AddComponent<RectTransform>().SetSizeDelta({5000, 5000});
    loose.AddComponent<Image>();
    Entity& target = Target("target", {100, 100});
    EXPECT_EQ(events().Raycast(world, {100, 100}), target.GetComponent<Image>());
    // Target spans 0 to 200, so this point is outside it, and null shows that the loose image was
    // not considered.
    EXPECT_EQ(events().Raycast(world, {900, 900}), nullptr);
}

TEST_F(EventSystemTest, CanvasesStackInTreeOrderWhereverTheyHang) {
    // A second canvas two levels down a later root, and a third nested in the fixture's canvas:
    // the later one in tree order is on top, whatever order the canvases were made in.
    Entity& holder = world.CreateEntity("holder");
    Entity& shelf = world.CreateEntity("shelf", &holder);
    Entity& overlay = world.CreateEntity("overlay", &shelf);
    overlay.AddComponent<RectTransform>();
    overlay.AddComponent<Canvas>();
    Target("overlayButton", {500, 500}, {200, 200}, &overlay);
    // Zero size at the canvas's lower-left corner makes inner's origin the same as the canvas's,
    // so (500, 500) below it is the same point as for the others.
    Entity& inner = Box("inner", {0, 0}, {0, 0}).entity();
    inner.AddComponent<Canvas>();
    Target("innerButton", {500, 500}, {200, 200}, &inner);
    // Comes after inner under the same canvas, so it is drawn over innerButton even though that
    // one hangs below a canvas of its own.
    Entity& back = Target("back", {500, 500});

    EXPECT_EQ(events().Raycast(world, {500, 500})->name(), "overlayButton");
    // Makes holder the first root, which puts everything below it, overlay included, beneath the
    // fixture's canvas.
    holder.transform().SetSiblingIndex(0);
    EXPECT_EQ(events().Raycast(world, {500, 500})->name(), "back")
        << "the fixture's canvas now comes last; its nested canvas is walked as part of it";
    back.SetActive(false);
    EXPECT_EQ(events().Raycast(world, {500, 500})->name(), "innerButton");

    CanvasGroup& group = shelf.AddComponent<CanvasGroup>();
    // Puts the overlay back on top, so that it is the group, and not the order, that takes it out
    // of the next raycast.
    holder.transform().SetSiblingIndex(1);
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(events().Raycast(world, {500, 500})->name(), "innerButton")
        << "a group above a canvas that lets the pointer through hides all of it";
    group.SetBlocksRaycasts(true);
    overlay.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(events().Raycast(world, {500, 500})->name(), "innerButton")
        << "a switched-off canvas makes no targets";
    overlay.GetComponent<Canvas>()->SetEnabled(true);
    EXPECT_EQ(events().Raycast(world, {500, 500})->name(), "overlayButton");
    // Removes a canvas that has just been hit. The next raycast must fall to the canvas below and
    // not return a graphic of the destroyed one.
    world.Destroy(overlay);
    world.Step();
    EXPECT_EQ(events().Raycast(world, {500, 500})->name(), "innerButton");
}

} // namespace
