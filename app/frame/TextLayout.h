#pragma once
// Lays a UTF-8 string out in a box, as canvas texts and 3D labels are drawn: lines break at
// '\n' and, when wrapping, before a word that would cross the box's right edge (a word longer
// than the box keeps a line of its own); `fontSize` units per line; the block of lines is
// placed in the box by the alignment, each line aligned on its own. Text may overflow the box;
// nothing is clipped. Bad UTF-8 bytes are shown as '?'.
//
// Quads are in box space (origin at the box's lower-left corner, Y up, the caller's units) with
// atlas rectangles in pixels, so they stay valid if the atlas grows before they are drawn.

#include "core/Vector2.h"
#include "platform/ui/TextAlignment.h"

#include <cstdint>
#include <string_view>
#include <vector>

class GlyphAtlas;

struct GlyphQuad {
    Vector2 min;
    Vector2 max;
    // Atlas pixels: `atlasMin` is the glyph's top-left texel, `atlasMax` its bottom-right.
    Vector2 atlasMin;
    Vector2 atlasMax;
};

class TextLayout {
public:
    explicit TextLayout(GlyphAtlas& atlas) : atlas_(atlas) {}

    // Replaces `out` with the glyph quads of `text`. Returns the number of lines.
    int Layout(std::string_view text, float fontSize, Vector2 boxSize, TextAlignment alignment, bool wrap,
               std::vector<GlyphQuad>& out);

    // The width of one line of text (no line breaks looked at) at a font size.
    float LineWidth(std::string_view text, float fontSize);

    static void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

private:
    struct Line {
        size_t begin;
        size_t end;
        float width;
    };

    float Width(size_t begin, size_t end, float fontSize);
    void BreakLines(float fontSize, float boxWidth, bool wrap);

    GlyphAtlas& atlas_;
    std::vector<uint32_t> codepoints_;
    std::vector<Line> lines_;
};
