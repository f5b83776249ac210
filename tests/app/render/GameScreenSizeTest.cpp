// The real game scene on screens of other sizes than the phone's 1080 x 1920: the interface is
// laid out for that size and scaled to fit, so its elements take the same share of a smaller
// screen of the same shape, stay on screen at other shapes, and everything that works in screen
// points still works: a tap on the start button starts the level, the battery bar slides to its
// place, the reward's coins scatter as far as the layout says and fly to the money counter,
// the steering hint's hand circles the middle of the screen.

#include "app/desktop/DesktopFixture.h"
#include "app/headless/GameSession.h"
#include "app/headless/SimRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "template/BatteryPanel.h"
#include "template/CoinPiece.h"
#include "template/GamePanel.h"
#include "template/MainPanel.h"
#include "template/TutorialPanel.h"
#include "template/UIManager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

using TamberTemplate::GamePanel;
using TamberTemplate::MainPanel;
using TamberTemplate::UIManager;

std::unique_ptr<GameSession> StartedOn(Vector2 screen) {
    WorldOptions options = DesktopWorldOptions();
    options.screenSize = screen;
    auto session = std::make_unique<GameSession>(options, 1);
    std::ostringstream err;
    EXPECT_TRUE(session->Start(err)) << err.str();
    // The first frame builds the level and shows the start screen.
    session->Step();
    return session;
}

// An element's world rect as shares of the screen: lower-left x, y, then upper-right x, y.
std::array<float, 4> ShareOfScreen(const RectTransform& rect, Vector2 screen) {
    Vector3 corners[4];
    rect.GetWorldCorners(corners);
    return {corners[0].x / screen.x, corners[0].y / screen.y, corners[2].x / screen.x,
            corners[2].y / screen.y};
}

// Everything the start screen draws (its level text, money box, start button, settings),
// by parent and name.
std::map<std::string, const RectTransform*> StartScreenParts() {
    std::map<std::string, const RectTransform*> parts;
    MainPanel* panel = UIManager::instance->mainPanel.Get();
    for (Graphic* graphic : panel->entity().GetComponentsInChildren<Graphic>()) {
        parts[graphic->transform().parent()->entity().name() + "/" + graphic->name()] =
            graphic->rectTransform();
    }
    return parts;
}

Entity& Craft(World& world) {
    Entity* craft = world.Find("Craft");
    EXPECT_NE(craft, nullptr);
    return *craft;
}

} // namespace

TEST(GameScreenSizeTest, TheStartScreenTakesTheSameShareOfAScreenOfTheSameShape) {
    const Vector2 phone{1080, 1920};
    auto big = StartedOn(phone);
    std::map<std::string, std::array<float, 4>> expected;
    for (const auto& [name, rect] : StartScreenParts()) {
        expected[name] = ShareOfScreen(*rect, phone);
    }
    ASSERT_GE(expected.size(), 8u) << "the start screen has its button, texts, money box and settings";
    big.reset();

    const Vector2 small{270, 480};
    auto session = StartedOn(small);
    EXPECT_NEAR(UIManager::instance->canvasSize.x, 1080, 1e-3) << "the canvas keeps its layout size";
    EXPECT_NEAR(UIManager::instance->canvasSize.y, 1920, 1e-3);
    for (const auto& [name, rect] : StartScreenParts()) {
        ASSERT_TRUE(expected.count(name)) << name;
        std::array<float, 4> share = ShareOfScreen(*rect, small);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(share[i], expected[name][i], 1e-4) << name << " corner value " << i;
        }
    }
}

TEST(GameScreenSizeTest, EveryPartOfTheStartScreenStaysOnScreenWhateverItsShape) {
    for (Vector2 screen : {Vector2(1920, 1080), Vector2(600, 1920), Vector2(300, 300)}) {
        auto session = StartedOn(screen);
        for (const auto& [name, rect] : StartScreenParts()) {
            std::array<float, 4> share = ShareOfScreen(*rect, screen);
            EXPECT_GE(share[0], -1e-4) << name << " at " << screen.x << "x" << screen.y;
            EXPECT_GE(share[1], -1e-4) << name << " at " << screen.x << "x" << screen.y;
            EXPECT_LE(share[2], 1 + 1e-4) << name << " at " << screen.x << "x" << screen.y;
            EXPECT_LE(share[3], 1 + 1e-4) << name << " at " << screen.x << "x" << screen.y;
        }
    }
}

TEST(GameScreenSizeTest, OnASmallScreenATapOnStartStartsTheLevel) {
    auto session = StartedOn({270, 480});
    World& world = session->world();
    Vector2 start;
    std::string error;
    ASSERT_TRUE(SimRunner::FindStartButton(world, start, error)) << error;
    EXPECT_LT(start.x, 270);
    EXPECT_LT(start.y, 480);
    const float z = Craft(world).transform().position().z;
    world.Pointer().Down(start.x, start.y);
    world.Pointer().Up(start.x, start.y);
    session->StepSeconds(1.0f);
    EXPECT_FALSE(UIManager::instance->mainPanel->IsVisible());
    EXPECT_TRUE(UIManager::instance->gamePanel->IsVisible());
    EXPECT_GT(Craft(world).transform().position().z, z + 1.0f) << "the craft flies";
}

TEST(GameScreenSizeTest, TheBatteryBarTheCoinsAndTheHintKeepTheirLayoutOnASmallScreen) {
    const Vector2 screen{270, 480};
    const float scale = screen.x / 1080;
    auto session = StartedOn(screen);
    GamePanel& panel = *UIManager::instance->gamePanel;
    panel.Active(true);

    BatteryPanel& battery = *panel.batteryPanel;
    RectTransform& bar = *battery.GetComponent<RectTransform>();
    battery.SetPanelStatus(true);
    session->StepSeconds(0.6f);
    EXPECT_NEAR(bar.anchoredPosition().x, 150, 0.01) << "shown 150 layout units in from the left edge";
    EXPECT_NEAR(bar.position().x, 150 * scale, 0.01);
    battery.SetPanelStatus(false);
    session->StepSeconds(0.6f);
    EXPECT_NEAR(bar.anchoredPosition().x, -150, 0.01);

    const int coins = 12;
    panel.SpawnMoney(coins);
    // Sent out as the panel's last children, like coins made for the award.
    std::vector<Transform*> spawned;
    for (int i = std::max(0, panel.transform().childCount() - coins); i < panel.transform().childCount();
         ++i) {
        Transform* coin = panel.transform().GetChild(i);
        if (coin->entity().activeSelf() && coin->entity().GetComponent<CoinPiece>() != nullptr) {
            spawned.push_back(coin);
        }
    }
    ASSERT_EQ(spawned.size(), static_cast<size_t>(coins));
    // Each coin starts within 150 layout units of one place, so no two lie further apart than
    // twice that on the screen.
    for (Transform* a : spawned) {
        for (Transform* b : spawned) {
            EXPECT_LE((a->position() - b->position()).magnitude(), 2 * 150 * scale + 0.01) << "scattered";
        }
    }
    // After the pop and the flight every coin sits on the money counter's coin icon.
    session->StepSeconds(1.25f);
    const Vector3 icon = panel.coinIconPos->position();
    for (Transform* coin : spawned) {
        EXPECT_NEAR(coin->position().x, icon.x, 0.01);
        EXPECT_NEAR(coin->position().y, icon.y, 0.01);
    }
    // Landed and paid before the scene goes.
    session->StepSeconds(1.0f);

    // The steering hint's hand circles the middle of the screen, 200 layout units out.
    TutorialPanel& tutorial = *UIManager::instance->tutorialPanel;
    tutorial.StartTutorialCircle(nullptr, "Swerve To Control", 90.0f, true);
    for (int frame = 0; frame < 30; ++frame) {
        session->Step();
        Vector3 hand = tutorial.hand->rectTransform()->position();
        EXPECT_NEAR((Vector2(hand.x, hand.y) - screen * 0.5f).magnitude(), 200 * scale, 0.05) << frame;
    }
}
