/*
 * Checks where UI rects end up on a 1080 x 1920 canvas: from anchors, pivot, size and parent
 * scale, after moves and resizes, across screen sizes, in hit tests, and when values come from
 * scene data. The tests build a small hierarchy through the fixture's Element and Box, change one
 * thing, then read positions, corners or sizes back and compare them with hand-computed numbers.
 * googletest makes a new fixture object for each test, so entities do not carry over between
 * tests, but table loops inside one test share a world. The scene-data tests go round the setters:
 * FieldWriter writes registered fields while the entity is inactive, and activation follows.
 */
#include "UiFixture.h"
#include "platform/Log.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

// Tolerance for positions and sizes. Scale factors are compared at 1e-6 instead, because an error
// of 1e-3 in a factor would move a point at 1920 by almost two units.
constexpr float EPS = 1e-3f;

// Uses EXPECT rather than ASSERT, so one failure still reports the other axes and lets the test go
// on. The label tells which table row or step failed.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.z, expected.z, EPS) << what;
}

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
}

struct LayoutCase {
    const char* name;
    // Left empty, the child hangs straight on the canvas.
    std::optional<RectSpec> parent;
    RectSpec child;
    Vector2 position;  // world position of the child's pivot
    Vector2 lowerLeft; // world corners of the child
    Vector2 upperRight;
};

class UiLayoutTest : public ::testing::Test, public UiTest {};

TEST_F(UiLayoutTest, RectsLayOutOnTheCanvasByAnchorPivotAndSize) {
    // Centre at (540 + 100, 960) = (640, 960), so it covers 440..840 by 760..1160. A child
    // anchored to its upper-left corner with offset (10, -10) therefore lands at (450, 1150).
    RectSpec centredParent{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {100, 0}, 1.0f};
    // Scale 2 doubles the 400 units about the centred pivot, giving 140..940 by 560..1360. The
    // 50-unit child inside it also measures 100 in the world, hence its lower-left at (840, 1260).
    RectSpec scaledParent{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}, 2.0f};
    const LayoutCase cases[] = {
        {"fixed centre",
         {},
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}},
         {540, 960},
         {440, 910},
         {640, 1010}},
        {"lower-left corner",
         {},
         {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}},
         {10, 20},
         {10, 20},
         {110, 70}},
        {"upper-right corner",
         {},
         {{1, 1}, {1, 1}, {1, 1}, {300, 200}, {-10, -10}},
         {1070, 1910},
         {770, 1710},
         {1070, 1910}},
        {"stretch over the canvas",
         {},
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         {540, 960},
         {0, 0},
         {1080, 1920}},
        {"stretch with margins",
         {},
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}},
         {540, 960},
         {50, 100},
         {1030, 1820}},
        {"stretch with a corner pivot",
         {},
         {{0, 0}, {1, 1}, {0, 0}, {-100, -100}, {50, 50}},
         {50, 50},
         {50, 50},
         {1030, 1870}},
        {"bottom bar stretched across",
         {},
         {{0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 30}},
         {540, 30},
         {0, 30},
         {1080, 180}},
        {"nested in a moved parent",
         centredParent,
         {{0, 1}, {0, 1}, {0, 1}, {50, 50}, {10, -10}},
         {450, 1150},
         {450, 1100},
         {500, 1150}},
        {"nested stretch",
         centredParent,
         {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {-20, 0}, {0, 0}},
         {640, 860},
         {450, 760},
         {830, 960}},
        {"nested in a scaled parent",
         scaledParent,
         {{1, 1}, {1, 1}, {1, 1}, {50, 50}, {0, 0}},
         {940, 1360},
         {840, 1260},
         {940, 1360}},
    };
    // The rows share one canvas, and their elements stay on it to the end; they do not disturb
    // each other, since a rect is placed from its parent alone.
    for (const LayoutCase& c : cases) {
        Entity* parent = nullptr;
        if (c.parent) {
            parent = &Element(std::string(c.name) + " parent", *c.parent).entity();
        }
        RectTransform& rect = Element(c.name, c.child, parent);
        ExpectNear(rect.position(), Vector3(c.position), c.name);
        // The rect and its Transform must report the same point, the pivot, not the centre of the
        // rect.
        ExpectNear(rect.transform().position(), Vector3(c.position), c.name);
        Vector3 corners[4];
        rect.GetWorldCorners(corners);
        // Corner 0 is the lower-left and corner 2 the upper-right, the opposite pair that fixes an
        // unrotated rect.
        ExpectNear(corners[0], Vector3(c.lowerLeft), c.name);
        ExpectNear(corners[2], Vector3(c.upperRight), c.name);
        ExpectNear(rect.anchoredPosition(), c.child.anchoredPosition, c.name);
    }
}

TEST_F(UiLayoutTest, CanvasCoversTheScreenWithItsLowerLeftAtTheOrigin) {
    RectTransform& rect = *canvasEntity->GetComponent<RectTransform>();
    ExpectNear(rect.size(), {1080, 1920}, "canvas size");
    Vector3 corners[4];
    rect.GetWorldCorners(corners);
    ExpectNear(corners[0], Vector3::zero, "lower-left");
    ExpectNear(corners[2], {1080, 1920, 0}, "upper-right");
}

TEST_F(UiLayoutTest, WorldPositionAndAnchoredPositionStayInStep) {
    RectTransform& parent = Box("parent", {300, 400}, {200, 200});
    // The parent covers 200..400 by 300..500, so this bottom-centre anchor sits at (300, 300). The
    // offsets below are measured from there.
    RectTransform& hand =
        Element("hand", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {80, 80}, {0, 0}}, &parent.entity());

    hand.SetPosition({500, 700, 0});
    ExpectNear(hand.anchoredPosition(), {500 - 300, 700 - 300}, "after setting the world position");

    hand.SetAnchoredPosition({-50, 20});
    // (300, 300) + (-50, 20) = (250, 320).
    ExpectNear(hand.position(), {250, 320, 0}, "after setting the anchored position");

    // Code that moves the Transform directly (a tween, a flying coin) moves the anchored position too.
    hand.transform().SetPosition({310, 330, 5});
    ExpectNear(hand.anchoredPosition(), {10, 30}, "after moving the Transform");
    EXPECT_NEAR(hand.transform().localPosition().z, 5.0f, EPS) << "depth is left to the Transform";

    // Moving the parent carries the child; its anchored position does not change.
    parent.SetAnchoredPosition({400, 400});
    ExpectNear(hand.anchoredPosition(), {10, 30}, "after moving the parent");
    // The anchor moves to (400, 300), and adding (10, 30) gives (410, 330). Only x and y are
    // compared because the depth of 5 set above is still on the Transform.
    ExpectNear(hand.position().xy(), {410, 330}, "after moving the parent");
}

TEST_F(UiLayoutTest, AnchorCentreIsTheMidpointOfTheAnchors) {
    RectTransform& rect = Element("hand", {{0.2f, 0.0f}, {0.6f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // The result is a fraction of the parent, not a point in units: (0.2 + 0.6) / 2 = 0.4 and (0 +
    // 0.5) / 2 = 0.25.
    ExpectNear(rect.anchorCentre(), {0.4f, 0.25f}, "anchor centre");
}

TEST_F(UiLayoutTest, ResizingKeepsAnchoredPositionsBelow) {
    RectTransform& panel = Box("panel", {540, 960}, {400, 400});
    RectTransform& corner =
        Element("corner", {{1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10}}, &panel.entity());
    // Fills the corner element with its pivot at the lower-left, so its position shows where that
    // element's lower-left corner is.
    RectTransform& inner = Element("inner", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, &corner.entity());

    panel.SetSizeDelta({600, 200});
    ExpectNear(corner.anchoredPosition(), {-10, -10}, "anchored position kept");
    ExpectNear(corner.position().xy(), {540 + 300 - 10, 960 + 100 - 10}, "follows the parent's corner");
    // 60 is the 10-unit margin plus the 50-unit size of the corner element between the panel's
    // corner and this pivot.
    ExpectNear(inner.position().xy(), {540 + 300 - 60, 960 + 100 - 60}, "grandchild follows");

    // The pivot point stays at (540, 960) while the rect shifts to start there, covering 540..1140
    // by 960..1160. The child follows the new upper-right corner to (1130, 1150).
    panel.SetPivot({0, 0});
    ExpectNear(panel.anchoredPosition(), {540, 960}, "a new pivot keeps the anchored position");
    ExpectNear(corner.position().xy(), {540 + 600 - 10, 960 + 200 - 10}, "the rect moved with its pivot");
}

TEST_F(UiLayoutTest, CanvasScalesItsLayoutToFitTheScreenSize) {
    RectTransform& button = Element("restart", {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {-20, -20}});
    RectTransform& bar = Element("bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 0}});
    RectTransform& root = *canvasEntity->GetComponent<RectTransform>();
    struct Case {
        const char* what;
        Vector2 screen;
        float factor;
        // The canvas's own size, in canvas units.
        Vector2 canvas;
    };
    // The factor is the smaller of screen / reference on the two axes, and the canvas size is
    // screen / factor. For 1080 x 1080 that is min(1, 0.5625) = 0.5625, and 1080 / 0.5625 = 1920
    // on both sides.
    const Case cases[] = {
        {"the phone's own screen, one unit per pixel", {1080, 1920}, 1.0f, {1080, 1920}},
        {"a smaller screen of the same shape", {720, 1280}, 2.0f / 3.0f, {1080, 1920}},
        {"a wider screen: the height fits, room at the sides", {1080, 1080}, 0.5625f, {1920, 1920}},
        {"a taller screen: the width fits, room above and below", {540, 1920}, 0.5f, {1080, 3840}},
        {"a tiny one", {270, 480}, 0.25f, {1080, 1920}},
    };
    for (const Case& c : cases) {
        world.SetScreenSize(c.screen);
        world.Step();
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-6f) << c.what;
        ExpectNear(root.size(), c.canvas, c.what);
        // Anchored positions are in canvas units, so they stay the same at any scale factor.
        ExpectNear(button.anchoredPosition(), {-20, -20}, c.what);
        ExpectNear(bar.size(), {c.canvas.x, 100}, c.what);
        // World positions are screen points: the button's corner sits 20 units in from the
        // screen's, scaled, and the canvas covers the screen exactly.
        ExpectNear(button.position().xy(), c.screen - Vector2(20, 20) * c.factor, c.what);
        Vector3 corners[4];
        root.GetWorldCorners(corners);
        ExpectNear(corners[0].xy(), Vector2::zero, c.what);
        ExpectNear(corners[2].xy(), c.screen, c.what);
        bar.GetWorldCorners(corners);
        EXPECT_NEAR(corners[2].y - corners[0].y, 100 * c.factor, EPS) << c.what;
        // The button covers 20..120 units in from the screen's corner on both axes, so 70 is its
        // centre and 130 is 10 units beyond its left edge.
        EXPECT_TRUE(button.ContainsScreenPoint(c.screen - Vector2(70, 70) * c.factor)) << c.what;
        EXPECT_FALSE(button.ContainsScreenPoint(c.screen - Vector2(130, 70) * c.factor)) << c.what;
        EXPECT_NEAR(Canvas::ScaleFactorOf(button.transform()), c.factor, 1e-6f) << c.what;
    }
    // An entity outside a canvas gets exactly 1, even though the fixture's canvas is at 0.25 after
    // the last row.
    EXPECT_EQ(Canvas::ScaleFactorOf(world.CreateEntity("not UI").transform()), 1.0f);
}

TEST_F(UiLayoutTest, ZeroScaleOrEdgeOnRectsContainNoPoint) {
    RectTransform& rect = Box("button", {200, 200}, {100, 100});
    EXPECT_TRUE(rect.ContainsScreenPoint({200, 200}));
    EXPECT_FALSE(rect.ContainsScreenPoint({260, 200}));

    // With no extent left, even the pivot point itself must miss.
    rect.transform().SetLocalScale(Vector3::zero);
    EXPECT_FALSE(rect.ContainsScreenPoint({200, 200}));

    // The scale is restored first; otherwise the rotated checks would run on a rect that contains
    // nothing.
    rect.transform().SetLocalScale(Vector3::one);
    rect.transform().SetLocalEulerAngles({0, 0, 45});
    // Half the diagonal is 50 * 1.414 = 70.7, so the tip reaches y = 270.7, where the unturned
    // square ended at 250.
    EXPECT_TRUE(rect.ContainsScreenPoint({200, 269})) << "a turned square reaches further along its diagonal";
    rect.transform().SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(rect.ContainsScreenPoint({200, 200})) << "edge-on";
}

// Scene data arrives in the fields before any hook runs; this writes them the way the loader does.
class FieldWriter : public LoadContext {
public:
    void Error(const std::string& message) override { errors.push_back(message); }
    // Deferred references are dropped, assets load as null and nested records are skipped, so this
    // context suits plain values such as numbers and arrays of them.
    void DeferReference(const std::string&, std::type_index,
                        std::function<bool(Entity&, Component*)>) override {}
    std::shared_ptr<const void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
    void ForEachElement(const Json& array, const std::function<void(const Json&)>& f) override {
        for (const Json& e : array) {
            f(e);
        }
    }
    void ReadRecord(const TypeInfo&, void*, const Json&) override {}

    // Looks the field up by the component's runtime type and its registered name, then lets the
    // field's own reader parse the JSON. A failed ASSERT leaves only this function, and the
    // calling test carries on.
    void Write(Component& c, const char* field, const Json& value) {
        const TypeInfo* type = TypeRegistry::Instance().FindComponent(std::type_index(typeid(c)));
        ASSERT_NE(type, nullptr);
        const FieldInfo* f = type->FindField(field);
        ASSERT_NE(f, nullptr) << field;
        f->read(&c, value, *this);
    }

    std::vector<std::string> errors;
};

TEST_F(UiLayoutTest, SceneValuesOfAnElementNeverShownAreReadable) {
    // An end-screen variant: inactive in the scene, its title read before it is first shown.
    Entity& variant = world.CreateEntity("Success", canvasEntity);
    // Must come before the components are added and written, so that the values are read while the
    // element has never been active.
    variant.SetActive(false);
    variant.AddComponent<RectTransform>().SetAnchors(Vector2::zero, Vector2::one);
    // Zero size on full-stretch anchors makes the variant match the canvas, so the title's
    // top-centre anchor is at (540, 1920).
    variant.GetComponent<RectTransform>()->SetSizeDelta(Vector2::zero);
    Entity& title = world.CreateEntity("Title", &variant);
    RectTransform& rect = title.AddComponent<RectTransform>();
    FieldWriter data;
    data.Write(rect, "anchorMin", Json::array({0.5, 1.0}));
    data.Write(rect, "anchorMax", Json::array({0.5, 1.0}));
    data.Write(rect, "pivot", Json::array({0.5, 1.0}));
    data.Write(rect, "sizeDelta", Json::array({800, 200}));
    data.Write(rect, "anchoredPosition", Json::array({0, -150}));
    ASSERT_TRUE(data.errors.empty());

    ExpectNear(rect.anchoredPosition(), {0, -150}, "before creation");
    ExpectNear(rect.position().xy(), {540, 1920 - 150}, "before creation");
    rect.SetAnchoredPosition(rect.anchoredPosition() + Vector2(0, 1000));
    variant.SetActive(true);
    // Activation must keep the value changed at runtime, -150 + 1000 = 850, and not go back to the
    // one from the scene.
    ExpectNear(rect.anchoredPosition(), {0, 850}, "after activation");
}

TEST_F(UiLayoutTest, ACanvasTakesItsReferenceResolutionFromSceneData) {
    struct Case {
        Json value;
        Vector2 reference;
        bool faulty;
    };
    // One bad component rejects the whole pair: {0, 1280} falls back to the default on both axes
    // and does not keep its 1280.
    const Case cases[] = {
        {Json::array({720, 1280}), {720, 1280}, false},
        {Json::array({0, 1280}), Canvas::DEFAULT_REFERENCE_RESOLUTION, true},
        {Json::array({1080, -1}), Canvas::DEFAULT_REFERENCE_RESOLUTION, true},
    };
    for (const Case& c : cases) {
        Entity& e = world.CreateEntity("Overlay");
        e.SetActive(false);
        e.AddComponent<RectTransform>();
        Canvas& overlay = e.AddComponent<Canvas>();
        FieldWriter data;
        data.Write(overlay, "referenceResolution", c.value);
        // Capturing starts just before activation, which is when the value is checked and a
        // complaint is expected.
        LogCapture log;
        e.SetActive(true);
        ExpectNear(overlay.referenceResolution(), c.reference, c.value.dump());
        ExpectNear(overlay.size(), Vector2(1080, 1920) / std::min(1080 / c.reference.x, 1920 / c.reference.y),
                   c.value.dump());
        // Compared both ways: a faulty value must be logged with the entity's name and field, and
        // a good one must not be.
        EXPECT_EQ(log.Contains("\"Overlay\": referenceResolution"), c.faulty) << c.value.dump();
        world.Destroy(e);
        world.Step();
    }
}

} // namespace
