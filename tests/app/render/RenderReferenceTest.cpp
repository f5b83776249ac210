// The renderer against pictures kept in the repository: a fixed moment of a small scene with a
// piece of everything that is drawn (lit, cracked, textured, see-through and glowing meshes,
// a blob shadow, a sprite, a 3D label, particles, a depth of field softening what lies beyond
// the glass, a vignette and a UI canvas with an image, texts and a faded group), rendered
// off-screen through `dronerun shot`'s own code. A broken
// renderer changes the picture and fails here. Run with DRONERUN_UPDATE_REFERENCE=1 to write
// new reference pictures after a deliberate change of the look (and look at them).

#include "app/desktop/SdlOffscreenContext.h"
#include "app/frame/RgbaImage.h"
#include "app/headless/ShotRunner.h"
#include "app/render/OffscreenRenderer.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::filesystem::path FIXTURES =
    std::filesystem::path(DRONERUN_SOURCE_DIR) / "tests/app/fixtures/render";
const std::filesystem::path REFERENCE = std::filesystem::path(DRONERUN_SOURCE_DIR) / "tests/app/reference";

// Software rasterisers may round a few edge pixels differently across library versions.
constexpr int CHANNEL_TOLERANCE = 24;
constexpr double MAX_DIFFERING_SHARE = 0.01;

bool Updating() {
    const char* value = std::getenv("DRONERUN_UPDATE_REFERENCE");
    return value != nullptr && std::string(value) == "1";
}

ShotOptions Shot(const std::filesystem::path& out, double at, const std::filesystem::path& content = FIXTURES,
                 int level = 0) {
    ShotOptions options;
    options.contentDir = content.string();
    options.savePath = ":memory:";
    options.level = level;
    options.at = at;
    options.outFile = out.string();
    options.size = {270, 480};
    return options;
}

RgbaImage RenderShot(const std::string& name, double at, const std::filesystem::path& content = FIXTURES,
                     int level = 0) {
    std::filesystem::path out =
        std::filesystem::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()) + ".png");
    ShotOptions options = Shot(out, at, content, level);
    std::ostringstream messages;
    std::ostringstream errors;
    OffscreenRenderer renderer(SdlOffscreenContext::Make(), options.fontPath);
    EXPECT_EQ(ShotRunner(options, renderer).Run(messages, errors), 0) << errors.str();
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(RgbaImage::ReadPng(out, image, error)) << error;
    std::filesystem::remove(out);
    return image;
}

// The share of pixels where some channel differs by more than the tolerance.
double DifferingShare(const RgbaImage& a, const RgbaImage& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) > CHANNEL_TOLERANCE) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) / (a.pixels.size() / 4);
}

void ExpectMatchesReference(const RgbaImage& image, const std::string& name) {
    std::filesystem::path file = REFERENCE / (name + ".png");
    std::string error;
    if (Updating()) {
        ASSERT_TRUE(image.WritePng(file, error)) << error;
        GTEST_SKIP() << "wrote the reference picture " << file;
    }
    RgbaImage reference;
    ASSERT_TRUE(RgbaImage::ReadPng(file, reference, error))
        << error << " (make it with DRONERUN_UPDATE_REFERENCE=1)";
    ASSERT_EQ(image.width, reference.width);
    ASSERT_EQ(image.height, reference.height);
    double share = DifferingShare(image, reference);
    if (share > MAX_DIFFERING_SHARE) {
        std::filesystem::path seen = std::filesystem::path(testing::TempDir()) / (name + "-seen.png");
        image.WritePng(seen, error);
        FAIL() << share * 100 << "% of the pixels differ from " << file << "; the picture drawn is " << seen;
    }
}

} // namespace

TEST(RenderReferenceTest, StillLifeMatchesTheReferencePicture) {
    RgbaImage image = RenderShot("still-life", 0.5);
    ASSERT_EQ(image.width, 270);
    ASSERT_EQ(image.height, 480);
    ExpectMatchesReference(image, "still-life");
}

TEST(RenderReferenceTest, TheSameMomentRendersTheSamePixelsEveryTime) {
    RgbaImage first = RenderShot("again-1", 0.5);
    RgbaImage second = RenderShot("again-2", 0.5);
    ASSERT_FALSE(first.pixels.empty());
    EXPECT_TRUE(first.pixels == second.pixels);
}

TEST(RenderReferenceTest, LaterMomentsShowTheSceneMoving) {
    // The particles fly on; a renderer that drew a stale frame would show the same picture.
    RgbaImage early = RenderShot("early", 0.1);
    RgbaImage late = RenderShot("late", 1.5);
    EXPECT_GT(DifferingShare(early, late), 0.0);
}

TEST(RenderReferenceTest, AMomentOfTheFirstLevelMatchesItsPicture) {
    // The real game: level 1, started through the UI and flown by the auto bot for 6 s.
    RgbaImage image = RenderShot("level-1", 6.0, DRONERUN_CONTENT_DIR, 1);
    ASSERT_EQ(image.width, 270);
    ExpectMatchesReference(image, "level-1-at-6s");
}
