// The real game scene rendered off-screen on its first frame: the start screen's level text is
// drawn, in its own colour, inside its own rect.

#include "app/desktop/DesktopFixture.h"
#include "app/desktop/SdlOffscreenContext.h"
#include "app/headless/GameSession.h"
#include "app/render/OffscreenRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "template/MainPanel.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using TamberTemplate::MainPanel;

TEST(StartScreenRenderTest, TheLevelTextIsDrawnOnTheStartScreen) {
    WorldOptions options = DesktopWorldOptions();
    GameSession session(options, 1);
    std::ostringstream err;
    ASSERT_TRUE(session.Start(err)) << err.str();
    session.Step();

    // A missing canvas and a canvas without the panel both end as null, so the assertion below
    // reports either one instead of a crash.
    MainPanel* panel = session.world().Find("Canvas") != nullptr
                           ? session.world().Find("Canvas")->GetComponentInChildren<MainPanel>()
                           : nullptr;
    ASSERT_NE(panel, nullptr) << "the game scene has a start screen under its canvas";
    Text* text = panel->levelText.Get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "LEVEL 1");

    OffscreenRenderer renderer{SdlOffscreenContext::Make()};
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(renderer.Open("", error)) << error;
    ASSERT_TRUE(renderer.Render(session.world(), image, error)) << error;

    Vector3 corners[4];
    text->rectTransform()->GetWorldCorners(corners);
    Color want = text->finalColor();
    int matching = 0;
    for (int y = 0; y < image.height; ++y) {
        // Image rows count downwards and the rect's y upwards, so the row is turned over: in an
        // image 480 rows high, row 0 stands at y 479. corners[0] serves as the lower left of the
        // rect and corners[2] as its upper right.
        float ly = static_cast<float>(image.height - 1 - y);
        if (ly < corners[0].y || ly > corners[2].y) {
            continue;
        }
        for (int x = static_cast<int>(corners[0].x); x <= static_cast<int>(corners[2].x) && x < image.width;
             ++x) {
            // The rect may begin left of the picture; such columns are passed over before a pixel
            // is read.
            if (x < 0) {
                continue;
            }
            Color c = image.ColorAt(x, y);
            // 0.08 is about 20 steps of 255 in each channel, so edge pixels blended further
            // towards the background are not counted. Alpha is not compared.
            if (std::fabs(c.r - want.r) < 0.08f && std::fabs(c.g - want.g) < 0.08f &&
                std::fabs(c.b - want.b) < 0.08f) {
                ++matching;
            }
        }
    }
    // "LEVEL 1" in large bold capitals covers thousands of pixels of its colour.
    EXPECT_GT(matching, 2000);
}

} // namespace
