#include "app/frame/GlyphAtlas.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace {

constexpr int INITIAL_HEIGHT = 512;
constexpr int MAX_HEIGHT = 8192;
// 128 on the outline; one baked pixel of distance is this many steps, so the field fades out
// FIELD_PADDING pixels from the edge on both sides.
constexpr unsigned char ON_EDGE = 128;
constexpr float DISTANCE_PER_PIXEL = 128.0f / GlyphAtlas::FIELD_PADDING;

} // namespace

struct GlyphAtlas::Font {
    stbtt_fontinfo info{};
};

GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

std::filesystem::path GlyphAtlas::DefaultFontPath() {
    static const char* const CANDIDATES[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
        "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
    };
    for (const char* candidate : CANDIDATES) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

bool GlyphAtlas::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the font file";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = std::make_unique<Font>();
    int offset = bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, bytes.data(), offset)) {
        error = file.string() + ": not a TrueType font";
        return false;
    }
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &lineGap);
    if (ascent - descent <= 0) {
        error = file.string() + ": the font has no usable line height";
        return false;
    }
    // stb_truetype keeps pointers into the bytes, so they move in only after the checks.
    fileBytes_ = std::move(bytes);
    font->info.data = fileBytes_.data();
    font_ = std::move(font);
    scale_ = stbtt_ScaleForPixelHeight(&font_->info, static_cast<float>(BAKE_PIXEL_HEIGHT));
    ascent_ = static_cast<float>(ascent) / static_cast<float>(ascent - descent);

    glyphs_.clear();
    height_ = INITIAL_HEIGHT;
    pixels_.assign(static_cast<size_t>(ATLAS_WIDTH) * height_, 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    // Only printable ASCII up front: baking is the bulk of the start-up time, and everything
    // else is rare enough to bake when first shown.
    for (uint32_t c = 32; c < 127; ++c) {
        Bake(c);
    }
    ++version_;
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(uint32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) {
        return it->second;
    }
    return Bake(codepoint);
}

float GlyphAtlas::Kerning(uint32_t left, uint32_t right) {
    if (!font_) {
        return 0.0f;
    }
    int kern = stbtt_GetGlyphKernAdvance(&font_->info, Get(left).fontGlyph, Get(right).fontGlyph);
    return static_cast<float>(kern) * scale_ / BAKE_PIXEL_HEIGHT;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w > ATLAS_WIDTH) {
        return false;
    }
    if (shelfX_ + w > ATLAS_WIDTH) {
        shelfY_ += shelfHeight_ + 1;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    while (shelfY_ + h > height_) {
        if (height_ * 2 > MAX_HEIGHT) {
            return false;
        }
        // Rows keep their place: the new space is added below.
        height_ *= 2;
        pixels_.resize(static_cast<size_t>(ATLAS_WIDTH) * height_, 0);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Bake(uint32_t codepoint) {
    Glyph glyph;
    if (!font_) {
        return glyphs_[codepoint] = glyph;
    }
    int index = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codepoint));
    if (index == 0 && codepoint != '?') {
        // The font lacks it: share the question mark's glyph.
        Glyph question = Get('?');
        return glyphs_[codepoint] = question;
    }
    glyph.fontGlyph = index;
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font_->info, index, &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * scale_ / BAKE_PIXEL_HEIGHT;

    int w = 0;
    int h = 0;
    int xoff = 0;
    int yoff = 0;
    unsigned char* field = stbtt_GetGlyphSDF(&font_->info, scale_, index, FIELD_PADDING, ON_EDGE,
                                             DISTANCE_PER_PIXEL, &w, &h, &xoff, &yoff);
    int x = 0;
    int y = 0;
    if (field != nullptr && w > 0 && h > 0 && Place(w, h, x, y)) {
        for (int row = 0; row < h; ++row) {
            std::memcpy(&pixels_[static_cast<size_t>(y + row) * ATLAS_WIDTH + x], field + row * w,
                        static_cast<size_t>(w));
        }
        glyph.x = x;
        glyph.y = y;
        glyph.width = w;
        glyph.height = h;
        glyph.left = static_cast<float>(xoff) / BAKE_PIXEL_HEIGHT;
        glyph.top = static_cast<float>(yoff) / BAKE_PIXEL_HEIGHT;
        ++version_;
    }
    if (field != nullptr) {
        stbtt_FreeSDF(field, nullptr);
    }
    return glyphs_[codepoint] = glyph;
}
