// Text layout with the game's font (DejaVu Sans Bold, installed by the set-up scripts).

#include "app/frame/TextLayout.h"

#include "app/frame/GlyphAtlas.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Starts inside out, so the first quad sets both corners. Without quads min stays above max.
struct Extent {
    Vector2 min{1e9f, 1e9f};
    Vector2 max{-1e9f, -1e9f};
    Vector2 centre() const { return (min + max) * 0.5f; }
};

// The ink of the quads: each quad carries the distance field's margin around its glyph.
Extent InkOf(const std::vector<GlyphQuad>& quads, float fontSize) {
    // The padding is in pixels of the baked glyph, so it is scaled by the ratio of the drawn size
    // to the baked size.
    const float margin = GlyphAtlas::FIELD_PADDING * fontSize / GlyphAtlas::BAKE_PIXEL_HEIGHT;
    Extent e;
    for (const GlyphQuad& q : quads) {
        e.min = {std::min(e.min.x, q.min.x + margin), std::min(e.min.y, q.min.y + margin)};
        e.max = {std::max(e.max.x, q.max.x - margin), std::max(e.max.y, q.max.y - margin)};
    }
    return e;
}

struct TextLayoutTest : testing::Test {
    // A fatal failure here makes googletest skip the test's body, so no test lays out text with an
    // unloaded atlas.
    void SetUp() override {
        std::filesystem::path font = GlyphAtlas::DefaultFontPath();
        ASSERT_FALSE(font.empty()) << "DejaVu Sans Bold is not installed (Debian: fonts-dejavu-core)";
        std::string error;
        ASSERT_TRUE(atlas.Load(font, error)) << error;
    }

    GlyphAtlas atlas;
    TextLayout layout{atlas};
    // Each Layout call replaces the contents; the tests count quads after several calls and rely
    // on that.
    std::vector<GlyphQuad> quads;
};

} // namespace

TEST_F(TextLayoutTest, TheAlignmentPlacesTheLineInItsBox) {
    const Vector2 box{400.0f, 100.0f};
    struct Case {
        TextAlignment alignment;
        float expectX;
        float expectY;
    };
    // Where the ink's centre sits, as fractions of the box, with slack for the glyph shapes.
    for (Case c : {Case{TextAlignment::UpperLeft, 0.0f, 1.0f}, Case{TextAlignment::MiddleCenter, 0.5f, 0.5f},
                   Case{TextAlignment::LowerRight, 1.0f, 0.0f}}) {
        ASSERT_EQ(layout.Layout("HOME", 40.0f, box, c.alignment, false, quads), 1);
        ASSERT_EQ(quads.size(), 4u);
        Extent ink = InkOf(quads, 40.0f);
        // The fraction picks what is measured: 0 the near edge, 1 the far edge, anything else the
        // centre. Y grows upwards, so the upper alignment has a y fraction of 1 and its ink lies
        // just under box.y.
        if (c.expectX == 0.0f) {
            EXPECT_NEAR(ink.min.x, 0.0f, 6.0f);
        } else if (c.expectX == 1.0f) {
            EXPECT_NEAR(ink.max.x, box.x, 6.0f);
        } else {
            EXPECT_NEAR(ink.centre().x, box.x * 0.5f, 3.0f);
        }
        if (c.expectY == 1.0f) {
            EXPECT_LE(ink.max.y, box.y);
            EXPECT_GT(ink.max.y, box.y - 14.0f);
        } else if (c.expectY == 0.0f) {
            EXPECT_GE(ink.min.y, 0.0f - 1.0f);
            EXPECT_LT(ink.min.y, 14.0f);
        } else {
            EXPECT_NEAR(ink.centre().y, box.y * 0.5f, 6.0f);
        }
    }
}

TEST_F(TextLayoutTest, LinesAreOneFontSizeApartAndWrapOnlyWhenAsked) {
    EXPECT_EQ(layout.Layout("A\nA", 50.0f, {300, 300}, TextAlignment::UpperCenter, true, quads), 2);
    ASSERT_EQ(quads.size(), 2u);
    // The first line has the larger y, so the difference is positive. The line break itself yields
    // no quad.
    EXPECT_NEAR(quads[0].min.y - quads[1].min.y, 50.0f, 0.01f);

    // Half the full width is too narrow for two of the words together, so each word gets its own
    // line.
    const float wide = layout.LineWidth("one two three", 40.0f);
    EXPECT_EQ(
        layout.Layout("one two three", 40.0f, {wide * 0.5f, 200}, TextAlignment::UpperLeft, true, quads), 3);
    EXPECT_EQ(
        layout.Layout("one two three", 40.0f, {wide * 0.5f, 200}, TextAlignment::UpperLeft, false, quads), 1);
    // A word wider than the box keeps a line of its own rather than vanish.
    EXPECT_EQ(layout.Layout("unbreakable", 40.0f, {10, 200}, TextAlignment::UpperLeft, true, quads), 1);
    EXPECT_EQ(quads.size(), 11u);
}

TEST_F(TextLayoutTest, GlyphsScaleWithTheFontSize) {
    layout.Layout("W", 20.0f, {200, 200}, TextAlignment::MiddleCenter, false, quads);
    float small = quads.at(0).max.x - quads.at(0).min.x;
    layout.Layout("W", 80.0f, {200, 200}, TextAlignment::MiddleCenter, false, quads);
    float large = quads.at(0).max.x - quads.at(0).min.x;
    // The quads still include the field's margin, but it scales with the font size too, so 80 / 20
    // gives 4 exactly.
    EXPECT_NEAR(large / small, 4.0f, 0.01f);
}

TEST_F(TextLayoutTest, Utf8IsDecodedAndWhatCannotBeShownBecomesAQuestionMark) {
    std::vector<uint32_t> codepoints;
    // Two and three bytes are joined from their payload bits: C3 A9 is 3 * 64 + 0x29 = 0xE9, and
    // E2 82 AC is 0x2000 + 0x80 + 0x2C = 0x20AC.
    TextLayout::DecodeUtf8("x\xC3\xA9\xE2\x82\xAC", codepoints);
    EXPECT_EQ(codepoints, (std::vector<uint32_t>{'x', 0xE9, 0x20AC}));
    // A stray continuation byte and a cut-off sequence.
    TextLayout::DecodeUtf8("a\x80"
                           "b\xE2\x82",
                           codepoints);
    EXPECT_EQ(codepoints, (std::vector<uint32_t>{'a', '?', 'b', '?', '?'}));

    // A character the font lacks is drawn as its question mark.
    const GlyphAtlas::Glyph& missing = atlas.Get(0x4E2D);
    const GlyphAtlas::Glyph& question = atlas.Get('?');
    // The same place in the atlas means the fallback reuses the question mark's own picture.
    EXPECT_EQ(missing.x, question.x);
    EXPECT_EQ(missing.y, question.y);
    EXPECT_EQ(missing.advance, question.advance);
}

TEST_F(TextLayoutTest, ANewCharacterIsBakedIntoTheAtlasOnFirstUse) {
    uint32_t before = atlas.version();
    const GlyphAtlas::Glyph& arrow = atlas.Get(0x2192);
    EXPECT_GT(arrow.width, 0);
    EXPECT_NE(atlas.version(), before);
    uint32_t after = atlas.version();
    // The second request must find the glyph already baked and leave the version alone.
    atlas.Get(0x2192);
    EXPECT_EQ(atlas.version(), after);
}

TEST(GlyphAtlasTest, AFileThatIsNoFontIsRefusedByName) {
    GlyphAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Load("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // This file can be opened but holds no font, so the error must differ from that for a missing
    // path.
    EXPECT_FALSE(atlas.Load(DRONERUN_SOURCE_DIR "/README.md", error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    EXPECT_FALSE(atlas.loaded());
}
