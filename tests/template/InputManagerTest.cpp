/*
 * Checks how pointer presses, moves and releases become input events: clicks with a ray into the
 * world, taps, slides, drag deltas, a joystick value and a cursor. One element covers the screen,
 * and listeners write what it raises into a journal and separate lists. Presses and releases are
 * handled with the frame, while drags are sampled once per physics step of 0.02 s, so the tests
 * pick frame times to control how many samples fall between two pointer changes. Expected numbers
 * assume 1080 by 1920 pixels unless a test resizes the screen.
 */
#include "template/InputManager.h"

#include "platform/UiFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/Camera.h"
#include "platform/ui/NonDrawingGraphic.h"
#include "template/CameraManager.h"
#include "template/IPickable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TamberTemplate::CameraManager;
using TamberTemplate::InputManager;

namespace {

// Counts picks, so a test can tell a press that reached the object from one that just raised the
// click event.
class Pickable : public Component, public IPickable {
public:
    void OnPick() override { ++picks; }
    int picks = 0;
};

// A full-screen input element, a camera at the origin looking along +Z, and every event of the
// input written into a journal.
struct InputScene : ::testing::Test, UiTest {
    InputManager* input = nullptr;
    RectTransform* cursor = nullptr;
    std::vector<std::string> journal;
    std::vector<Vector2> deltas;
    std::vector<Vector2> sticks;
    std::vector<RaycastHit> clicks;

    void SetUp() override {
        Entity& cam = world.CreateEntity("Camera");
        cam.AddComponent<Camera>();
        cam.AddComponent<CameraManager>();

        RectSpec full;
        // Anchors at opposite corners with no extra size stretch the element over the whole
        // screen.
        full.anchorMin = Vector2::zero;
        full.anchorMax = Vector2::one;
        full.sizeDelta = Vector2::zero;
        RectTransform& element = Element("Input", full);
        element.entity().AddComponent<NonDrawingGraphic>();
        RectSpec corner;
        // Anchored at the lower left corner, so the cursor's anchored position can be compared
        // with pointer pixels.
        corner.anchorMin = corner.anchorMax = Vector2::zero;
        corner.sizeDelta = {50.0f, 50.0f};
        cursor = &Element("Cursor", corner, &element.entity());
        input = &element.entity().AddComponent<InputManager>();
        input->selectedLayers = LayerMask::GetMask({"Default"});

        input->onDown.AddListener([this] { journal.push_back("down"); });
        input->onClickRaycast.AddListener([this](RaycastHit hit) {
            journal.push_back("click");
            clicks.push_back(hit);
        });
        // Deltas and stick values go to lists of their own, so the journal can be compared whole
        // whatever the number of physics steps. onDragRaycast gets no listener here, because one
        // test relies on it being unheard.
        input->onDragDelta.AddListener([this](Vector2 d) { deltas.push_back(d); });
        input->onJoystick.AddListener([this](Vector2 v) { sticks.push_back(v); });
        input->horizontalSlide.AddListener(
            [this](int s) { journal.push_back("horizontal " + std::to_string(s)); });
        input->verticalSlide.AddListener(
            [this](int s) { journal.push_back("vertical " + std::to_string(s)); });
        input->onUp.AddListener([this] { journal.push_back("up"); });
        input->onTap.AddListener([this] { journal.push_back("tap"); });
        // Runs a frame before any input, so the components have started by the first press.
        world.Step();
    }

    Vector2 DeltaSum() const {
        Vector2 sum;
        for (Vector2 d : deltas) {
            sum += d;
        }
        return sum;
    }
};

TEST_F(InputScene, AReleaseWithinFiftyPixelsOfThePressIsATap) {
    struct Case {
        float distance;
        bool tap;
    };
    // 49 and 50 lie on either side of the limit: a tap needs less than 50 pixels. The release
    // brings the new position itself, with no move before it.
    for (Case c : {Case{0.0f, true}, Case{49.0f, true}, Case{50.0f, false}, Case{100.0f, false}}) {
        journal.clear();
        world.Pointer().Down(500, 500);
        world.Step();
        world.Pointer().Up(500, 500 + c.distance);
        world.Step();
        std::vector<std::string> expected{"down", "click", "up"};
        if (c.tap) {
            expected.push_back("tap");
        }
        // Exact equality also shows that 100 pixels upwards raise no slide, which takes more than
        // a tenth of the height, here 192.
        EXPECT_EQ(journal, expected) << c.distance << " pixels";
    }
}

TEST_F(InputScene, APressAndReleaseBetweenTwoPhysicsStepsRaiseNoDragDelta) {
    world.Step(0.005f);
    world.Pointer().Down(500, 500);
    // The frames with the press and the release add 0.01 s together, half a physics step, so no
    // step falls while the finger is down. Other frame times could put one there and raise a
    // delta.
    world.Step(0.005f);
    world.Pointer().Up(500, 500);
    world.Step(0.005f);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "click", "up", "tap"}));
    EXPECT_TRUE(deltas.empty());
}

TEST_F(InputScene, DragDeltasSumToTheFingersTravelWhateverTheFrameRate) {
    // At 1/144 s some frames have no physics step, at 0.1 s a frame has five; neither may lose
    // travel or count it twice.
    for (float dt : {1.0f / 60.0f, 1.0f / 144.0f, 1.0f / 20.0f, 0.1f}) {
        deltas.clear();
        world.Pointer().Down(100, 400);
        world.Step(dt);
        for (int i = 1; i <= 12; ++i) {
            world.Pointer().Move(100 + 20.0f * i, 400 - 10.0f * i);
            world.Step(dt);
        }
        // Hold still a little so the last move is sampled at 144 frames per second too.
        world.Step(0.02f);
        world.Pointer().Up(340, 280);
        world.Step(dt);
        const Vector2 sum = DeltaSum();
        // Twelve moves of 20 pixels right and 10 down make 240 and -120, each divided by the
        // screen's size along that axis.
        EXPECT_NEAR(sum.x, 240.0f / 1080.0f, 1e-5f) << "frame time " << dt;
        EXPECT_NEAR(sum.y, -120.0f / 1920.0f, 1e-5f) << "frame time " << dt;
    }
}

TEST_F(InputScene, ASecondPhysicsStepInOneFrameReportsNoMovement) {
    world.Pointer().Down(100, 400);
    world.Step();
    // Drops what the press frame may have raised, so the list holds just the samples of the long
    // frame.
    deltas.clear();
    // A 0.1 s frame runs five steps; the finger moved once, at the start of the frame.
    world.Pointer().Move(200, 400);
    world.Step(0.1f);
    ASSERT_EQ(deltas.size(), 5u);
    EXPECT_NEAR(deltas[0].x, 100.0f / 1080.0f, 1e-6f);
    // A delta is the travel since the previous sample, so the later steps of the frame find no
    // difference.
    for (size_t i = 1; i < deltas.size(); ++i) {
        EXPECT_EQ(deltas[i], Vector2::zero) << "step " << i;
    }
}

TEST_F(InputScene, TheJoystickReachesLengthOneAHundredPixelsFromThePress) {
    struct Case {
        float dx;
        Vector2 stick;
    };
    // The stick is the travel from the press divided by 100 pixels and cut to length 1: 30 pixels
    // give 0.3, while 300 give 1 and not 3.
    for (Case c : {Case{300.0f, {1.0f, 0.0f}}, Case{30.0f, {0.3f, 0.0f}}, Case{-100.0f, {-1.0f, 0.0f}}}) {
        sticks.clear();
        world.Pointer().Down(500, 500);
        world.Step();
        world.Pointer().Move(500 + c.dx, 500);
        world.StepSeconds(0.05f);
        world.Pointer().Up(500 + c.dx, 500);
        world.Step();
        ASSERT_FALSE(sticks.empty());
        // Read after the release: the last value is still that of the held finger, so letting go
        // must not add a centred one.
        EXPECT_NEAR(sticks.back().x, c.stick.x, 1e-6f) << c.dx;
        EXPECT_NEAR(sticks.back().y, c.stick.y, 1e-6f) << c.dx;
    }
}

TEST_F(InputScene, OneSlidePerPressSidewaysFirst) {
    // On this square screen the limits are 200 pixels sideways and 100 up or down.
    world.SetScreenSize({1000.0f, 1000.0f});
    struct Case {
        std::vector<Vector2> path;
        std::vector<std::string> slides;
    };
    const Case cases[] = {
        // 201 pixels left is past 0.2 of the width; nothing more for the rest of the press.
        {{{299, 500}, {100, 500}, {900, 900}, {500, 0}}, {"horizontal -1"}},
        {{{301, 500}}, {}},
        // 150 pixels down is past 0.1 of the height.
        {{{450, 350}}, {"vertical -1"}},
        {{{500, 620}}, {"vertical 1"}},
        // Both thresholds passed in the same step: sideways wins.
        {{{750, 250}}, {"horizontal 1"}},
    };
    // The first path goes on to points that would pass the limits again, so its single entry shows
    // that the press has used up its slide. The second path stops at 199 pixels and gives none.
    for (const Case& c : cases) {
        world.Pointer().Down(500, 500);
        world.Step();
        journal.clear();
        for (Vector2 p : c.path) {
            world.Pointer().Move(p.x, p.y);
            world.StepSeconds(0.05f);
        }
        std::vector<std::string> slides;
        for (const std::string& line : journal) {
            // rfind from position 0 matches a prefix, so this keeps the slides and leaves out the
            // other events.
            if (line.rfind("horizontal", 0) == 0 || line.rfind("vertical", 0) == 0) {
                slides.push_back(line);
            }
        }
        EXPECT_EQ(slides, c.slides) << "first move to " << c.path[0].x << ", " << c.path[0].y;
        world.Pointer().Up(500, 500);
        world.Step();
    }
}

TEST_F(InputScene, ANewPressRestartsTheSlide) {
    world.Pointer().Down(500, 500);
    world.Step();
    // 400 pixels to the left are past the limit of 216, a fifth of the width of 1080.
    world.Pointer().Move(100, 500);
    world.StepSeconds(0.05f);
    // A second finger lands: the record, the press point and the slide start over.
    world.Pointer().Down(100, 500);
    world.Step();
    // There was no release in between, so the second press alone has to free the slide already
    // used.
    world.Pointer().Move(900, 500);
    world.StepSeconds(0.05f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "horizontal -1"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "horizontal 1"), 1);
}

TEST_F(InputScene, PressesRaiseTheHitUnderTheFingerAndHandItToAPickable) {
    Entity& box = world.CreateEntity("Box");
    box.transform().SetPosition({0, 0, 10});
    box.AddComponent<BoxCollider>().SetSize({4, 4, 1});
    Pickable& pickable = box.AddComponent<Pickable>();
    world.Step();

    // Straight ahead of the camera, at the centre of the screen.
    world.Pointer().Down(540, 960);
    // Press and release arrive in the same frame, and both must still be handled.
    world.Pointer().Up(540, 960);
    world.Step();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].entity.Get(), &box);
    EXPECT_EQ(pickable.picks, 1);

    // In a corner the ray passes the box: the event still comes, with an empty record.
    world.Pointer().Down(10, 10);
    world.Pointer().Up(10, 10);
    world.Step();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_FALSE(clicks[1]);
    // A miss empties the stored hit too, so the box from the earlier press does not linger there.
    EXPECT_EQ(input->hit.collider.Get(), nullptr);

    // Switches off just the OnPick call; the ray is still cast and the click event still carries
    // the box.
    input->enablePick = false;
    world.Pointer().Down(540, 960);
    world.Pointer().Up(540, 960);
    world.Step();
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[2].entity.Get(), &box);
    EXPECT_EQ(pickable.picks, 1) << "picking is off";

    // Layers left out of the mask are not hit.
    input->RemoveLayer({"Default"});
    world.Pointer().Down(540, 960);
    world.Pointer().Up(540, 960);
    world.Step();
    EXPECT_FALSE(clicks.back());
    input->AddLayer({"Default"});
    // Adding the layer back gives exactly the mask of the set-up, with no other bit changed.
    EXPECT_EQ(input->selectedLayers.value, LayerMask::GetMask({"Default"}));
}

TEST_F(InputScene, ADragCastsARayEveryStepForThoseWhoListen) {
    Entity& box = world.CreateEntity("Box");
    box.transform().SetPosition({0, 0, 10});
    box.AddComponent<BoxCollider>().SetSize({4, 4, 1});
    world.Step();
    world.Pointer().Down(540, 960);
    world.Step();
    // The finger leaves the box, yet with no listener for drag rays the stored hit stays that of
    // the press.
    world.Pointer().Move(10, 10);
    world.StepSeconds(0.1f);
    EXPECT_EQ(input->hit.entity.Get(), &box) << "unheard, the press's ray stands";

    std::vector<RaycastHit> drags;
    input->onDragRaycast.AddListener([&](RaycastHit hit) { drags.push_back(hit); });
    // The finger rests in the corner all this time: rays come with the physics steps and do not
    // wait for a movement.
    world.StepSeconds(0.1f);
    ASSERT_EQ(drags.size(), 5u) << "one ray a physics step";
    EXPECT_FALSE(drags.back()) << "the corner's ray passes the box";
    EXPECT_EQ(input->hit.collider.Get(), nullptr);
    world.Pointer().Move(540, 960);
    world.StepSeconds(0.02f);
    EXPECT_EQ(drags.back().entity.Get(), &box);
}

TEST_F(InputScene, TheCursorPopsUpUnderTheFingerFollowsItAndShrinksOnRelease) {
    EXPECT_EQ(cursor->transform().localScale(), Vector3::zero) << "hidden before the first frame";
    input->useCursor = true;
    // Shifts the cursor away from the finger: a press at y = 960 puts it at 1068.
    input->rayOffset = {0.0f, 108.0f};
    world.Pointer().Down(540, 960);
    world.Step();
    // Without a UI hub the canvas is the screen: the cursor sits over the point the ray takes.
    EXPECT_NEAR(cursor->anchoredPosition().x, 540.0f, 1e-3f);
    EXPECT_NEAR(cursor->anchoredPosition().y, 1068.0f, 1e-3f);
    // 0.35 s is long enough for the cursor to finish growing, and further down to finish
    // shrinking.
    world.StepSeconds(0.35f);
    EXPECT_NEAR(cursor->transform().localScale().x, 1.0f, 1e-5f);

    world.Pointer().Move(100, 200);
    world.StepSeconds(0.05f);
    EXPECT_NEAR(cursor->anchoredPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(cursor->anchoredPosition().y, 308.0f, 1e-3f);

    world.Pointer().Up(100, 200);
    world.StepSeconds(0.35f);
    EXPECT_NEAR(cursor->transform().localScale().x, 0.0f, 1e-5f);

    // Where nothing draws the world the cursor stays where the press put it, and the drag's
    // events come as before.
    world.SetDrawn(false);
    world.Pointer().Down(540, 960);
    world.Step();
    world.Pointer().Move(100, 200);
    // Cleared before a step takes in the move, so the deltas checked below come from the drag
    // while nothing is drawn.
    deltas.clear();
    world.StepSeconds(0.05f);
    EXPECT_NEAR(cursor->anchoredPosition().x, 540.0f, 1e-3f);
    EXPECT_NEAR(cursor->anchoredPosition().y, 1068.0f, 1e-3f);
    ASSERT_FALSE(deltas.empty());
    world.SetDrawn(true);
    // The finger has not moved again, so the cursor must catch up with its present place without
    // waiting for a new movement.
    world.StepSeconds(0.02f);
    EXPECT_NEAR(cursor->anchoredPosition().x, 100.0f, 1e-3f) << "drawn again, it follows the finger";
}

} // namespace
