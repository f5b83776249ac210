// The OpenGL renderer off-screen: texts land in their rects in their colours, equal meshes are
// drawn instanced, mirrored placements keep their outside out, and a sprite drawn as it is
// comes out as it does tinted.

#include "app/render/GlRenderer.h"

#include "app/desktop/DesktopFixture.h"
#include "app/desktop/SdlOffscreenContext.h"
#include "app/frame/SceneCollector.h"
#include "app/render/OffscreenRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace {

struct GlRendererTest : testing::Test {
    void SetUp() override {
        WorldOptions options = DesktopWorldOptions();
        options.screenSize = {270.0f, 480.0f};
        world = std::make_unique<World>(options);
        std::string error;
        ASSERT_TRUE(renderer.Open("", error)) << error;
    }

    RgbaImage Render() {
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(renderer.Render(*world, image, error)) << error;
        return image;
    }

    // A canvas laid out for this screen: one canvas unit per pixel.
    Entity& AddCanvas() {
        Entity& canvas = world->CreateEntity("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>().SetReferenceResolution(world->screenSize());
        return canvas;
    }

    // An entity under `parent` whose rect is `size` around `centre` (pixels from the lower left).
    Entity& AddRect(Entity& parent, const std::string& name, Vector2 centre, Vector2 size) {
        Entity& entity = world->CreateEntity(name, &parent);
        RectTransform& rect = entity.AddComponent<RectTransform>();
        rect.SetAnchors(Vector2::zero, Vector2::zero);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(centre);
        return entity;
    }

    Text& AddText(const std::string& string, Color color, Vector2 centre, Vector2 size,
                  float groupAlpha = 1.0f) {
        Entity& group = world->CreateEntity("Group", &AddCanvas());
        RectTransform& groupRect = group.AddComponent<RectTransform>();
        groupRect.SetAnchors(Vector2::zero, Vector2::one);
        groupRect.SetSizeDelta(Vector2::zero);
        group.AddComponent<CanvasGroup>().SetAlpha(groupAlpha);
        Text& text = AddRect(group, "Label", centre, size).AddComponent<Text>();
        text.SetText(string);
        text.SetColor(color);
        text.SetFontSize(48);
        return text;
    }

    void AddCamera() {
        Entity& camera = world->CreateEntity("Camera");
        camera.transform().SetPosition({0, 3, -8});
        camera.transform().SetEulerAngles({15, 0, 0});
        camera.AddComponent<Camera>();
    }

    // A camera, a plain box in its view and a red text on the screen.
    void AddBoxAndText() {
        AddCamera();
        Entity& box = world->CreateEntity("Box");
        box.transform().SetPosition({0.0f, 1.0f, 0.0f});
        box.AddComponent<MeshRenderer>();
        AddText("HELLO", Color::red, {135, 300}, {240, 80});
    }

    // Pixels with a strong red and little else, counted inside and outside a rect given in
    // logical pixels (origin lower-left).
    static void CountRed(const RgbaImage& image, Vector2 min, Vector2 max, int& inside, int& outside) {
        inside = outside = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                Color c = image.ColorAt(x, y);
                if (c.r > 0.6f && c.g < 0.35f && c.b < 0.35f) {
                    float ly = static_cast<float>(image.height - 1 - y);
                    bool in = x >= min.x - 1 && x <= max.x + 1 && ly >= min.y - 1 && ly <= max.y + 1;
                    ++(in ? inside : outside);
                }
            }
        }
    }

    std::unique_ptr<World> world;
    OffscreenRenderer renderer{SdlOffscreenContext::Make()};
};

} // namespace

TEST_F(GlRendererTest, TextIsDrawnInsideItsRectInItsColour) {
    AddText("HELLO", Color::red, {135, 300}, {240, 80});
    int inside = 0;
    int outside = 0;
    CountRed(Render(), {15, 260}, {255, 340}, inside, outside);
    // Five bold capitals at 48 units cover well over a thousand pixels.
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlRendererTest, AFadedOutGroupShowsNoText) {
    AddText("HELLO", Color::red, {135, 300}, {240, 80}, 0.0f);
    int inside = 0;
    int outside = 0;
    CountRed(Render(), {15, 260}, {255, 340}, inside, outside);
    EXPECT_EQ(inside + outside, 0);
}

TEST_F(GlRendererTest, ASpriteDrawnAsItIsComesOutAsItDoesTinted) {
    // Every texel its own colour, the left third half transparent, at the sprite's own size on
    // whole pixels: drawn untinted it takes the rasteriser's fast path in parts (an inside and
    // a border), tinted all of it goes through the tinting program.
    constexpr int W = 60;
    constexpr int H = 44;
    std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * W + x) * 4];
            const uint8_t alpha = x < W / 3 ? 128 : 255;
            p[0] = static_cast<uint8_t>(x * 4 * alpha / 255);
            p[1] = static_cast<uint8_t>(y * 5 * alpha / 255);
            p[2] = static_cast<uint8_t>((x + y) % 2 * alpha);
            p[3] = alpha;
        }
    }
    Image& image =
        AddRect(AddCanvas(), "Icon", {100.0f, 200.0f}, {static_cast<float>(W), static_cast<float>(H)})
            .AddComponent<Image>();
    image.SetSprite(std::make_shared<Sprite>("texels", W, H, std::move(rgba)));
    RgbaImage plain = Render();
    image.SetColor(Color(1.0f, 1.0f, 1.0f, 0.9999f));
    RgbaImage tinted = Render();
    int differing = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i) {
        differing += std::abs(int(plain.pixels[i]) - int(tinted.pixels[i])) > 2 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // The sprite is there: its top right texel at the top right of its rect.
    const Color corner = plain.ColorAt(100 + W / 2 - 1, plain.height - (200 + H / 2));
    EXPECT_NEAR(corner.r, (W - 1) * 4 / 255.0f, 0.02f);
    EXPECT_NEAR(corner.g, 0.0f, 0.02f);
}

TEST_F(GlRendererTest, EqualMeshesAreDrawnInstancedInOneCall) {
    AddCamera();
    auto material = std::make_shared<Material>("box");
    material->SetColor(Color::red);
    for (int i = 0; i < 400; ++i) {
        Entity& e = world->CreateEntity("Box");
        e.transform().SetPosition(
            {static_cast<float>(i % 20) - 10.0f, 0.0f, static_cast<float>(i / 20) * 2.0f});
        e.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    }
    RgbaImage image = Render();
    EXPECT_EQ(renderer.renderer().meshesUploaded(), 1);
    // The sky and one instanced draw.
    EXPECT_EQ(renderer.renderer().drawCalls(), 2);
    int red = 0;
    int outside = 0;
    CountRed(image, {0, 0}, {270, 480}, red, outside);
    EXPECT_GT(red, 5000);
}

TEST_F(GlRendererTest, OnlyWhatLiesInViewIsDrawn) {
    AddCamera();
    auto material = std::make_shared<Material>("box");
    material->SetColor(Color::red);
    Entity& box = world->CreateEntity("Box");
    box.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    // The camera stands at (0, 3, -8) looking along +Z, tilted down a little.
    struct Case {
        const char* where;
        Vector3 position;
        bool drawn;
    };
    for (const Case& c :
         {Case{"ahead", {0, 1, 5}, true}, Case{"behind", {0, 1, -20}, false},
          Case{"beyond the far clip", {0, 1, 2000}, false}, Case{"far off to the side", {300, 1, 5}, false},
          Case{"half across the left edge", {-4.25f, 1, 5}, true}}) {
        box.transform().SetPosition(c.position);
        RgbaImage image = Render();
        int red = 0;
        int outside = 0;
        CountRed(image, {0, 0}, {270, 480}, red, outside);
        // The sky, and the box when it is in view.
        EXPECT_EQ(renderer.renderer().drawCalls(), c.drawn ? 2 : 1) << c.where;
        EXPECT_EQ(red > 0, c.drawn) << c.where;
    }
}

TEST_F(GlRendererTest, AMirroredPlacementStillShowsItsOutside) {
    AddCamera();
    Entity& box = world->CreateEntity("Box");
    box.transform().SetPosition({0.0f, 1.0f, 0.0f});
    box.transform().SetEulerAngles({0.0f, 35.0f, 0.0f});
    box.AddComponent<MeshRenderer>();
    RgbaImage plain = Render();
    // A cube mirrored in X is the same cube: the picture must not turn inside out.
    box.transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
    RgbaImage mirrored = Render();
    // Edges may be rasterised from other triangles; faces turned inside out would differ all over.
    int differing = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i) {
        differing += std::abs(int(plain.pixels[i]) - int(mirrored.pixels[i])) > 24 ? 1 : 0;
    }
    EXPECT_LT(differing, 100);
}

TEST_F(GlRendererTest, ProgramsBuiltOnDemandDrawTheSamePictureAndTheRestComeWhenAskedFor) {
    AddBoxAndText();
    const RgbaImage everyProgram = Render();
    const int all = renderer.renderer().programsBuilt();

    GlRenderer onDemand(renderer.atlas());
    onDemand.SetProgramsOnDemand(true);
    std::string error;
    ASSERT_TRUE(onDemand.Init(error)) << error;
    EXPECT_EQ(onDemand.programsBuilt(), 0);
    RenderFrame frame;
    renderer.collector().Collect(*world, frame);
    OffscreenTarget target;
    ASSERT_TRUE(target.Resize(everyProgram.width, everyProgram.height));
    onDemand.DrawInto(frame, target);
    EXPECT_EQ(target.Read().pixels, everyProgram.pixels);
    // The sky, the box's surface and the text's: nothing else was built for this picture.
    EXPECT_EQ(onDemand.programsBuilt(), 3);
    ASSERT_TRUE(onDemand.BuildPrograms(error)) << error;
    EXPECT_EQ(onDemand.programsBuilt(), all);
    // A second picture from it is the same again.
    onDemand.DrawInto(frame, target);
    EXPECT_EQ(target.Read().pixels, everyProgram.pixels);
}

TEST_F(GlRendererTest, ARehearsalPreparesTheFirstScreensProgramsAndLeavesNoTrace) {
    AddBoxAndText();
    RenderFrame frame;
    renderer.collector().Collect(*world, frame);
    OffscreenTarget target;
    ASSERT_TRUE(target.Resize(270, 480));
    std::string error;
    struct Built {
        int afterRehearsal = 0;
        int afterFirstFrame = 0;
    };
    auto firstFrames = [&](bool rehearsed, Built& built) {
        GlRenderer fresh(renderer.atlas());
        fresh.SetProgramsOnDemand(true);
        fresh.SetSharpFirstFrame(true);
        EXPECT_TRUE(fresh.Init(error)) << error;
        if (rehearsed) {
            fresh.Rehearse({0, 0, 270, 480});
        }
        built.afterRehearsal = fresh.programsBuilt();
        fresh.DrawInto(frame, target);
        built.afterFirstFrame = fresh.programsBuilt();
        std::vector<RgbaImage> pictures{target.Read()};
        fresh.DrawInto(frame, target);
        pictures.push_back(target.Read());
        return pictures;
    };
    Built unrehearsed;
    Built rehearsed;
    const std::vector<RgbaImage> without = firstFrames(false, unrehearsed);
    const std::vector<RgbaImage> with = firstFrames(true, rehearsed);
    EXPECT_EQ(unrehearsed.afterRehearsal, 0);
    // The lit (plain and textured), unlit and road-paint surfaces, the sky, the world's
    // sprites, labels and blobs with fog, and the screen's sprites at their size; the screen's
    // shrunk sprites and text share the world's programs on the first screen.
    EXPECT_EQ(rehearsed.afterRehearsal, 9);
    // The first frame (a box, the sky and a text) finds every program it needs built.
    EXPECT_EQ(rehearsed.afterFirstFrame, rehearsed.afterRehearsal);
    EXPECT_GT(unrehearsed.afterFirstFrame, 0);
    // Both frames are as they are without the rehearsal: nothing of it shows.
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); ++i) {
        EXPECT_EQ(with[i].pixels, without[i].pixels) << "frame " << i + 1;
    }
}

TEST_F(GlRendererTest, TheFirstScreenDrawsItsScreenLayerWithTheWorldsProgramsToTheSamePixels) {
    // Text and a tinted sprite on the screen over a box, with a vignette the world's programs
    // would shade them with, and no depth of field: the sharp first frame and the frames after
    // it draw the same picture through different programs.
    AddBoxAndText();
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (i * 37) % 256);
    }
    Image& image = AddRect(AddCanvas(), "Icon", {60.0f, 120.0f}, {70.0f, 50.0f}).AddComponent<Image>();
    image.SetSprite(std::make_shared<Sprite>("texels", 16, 16, std::move(rgba)));
    image.SetColor(Color(0.8f, 0.9f, 1.0f, 0.75f));
    RenderFrame frame;
    renderer.collector().Collect(*world, frame);
    frame.depthOfField = false;
    frame.vignette = 0.6f;
    ASSERT_FALSE(frame.screen.draws.empty());

    GlRenderer fresh(renderer.atlas());
    fresh.SetProgramsOnDemand(true);
    fresh.SetSharpFirstFrame(true);
    std::string error;
    ASSERT_TRUE(fresh.Init(error)) << error;
    OffscreenTarget target;
    ASSERT_TRUE(target.Resize(270, 480));
    fresh.DrawInto(frame, target);
    const RgbaImage first = target.Read();
    const int builtForFirst = fresh.programsBuilt();
    fresh.DrawInto(frame, target);
    const RgbaImage second = target.Read();
    // The second frame built the screen layer's own programs.
    EXPECT_GT(fresh.programsBuilt(), builtForFirst);
    EXPECT_FALSE(fresh.blurred());
    EXPECT_EQ(first.pixels, second.pixels);
    // The text is there, unshaded by the vignette's darkening at the screen's edge.
    int inside = 0;
    int outside = 0;
    CountRed(first, {15, 260}, {255, 340}, inside, outside);
    EXPECT_GT(inside, 1000);
}
