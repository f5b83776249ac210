#include "app/frame/GlyphAtlas.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace {

constexpr int INITIAL_HEIGHT = 512;
constexpr int MAX_HEIGHT = 8192;
// 128 on the outline; one baked pixel of distance is this many steps, so the field fades out
// FIELD_PADDING pixels from the edge on both sides.
constexpr unsigned char ON_EDGE = 128;
constexpr float DISTANCE_PER_PIXEL = 128.0f / GlyphAtlas::FIELD_PADDING;
// The glyphs baked up front: printable ASCII.
constexpr uint32_t FIRST_BAKED = 32;
constexpr uint32_t END_BAKED = 127;
// Threads that work out their distance fields.
constexpr size_t BAKERS = 4;

} // namespace

struct GlyphAtlas::Font {
    stbtt_fontinfo info{};
};

// A glyph's distance field as stb_truetype makes it (none for a blank glyph), freed once it is
// in the atlas.
struct GlyphAtlas::Field {
    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int xoff = 0;
    int yoff = 0;
};

GlyphAtlas::Field GlyphAtlas::MakeField(int index) const {
    Field field;
    field.data = stbtt_GetGlyphSDF(&font_->info, scale_, index, FIELD_PADDING, ON_EDGE, DISTANCE_PER_PIXEL,
                                   &field.width, &field.height, &field.xoff, &field.yoff);
    return field;
}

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
    // else is rare enough to bake when first shown. The distance fields, nearly all of the
    // work, are made on a few threads at once (stb_truetype only reads the font); the glyphs
    // then go into the atlas in order, so it comes out as if each were baked in turn.
    std::vector<Field> fields(END_BAKED - FIRST_BAKED);
    auto make = [&](size_t first, size_t step) {
        for (size_t i = first; i < fields.size(); i += step) {
            if (int index = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(FIRST_BAKED + i));
                index != 0) {
                fields[i] = MakeField(index);
            }
        }
    };
#if defined(__EMSCRIPTEN__)
    // A browser build has no threads.
    make(0, 1);
#else
    {
        std::vector<std::jthread> bakers;
        for (size_t first = 1; first < BAKERS; ++first) {
            bakers.emplace_back(make, first, BAKERS);
        }
        make(0, BAKERS);
    }
#endif
    for (uint32_t c = FIRST_BAKED; c < END_BAKED; ++c) {
        Bake(c, &fields[c - FIRST_BAKED]);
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

const GlyphAtlas::Glyph& GlyphAtlas::Bake(uint32_t codepoint, Field* made) {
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

    const Field field = made != nullptr && made->data != nullptr ? *made : MakeField(index);
    if (made != nullptr) {
        made->data = nullptr;
    }
    const int w = field.width;
    const int h = field.height;
    int x = 0;
    int y = 0;
    if (field.data != nullptr && w > 0 && h > 0 && Place(w, h, x, y)) {
        for (int row = 0; row < h; ++row) {
            std::memcpy(&pixels_[static_cast<size_t>(y + row) * ATLAS_WIDTH + x], field.data + row * w,
                        static_cast<size_t>(w));
        }
        glyph.x = x;
        glyph.y = y;
        glyph.width = w;
        glyph.height = h;
        glyph.left = static_cast<float>(field.xoff) / BAKE_PIXEL_HEIGHT;
        glyph.top = static_cast<float>(field.yoff) / BAKE_PIXEL_HEIGHT;
        ++version_;
    }
    if (field.data != nullptr) {
        stbtt_FreeSDF(field.data, nullptr);
    }
    return glyphs_[codepoint] = glyph;
}
