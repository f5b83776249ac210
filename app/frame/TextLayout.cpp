/*
 * Turns text into glyph quads in three steps over shared scratch buffers: DecodeUtf8 fills
 * codepoints_, BreakLines cuts them into index ranges in lines_, and Layout places each range and
 * emits its quads. BreakLines and Width read whatever codepoints_ last held, so decoding has to
 * come first, and LineWidth overwrites the same buffer.
 */
#include "app/frame/TextLayout.h"

#include "app/frame/GlyphAtlas.h"

namespace {

constexpr uint32_t REPLACEMENT = '?';

bool IsSpace(uint32_t c) {
    return c == ' ' || c == '\t';
}

} // namespace

void TextLayout::DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t c = 0;
        // The lead byte's high bits give the number of continuation bytes, each adding six bits:
        // C3 A9 becomes (0x03 << 6) | 0x29 = 0xE9.
        if (byte < 0x80) {
            c = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            extra = 3;
        } else {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; valid && k <= extra; ++k) {
            // A sequence cut off by the end of the text is treated like any other bad one.
            if (i + k >= text.size()) {
                valid = false;
                break;
            }
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Skip only the lead byte, so a stray byte does not swallow the character after it.
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
}

// Kerning is added only between neighbours inside the range, so a line's last glyph is not kerned
// against the next line's first. An empty range is 0 wide.
float TextLayout::Width(size_t begin, size_t end, float fontSize) {
    float width = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        width += atlas_.Get(codepoints_[i]).advance;
        if (i + 1 < end) {
            width += atlas_.Kerning(codepoints_[i], codepoints_[i + 1]);
        }
    }
    return width * fontSize;
}

float TextLayout::LineWidth(std::string_view text, float fontSize) {
    DecodeUtf8(text, codepoints_);
    return Width(0, codepoints_.size(), fontSize);
}

void TextLayout::BreakLines(float fontSize, float boxWidth, bool wrap) {
    lines_.clear();
    size_t paragraph = 0;
    const size_t count = codepoints_.size();
    // `<=` rather than `<`, so empty text still makes one empty line and "a\n" makes two lines.
    while (paragraph <= count) {
        size_t paragraphEnd = paragraph;
        while (paragraphEnd < count && codepoints_[paragraphEnd] != '\n') {
            ++paragraphEnd;
        }
        size_t lineBegin = paragraph;
        if (wrap && boxWidth > 0.0f) {
            // Greedy: take words while the line, without its trailing blanks, still fits.
            size_t lineEnd = lineBegin;
            size_t cursor = lineBegin;
            while (cursor < paragraphEnd) {
                // Each step takes the blanks before a word together with the word, so a break can
                // leave those blanks out of both lines.
                size_t wordEnd = cursor;
                while (wordEnd < paragraphEnd && IsSpace(codepoints_[wordEnd])) {
                    ++wordEnd;
                }
                while (wordEnd < paragraphEnd && !IsSpace(codepoints_[wordEnd])) {
                    ++wordEnd;
                }
                // The first test keeps an overlong word from leaving an empty line before it. With
                // glyphs 1 wide and a box of 5, "aa bb cc" reaches width 5 after "bb" and still
                // fits; "cc" would make it 8, so the line [0, 5) is stored and the next begins at
                // 6, past the blank.
                if (lineEnd > lineBegin && Width(lineBegin, wordEnd, fontSize) > boxWidth) {
                    lines_.push_back({lineBegin, lineEnd, Width(lineBegin, lineEnd, fontSize)});
                    lineBegin = lineEnd;
                    while (lineBegin < paragraphEnd && IsSpace(codepoints_[lineBegin])) {
                        ++lineBegin;
                    }
                }
                lineEnd = wordEnd;
                cursor = wordEnd;
            }
            lines_.push_back({lineBegin, paragraphEnd, Width(lineBegin, paragraphEnd, fontSize)});
        } else {
            lines_.push_back({lineBegin, paragraphEnd, Width(lineBegin, paragraphEnd, fontSize)});
        }
        paragraph = paragraphEnd + 1;
    }
}

int TextLayout::Layout(std::string_view text, float fontSize, Vector2 boxSize, TextAlignment alignment,
                       bool wrap, std::vector<GlyphQuad>& out) {
    out.clear();
    DecodeUtf8(text, codepoints_);
    BreakLines(fontSize, boxSize.x, wrap);

    const float horizontal = HorizontalFraction(alignment);
    const float vertical = VerticalFraction(alignment);
    const float blockHeight = static_cast<float>(lines_.size()) * fontSize;
    // At fraction 1 the block hangs from the box's top, at 0 it stands on the bottom. A box 100
    // high with two lines of 20 at 0.5 gives 50 + 20 = 70, so the block spans 70 down to 30.
    const float top = boxSize.y * vertical + blockHeight * (1.0f - vertical);
    for (size_t lineIndex = 0; lineIndex < lines_.size(); ++lineIndex) {
        const Line& line = lines_[lineIndex];
        float baseline = top - static_cast<float>(lineIndex) * fontSize - atlas_.ascent() * fontSize;
        // Negative when the line is wider than the box: a centred line then sticks out equally on
        // both sides.
        float pen = (boxSize.x - line.width) * horizontal;
        for (size_t i = line.begin; i < line.end; ++i) {
            const GlyphAtlas::Glyph& glyph = atlas_.Get(codepoints_[i]);
            // A glyph without a bitmap gives no quad but still moves the pen.
            if (glyph.width > 0) {
                float x0 = pen + glyph.left * fontSize;
                // `top` counts downward from the baseline while box space has Y up, hence the
                // subtraction.
                float y1 = baseline - glyph.top * fontSize;
                // Bitmap sizes are in baked pixels, unlike the offsets and advances, which scale
                // by fontSize alone. At half the bake height, a bitmap 24 pixels wide covers 12
                // units.
                float scale = fontSize / GlyphAtlas::BAKE_PIXEL_HEIGHT;
                GlyphQuad quad;
                quad.min = {x0, y1 - static_cast<float>(glyph.height) * scale};
                quad.max = {x0 + static_cast<float>(glyph.width) * scale, y1};
                quad.atlasMin = {static_cast<float>(glyph.x), static_cast<float>(glyph.y)};
                quad.atlasMax = {static_cast<float>(glyph.x + glyph.width),
                                 static_cast<float>(glyph.y + glyph.height)};
                out.push_back(quad);
            }
            pen += glyph.advance * fontSize;
            if (i + 1 < line.end) {
                // The same sum as in Width, so the pen ends where the line's measured width said
                // it would.
                pen += atlas_.Kerning(codepoints_[i], codepoints_[i + 1]) * fontSize;
            }
        }
    }
    return static_cast<int>(lines_.size());
}
