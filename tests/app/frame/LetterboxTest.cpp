#include "app/frame/Letterbox.h"

#include <gtest/gtest.h>

namespace {

const Vector2 LOGICAL{1080.0f, 1920.0f};

struct FitCase {
    Vector2 window;
    float scale;
    Vector2 origin;
};

} // namespace

TEST(LetterboxTest, FitsThePictureAndCentresItBetweenBars) {
    const FitCase cases[] = {
        {{540, 960}, 0.5f, {0, 0}},     // same shape: no bars
        {{800, 960}, 0.5f, {130, 0}},   // wider: bars left and right
        {{540, 1200}, 0.5f, {0, 120}},  // taller: bars above and below
        {{2160, 1920}, 1.0f, {540, 0}}, // landscape screen
    };
    for (const FitCase& c : cases) {
        Letterbox box(LOGICAL, c.window);
        EXPECT_FLOAT_EQ(box.scale(), c.scale) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(box.pictureOrigin(), c.origin) << c.window.x << "x" << c.window.y;
    }
}

TEST(LetterboxTest, MapsWindowPointsToLogicalPixelsWithYUpAndBack) {
    Letterbox box(LOGICAL, {800, 960});
    struct Row {
        Vector2 window;
        Vector2 logical;
    };
    const Row rows[] = {
        {{130, 960}, {0, 0}},                              // lower-left corner of the picture
        {{670, 0}, {1080, 1920}},                          // upper-right corner
        {{400, 480}, {540, 960}},                          // middle
        {{140, 950}, {20, 20}},   {{0, 480}, {-260, 960}}, // on the left bar: off the picture
    };
    for (const Row& row : rows) {
        EXPECT_EQ(box.ToLogical(row.window), row.logical) << row.window.x << "," << row.window.y;
        EXPECT_EQ(box.ToWindow(row.logical), row.window);
    }
    EXPECT_TRUE(box.Contains({130, 960}));
    EXPECT_TRUE(box.Contains({400, 480}));
    EXPECT_FALSE(box.Contains({129, 480}));
    EXPECT_FALSE(box.Contains({671, 480}));
}

TEST(LetterboxTest, FitsInWholeDrawablePixelsOnHiDpiScreens) {
    // A window of 800 x 960 units drawn at twice the pixels.
    EXPECT_EQ(Letterbox::Fit(LOGICAL, {1600, 1920}), (Letterbox::PixelRect{260, 0, 1080, 1920}));
    EXPECT_EQ(Letterbox::Fit(LOGICAL, {1080, 1920}), (Letterbox::PixelRect{0, 0, 1080, 1920}));
    EXPECT_EQ(Letterbox::Fit(LOGICAL, {541, 960}), (Letterbox::PixelRect{0, 0, 540, 960}));
}

TEST(LetterboxTest, AMinimisedWindowKeepsTheMappingDefined) {
    Letterbox box(LOGICAL, {0, 0});
    Vector2 p = box.ToLogical({10, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}
