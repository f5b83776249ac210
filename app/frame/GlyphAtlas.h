#pragma once
// The glyphs of one TrueType font baked as signed distance fields into a single-channel atlas,
// for sharp text at any size: each texel holds the distance to the glyph's outline (128 on the
// edge, more inside), so the renderer can cut the edge at 0.5 whatever the scale. The atlas is
// CPU data; the renderer uploads it again whenever version() changes.
//
// Printable ASCII is baked when the font loads; any other character is added the first time it
// is asked for, and a character the font lacks is drawn as '?'. Metrics are in
// line units: the font's ascent minus its descent is 1, so a text of font size S has lines S
// apart. Atlas rows keep their pixel positions when the atlas grows, so glyph rectangles are
// given in pixels.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GlyphAtlas {
public:
    struct Glyph {
        // The glyph's rectangle in the atlas, in pixels from the top-left; empty for blanks.
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // From the pen position on the baseline to the rectangle's top-left corner (Y down).
        float left = 0.0f;
        float top = 0.0f;
        float advance = 0.0f;
        int fontGlyph = 0;
    };

    // The pixel height glyphs are baked at, and how far the distance field reaches past the
    // outline (in baked pixels).
    static constexpr int BAKE_PIXEL_HEIGHT = 48;
    static constexpr int FIELD_PADDING = 8;
    static constexpr int ATLAS_WIDTH = 1024;

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // DejaVu Sans Bold where Linux distributions install it; empty when none is there.
    static std::filesystem::path DefaultFontPath();

    // Reads a TrueType file. False with the reason, naming the file, in `error`.
    bool Load(const std::filesystem::path& file, std::string& error);
    bool loaded() const { return font_ != nullptr; }

    // The glyph of a character, baked on first use.
    const Glyph& Get(uint32_t codepoint);
    // Extra advance between two characters, in line units.
    float Kerning(uint32_t left, uint32_t right);
    // Baseline below the line's top, in line units.
    float ascent() const { return ascent_; }

    int width() const { return ATLAS_WIDTH; }
    int height() const { return height_; }
    // width() * height() distance values, top row first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Changes whenever pixels() change.
    uint32_t version() const { return version_; }

private:
    struct Font;
    struct Field;

    // Bakes `codepoint` into the atlas, from its distance field in `made` where one was made
    // already (which it then frees and empties).
    const Glyph& Bake(uint32_t codepoint, Field* made = nullptr);
    Field MakeField(int index) const;
    bool Place(int w, int h, int& x, int& y);

    std::unique_ptr<Font> font_;
    std::vector<uint8_t> fileBytes_;
    float scale_ = 0.0f;
    float ascent_ = 0.0f;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int height_ = 0;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    uint32_t version_ = 1;
};
