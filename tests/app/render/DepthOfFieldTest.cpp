// The depth of field off-screen: two boards of black and white stripes, one far off filling
// the picture and one near the camera in front of its lower half. Whichever board the volume
// focuses on comes out exactly as it does without the blur, right up to the edge where the
// other board meets it, while the other loses most of its hard edges; the interface on top
// stays sharp; a volume with the effect switched off, or no volume, blurs nothing; a renderer
// told to keep its first frame sharp blurs from the second.

#include "app/desktop/DesktopFixture.h"
#include "app/desktop/SdlOffscreenContext.h"
#include "app/render/GlRenderer.h"
#include "app/render/OffscreenRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

namespace {

// Large enough that the blur works on a copy smaller than the picture, as it does on a phone.
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;
constexpr float NEAR_BOARD = 4.0f;
constexpr float FAR_BOARD = 60.0f;

// Picture rows (top row first): the far board above the near one's top edge (the middle of the
// picture), the near board below it, and the interface bar over the far board.
struct Rows {
    int top;
    int bottom;
};
constexpr Rows FAR_ROWS{HEIGHT / 8, HEIGHT / 2};
constexpr Rows NEAR_ROWS{HEIGHT / 2, HEIGHT * 7 / 8};
constexpr Rows BAR_ROWS{HEIGHT / 48, HEIGHT / 12};
// Two icons on the bar, ICON pixels square, their left edges ICON_LEFT from the bar's.
constexpr int ICON = 32;
constexpr int ICON_LEFT[2] = {40, 120};
constexpr Color QUARTERS[4] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
constexpr Color ICON_TINT{0.5f, 0.8f, 0.25f, 1.0f};

struct DepthOfFieldTest : testing::Test {
    // The picture is WIDTH x HEIGHT times this.
    virtual int Scale() const { return 1; }
    Rows At(Rows rows) const { return {rows.top * Scale(), rows.bottom * Scale()}; }

    void SetUp() override {
        WorldOptions options = DesktopWorldOptions();
        options.screenSize = {static_cast<float>(WIDTH * Scale()), static_cast<float>(HEIGHT * Scale())};
        world = std::make_unique<World>(options);
        std::string error;
        ASSERT_TRUE(renderer.Open("", error)) << error;

        camera = &world->CreateEntity("Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        // Both boards span the picture's width: the far one all of its height, the near one up to
        // the middle.
        AddBoard(NEAR_BOARD, -0.6f * NEAR_BOARD, 0.0f);
        AddBoard(FAR_BOARD, -0.6f * FAR_BOARD, 0.6f * FAR_BOARD);

        Entity& canvas = world->CreateEntity("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>().SetReferenceResolution(
            {static_cast<float>(WIDTH * Scale()), static_cast<float>(HEIGHT * Scale())});
        Entity& bar = world->CreateEntity("Bar", &canvas);
        RectTransform& rect = bar.AddComponent<RectTransform>();
        rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        rect.SetPivot({0.5f, 1.0f});
        rect.SetSizeDelta({-80.0f * Scale(), 100.0f * Scale()});
        rect.SetAnchoredPosition(Vector2::zero);
        bar.AddComponent<Image>().SetColor(Color(0.9f, 0.2f, 0.2f, 1.0f));
        // On the bar, the same sprite of four coloured quarters at its own size, as it is and
        // tinted.
        for (int i = 0; i < 2; ++i) {
            Entity& icon = world->CreateEntity("Icon", &bar);
            RectTransform& iconRect = icon.AddComponent<RectTransform>();
            iconRect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
            iconRect.SetSizeDelta(Vector2::one * static_cast<float>(ICON * Scale()));
            iconRect.SetAnchoredPosition({static_cast<float>((ICON_LEFT[i] + ICON / 2) * Scale()), 0.0f});
            Image& image = icon.AddComponent<Image>();
            image.SetSprite(QuarteredSprite(ICON * Scale()));
            image.SetColor(i == 0 ? Color::white : ICON_TINT);
        }
    }

    // A square sprite, its quarters QUARTERS[0..3] from the top left, row by row.
    static std::shared_ptr<const Sprite> QuarteredSprite(int side) {
        std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const Color c = QUARTERS[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
                uint8_t* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
                p[0] = static_cast<uint8_t>(c.r * 255.0f + 0.5f);
                p[1] = static_cast<uint8_t>(c.g * 255.0f + 0.5f);
                p[2] = static_cast<uint8_t>(c.b * 255.0f + 0.5f);
                p[3] = 255;
            }
        }
        return std::make_shared<Sprite>("quarters", side, side, std::move(rgba));
    }

    // Each quarter of each icon in `image` is its colour (times the tint on the second).
    void ExpectIconColours(const RgbaImage& image, const char* what) const {
        const int middle = (At(BAR_ROWS).top + At(BAR_ROWS).bottom) / 2;
        const int quarter = ICON * Scale() / 4;
        for (int i = 0; i < 2; ++i) {
            for (int q = 0; q < 4; ++q) {
                const int x = ICON_LEFT[i] * Scale() + 40 * Scale() + (q % 2 == 0 ? quarter : 3 * quarter);
                const int y = middle + (q < 2 ? -quarter : quarter);
                const Color want = i == 0 ? QUARTERS[q] : QUARTERS[q] * ICON_TINT;
                const Color got = image.ColorAt(x, y);
                EXPECT_NEAR(got.r, want.r, 0.02) << what << ": icon " << i << " quarter " << q;
                EXPECT_NEAR(got.g, want.g, 0.02) << what << ": icon " << i << " quarter " << q;
                EXPECT_NEAR(got.b, want.b, 0.02) << what << ": icon " << i << " quarter " << q;
            }
        }
    }

    // Eight unlit stripes, alternately black and white, across the view at `distance`.
    void AddBoard(float distance, float bottom, float top) {
        const float halfWidth = 0.36f * distance;
        const int stripes = 8;
        for (int i = 0; i < stripes; ++i) {
            auto material = std::make_shared<Material>("stripe", "Unlit");
            material->SetColor(i % 2 == 0 ? Color::white : Color::black);
            Entity& stripe = world->CreateEntity("Stripe");
            const float width = 2.0f * halfWidth / stripes;
            stripe.transform().SetPosition(
                {-halfWidth + width * (static_cast<float>(i) + 0.5f), (bottom + top) * 0.5f, distance});
            stripe.transform().SetLocalScale({width, top - bottom, 1.0f});
            MeshRenderer& mesh = stripe.AddComponent<MeshRenderer>();
            mesh.SetMesh(MeshKind::Quad);
            mesh.SetSharedMaterial(material);
        }
    }

    PostProcessVolume& AddVolume(bool depthOfField, float focus) {
        PostProcessVolume& volume = camera->AddComponent<PostProcessVolume>();
        volume.SetVignette(false);
        volume.SetDepthOfField(depthOfField);
        volume.SetFocusDistance(focus);
        return volume;
    }

    RgbaImage Render() {
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(renderer.Render(*world, image, error)) << error;
        return image;
    }

    // The sum of squared brightness steps between neighbours across the rows: a blur spreads
    // each step over several pixels, and the squares of the parts add up to less.
    static double EdgeEnergy(const RgbaImage& image, Rows rows) {
        double energy = 0.0;
        for (int y = rows.top; y < rows.bottom; ++y) {
            for (int x = 0; x + 1 < image.width; ++x) {
                double step = image.ColorAt(x + 1, y).r - image.ColorAt(x, y).r;
                energy += step * step;
            }
        }
        return energy;
    }

    static int DifferingPixels(const RgbaImage& a, const RgbaImage& b, Rows rows) {
        int differing = 0;
        for (int y = rows.top; y < rows.bottom; ++y) {
            for (int x = 0; x < a.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(int(a.pixels[(y * a.width + x) * 4 + c]) -
                                 int(b.pixels[(y * b.width + x) * 4 + c])) > 2) {
                        ++differing;
                        break;
                    }
                }
            }
        }
        return differing;
    }

    std::unique_ptr<World> world;
    Entity* camera = nullptr;
    OffscreenRenderer renderer{SdlOffscreenContext::Make()};
};

// A phone's full size, whose blurred scene is drawn at half of it.
struct LargeDepthOfFieldTest : DepthOfFieldTest {
    int Scale() const override { return 2; }
};

} // namespace

TEST_F(DepthOfFieldTest, TheFocusedBoardStaysSharpAndTheOtherSoftens) {
    RgbaImage plain = Render();
    ASSERT_FALSE(renderer.renderer().blurred());
    ASSERT_GT(EdgeEnergy(plain, NEAR_ROWS), 100.0) << "the near board's stripes are in the picture";
    ASSERT_GT(EdgeEnergy(plain, FAR_ROWS), 100.0) << "the far board's stripes are in the picture";

    struct Case {
        const char* what;
        float focus;
        Rows sharp;
        Rows soft;
    };
    PostProcessVolume& volume = AddVolume(true, NEAR_BOARD);
    for (const Case& c : {Case{"focused near", NEAR_BOARD, NEAR_ROWS, FAR_ROWS},
                          Case{"focused far", FAR_BOARD, FAR_ROWS, NEAR_ROWS}}) {
        volume.SetFocusDistance(c.focus);
        RgbaImage blurred = Render();
        EXPECT_TRUE(renderer.renderer().blurred()) << c.what;
        EXPECT_EQ(DifferingPixels(blurred, plain, c.sharp), 0)
            << c.what << ": the board in focus is untouched, up to the other's edge";
        EXPECT_LT(EdgeEnergy(blurred, c.soft), 0.6 * EdgeEnergy(plain, c.soft))
            << c.what << ": the other board has lost its hard edges";
        EXPECT_EQ(DifferingPixels(blurred, plain, BAR_ROWS), 0) << c.what << ": the interface stays sharp";
        EXPECT_TRUE(Render().pixels == blurred.pixels) << c.what << ": the same scene gives the same pixels";
    }
}

TEST_F(DepthOfFieldTest, SwitchedOffOrWithoutAVolumeNothingIsBlurred) {
    RgbaImage none = Render();
    AddVolume(false, NEAR_BOARD);
    RgbaImage off = Render();
    EXPECT_FALSE(renderer.renderer().blurred());
    EXPECT_TRUE(off.pixels == none.pixels);
}

TEST_F(DepthOfFieldTest, WithASharpFirstFrameTheBlurBeginsWithTheSecond) {
    renderer.renderer().SetSharpFirstFrame(true);
    AddVolume(true, NEAR_BOARD);
    RgbaImage first = Render();
    EXPECT_FALSE(renderer.renderer().blurred());
    RgbaImage second = Render();
    EXPECT_TRUE(renderer.renderer().blurred());
    EXPECT_LT(EdgeEnergy(second, FAR_ROWS), 0.6 * EdgeEnergy(first, FAR_ROWS));
}

TEST_F(LargeDepthOfFieldTest, AHalfSizeSceneIsStretchedOverTheWholePictureUnderASharpInterface) {
    RgbaImage plain = Render();
    // A frame of sky alone first, drawn whole, so a pixel the stretch leaves out keeps the sky's
    // colour.
    camera->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    Render();
    camera->transform().SetEulerAngles(Vector3::zero);
    AddVolume(true, NEAR_BOARD);
    RgbaImage blurred = Render();
    ASSERT_TRUE(renderer.renderer().blurred());
    // Each stripe of the board in focus keeps its colour where the sharp picture has it, away
    // from its edges (which the half-size scene softens): the scene covers the picture, neither
    // shifted nor cropped, and nothing is left out or laid on twice where the stretch's parts
    // meet, on the middle row and on rows along the bottom edge.
    const int middleRow = (At(NEAR_ROWS).top + At(NEAR_ROWS).bottom) / 2;
    for (int y : {middleRow, plain.height - 1, plain.height - 8, plain.height - 9, plain.height - 12}) {
        int stripes = 0;
        for (int start = 0, x = 1; x <= plain.width; ++x) {
            if (x < plain.width && plain.ColorAt(x, y).r == plain.ColorAt(start, y).r) {
                continue;
            }
            if (x - start > 8) {
                ++stripes;
                for (int inside = start + 2; inside < x - 2; ++inside) {
                    EXPECT_NEAR(blurred.ColorAt(inside, y).r, plain.ColorAt(inside, y).r, 0.02)
                        << "row " << y << ", x " << inside;
                }
            }
            start = x;
        }
        EXPECT_GE(stripes, 6) << "row " << y;
    }
    EXPECT_LT(EdgeEnergy(blurred, At(FAR_ROWS)), 0.6 * EdgeEnergy(plain, At(FAR_ROWS)));
    EXPECT_EQ(DifferingPixels(blurred, plain, At(BAR_ROWS)), 0) << "the interface is drawn at full size";
    ExpectIconColours(plain, "sharp");
    ExpectIconColours(blurred, "blurred");
}
