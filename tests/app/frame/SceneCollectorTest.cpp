// What the collector takes from a World for drawing, checked without GL.

#include "app/frame/SceneCollector.h"

#include "app/frame/GameWorldOptions.h"
#include "app/frame/GlyphAtlas.h"
#include "app/frame/RoadRibbon.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/NonDrawingGraphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A crack's opacity goes in the _Alpha float, apart from the alpha of the colour. Lit materials
// made here carry _Alpha 0 by default and are still expected to be drawn, so for them the colour's
// alpha decides.
std::shared_ptr<const Material> MaterialOf(const std::string& shader, Color color, float alpha = 0.0f) {
    auto material = std::make_shared<Material>("test", shader);
    material->SetColor(color);
    material->SetFloat("_Alpha", alpha);
    return material;
}

struct SceneCollectorTest : testing::Test {
    SceneCollectorTest() {
        std::string error;
        atlas.Load(GlyphAtlas::DefaultFontPath(), error);
        Entity& cameraEntity = world.CreateEntity("Camera");
        cameraEntity.SetTag("MainCamera");
        cameraEntity.transform().SetPosition({0, 2, -10});
        cameraEntity.AddComponent<Camera>();
    }

    // Adds one material per slot, in slot order; an empty list stands for a mesh without
    // materials. The renderer is returned so that a test can disable it or override its look.
    MeshRenderer& Cube(const std::string& name, Vector3 position,
                       std::vector<std::shared_ptr<const Material>> materials) {
        Entity& e = world.CreateEntity(name);
        e.transform().SetPosition(position);
        MeshRenderer& renderer = e.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterials(std::move(materials));
        return renderer;
    }

    RenderFrame& Collect() {
        collector.Collect(world, frame);
        return frame;
    }

    World world{DesktopWorldOptions()};
    GlyphAtlas atlas;
    // Must stay below atlas: members are built in the order they are declared, and the collector
    // takes the atlas when it is built.
    SceneCollector collector{atlas};
    RenderFrame frame;
};

} // namespace

TEST_F(SceneCollectorTest, MaterialSlotsBecomeASurfaceAndOverlaysOnIt) {
    // Three slots become two draws: Lit gives the opaque surface and the crack at 0.4 an overlay,
    // while the last crack takes the default alpha of 0.
    Cube("Wall", {0, 0, 5},
         {MaterialOf("Lit", Color::blue), MaterialOf("Crack", Color::black, 0.4f),
          MaterialOf("Crack", Color::black)});
    Collect();
    ASSERT_EQ(frame.opaque.size(), 1u);
    EXPECT_EQ(frame.opaque[0].baseColor, Color::blue);
    // The crack at 0 shows nothing and is left out.
    ASSERT_EQ(frame.overlays.size(), 1u);
    EXPECT_EQ(frame.overlays[0].shader, SurfaceShader::Crack);
    EXPECT_FLOAT_EQ(frame.overlays[0].crackAlpha, 0.4f);
}

TEST_F(SceneCollectorTest, OverrideBlocksAndOwnCopiesChangeOnlyTheirRenderer) {
    auto shared = MaterialOf("Lit", Color::white);
    MeshRenderer& a = Cube("A", {0, 0, 5}, {shared});
    MeshRenderer& b = Cube("B", {2, 0, 5}, {shared});
    MaterialPropertyBlock block;
    block.SetColor("_EmissionColor", Color(0.5f, 0.0f, 0.0f));
    a.SetPropertyBlock(block);
    // Asking for material(0) must give B a copy of its own. Were the shared material changed
    // instead, A would turn green too and its check for white would fail.
    b.material(0)->SetColor(Color::green);
    Collect();
    ASSERT_EQ(frame.opaque.size(), 2u);
    // The indexes rely on the surfaces coming out in the order the cubes were created, A then B.
    EXPECT_EQ(frame.opaque[0].emission, Color(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(frame.opaque[0].baseColor, Color::white);
    EXPECT_EQ(frame.opaque[1].baseColor, Color::green);
    EXPECT_EQ(frame.opaque[1].emission.r, 0.0f);
}

TEST_F(SceneCollectorTest, SeeThroughSurfacesAreSortedFarToNear) {
    Cube("Near", {0, 0, 2}, {MaterialOf("Lit", Color(1, 1, 1, 0.5f))});
    // Created after Near but expected first, so keeping the order of creation would not pass.
    Cube("Far", {0, 0, 30}, {MaterialOf("Lit", Color(1, 1, 1, 0.5f))});
    // A colour alpha of 0 keeps the surface out of both lists, opaque and transparent.
    Cube("Gone", {0, 0, 10}, {MaterialOf("Lit", Color(1, 1, 1, 0.0f))});
    Collect();
    EXPECT_TRUE(frame.opaque.empty());
    ASSERT_EQ(frame.transparent.size(), 2u);
    EXPECT_EQ(frame.transparent[0].owner->name(), "Far");
    EXPECT_EQ(frame.transparent[1].owner->name(), "Near");
}

TEST_F(SceneCollectorTest, OnlyWhatIsActiveAndEnabledIsDrawn) {
    Cube("Shown", {0, 0, 5}, {});
    Cube("Off", {0, 0, 5}, {}).SetEnabled(false);
    Entity& hidden = world.CreateEntity("Hidden");
    hidden.SetActive(false);
    // The child is itself active and its renderer enabled; only its parent is switched off. The
    // collector therefore has to look beyond the entity's own flag.
    Entity& child = world.CreateEntity("Child", &hidden);
    child.AddComponent<MeshRenderer>();
    Collect();
    ASSERT_EQ(frame.opaque.size(), 1u);
    EXPECT_EQ(frame.opaque[0].owner->name(), "Shown");
    // Without materials a mesh is still drawn, in grey.
    EXPECT_LT(frame.opaque[0].baseColor.b, 1.0f);
}

TEST_F(SceneCollectorTest, WithoutACameraOnlyTheSkyAndTheScreenAreDrawn) {
    world.Find("Camera")->SetActive(false);
    Cube("Box", {0, 0, 5}, {});
    Entity& canvas = world.CreateEntity("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    Entity& panel = world.CreateEntity("Panel", &canvas);
    panel.AddComponent<RectTransform>();
    panel.AddComponent<Image>();
    Collect();
    EXPECT_FALSE(frame.hasCamera);
    EXPECT_TRUE(frame.world.vertices.empty());
    // One image quad is two triangles of three vertices each. The panel is given no size or
    // colour, so the defaults must be enough to draw it.
    EXPECT_EQ(frame.screen.vertices.size(), 6u);
}

TEST_F(SceneCollectorTest, TheCanvasIsDrawnInTreeOrderWithItsGroupsAlphaAndNothingForTouchAreas) {
    Entity& canvas = world.CreateEntity("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    Entity& back = world.CreateEntity("Back", &canvas);
    back.AddComponent<RectTransform>().SetSizeDelta({200, 100});
    back.AddComponent<Image>().SetColor(Color::red);
    Entity& group = world.CreateEntity("Group", &canvas);
    group.AddComponent<RectTransform>();
    // The group draws nothing itself; its 0.5 multiplies the label's alpha of 1, which gives the
    // 0.5 expected at vertex 6.
    group.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Entity& label = world.CreateEntity("Label", &group);
    label.AddComponent<RectTransform>().SetSizeDelta({300, 80});
    Text& text = label.AddComponent<Text>();
    text.SetText("GO");
    text.SetColor(Color::white);
    Entity& touch = world.CreateEntity("Touch", &canvas);
    touch.AddComponent<RectTransform>();
    touch.AddComponent<NonDrawingGraphic>();
    Collect();
    // The image's quad, then the two glyphs.
    ASSERT_EQ(frame.screen.vertices.size(), 18u);
    EXPECT_EQ(frame.screen.vertices[0].mode, float(FillMode::Solid));
    EXPECT_EQ(frame.screen.vertices[0].r, 1.0f);
    EXPECT_EQ(frame.screen.vertices[6].mode, float(FillMode::Glyph));
    EXPECT_FLOAT_EQ(frame.screen.vertices[6].a, 0.5f);
    // The image spans its rect in canvas units around the screen's middle.
    EXPECT_FLOAT_EQ(frame.screen.vertices[0].x, 540.0f - 100.0f);
    // The rect of 200 by 100 is centred on (540, 960), so its first corner is at (440, 910).
    EXPECT_FLOAT_EQ(frame.screen.vertices[0].y, 960.0f - 50.0f);
}

TEST_F(SceneCollectorTest, RoadSourcesAddTheRoadAndTheCraftCastsAShadowOnIt) {
    auto road = RoadRibbon::Build({{0, 0, 0}, {0, 0, 20}}, {Vector3::up, Vector3::up}, 6.0f);
    // The source holds the road by reference and runs during Collect, so road has to live until
    // Collect returns.
    collector.AddRoadSource([&](World&, std::vector<RoadSurface>& out) {
        out.push_back({road, Matrix4x4::identity});
    });
    Entity& craft = world.CreateEntity("Craft");
    craft.SetTag("Player");
    craft.transform().SetPosition({1, 1.5f, 8});
    Entity& body = world.CreateEntity("Body", &craft);
    // The craft's own entity has no renderer, so the shadow's width must come from this child:
    // scale 2 on x gives a half-width of 1.
    body.transform().SetLocalScale({2, 0.5f, 2});
    body.AddComponent<MeshRenderer>();
    Collect();
    ASSERT_EQ(frame.opaque.size(), 2u);
    EXPECT_EQ(frame.opaque[1].shader, SurfaceShader::Road);
    ASSERT_EQ(frame.world.draws.size(), 1u);
    const FreeVertex& corner = frame.world.vertices[frame.world.draws[0].first];
    EXPECT_EQ(corner.mode, float(FillMode::Blob));
    // On the road's surface, as wide as the craft's body.
    EXPECT_NEAR(corner.y, 0.02f, 1e-4f);
    // Craft x of 1 minus the half-width of 1 puts the corner at 0. The craft hovers at y 1.5, yet
    // its shadow lies 0.02 above the road at y 0.
    EXPECT_NEAR(corner.x, 1.0f - 1.0f, 1e-4f);
}

// An unknown name falls back to Lit, so a new or misspelt shader name gives a plain lit surface
// and no error.
TEST_F(SceneCollectorTest, ShaderNamesPickTheSurface) {
    EXPECT_EQ(SceneCollector::ShaderFor("Lit"), SurfaceShader::Lit);
    EXPECT_EQ(SceneCollector::ShaderFor("Unlit"), SurfaceShader::Unlit);
    EXPECT_EQ(SceneCollector::ShaderFor("Crack"), SurfaceShader::Crack);
    EXPECT_EQ(SceneCollector::ShaderFor("Road"), SurfaceShader::Road);
    EXPECT_EQ(SceneCollector::ShaderFor("Anything"), SurfaceShader::Lit);
}
