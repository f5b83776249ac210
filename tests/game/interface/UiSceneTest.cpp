// The example scene played through its buttons: the start screen, the HUD, the end screen and
// the restarts, as a player meets them.

#include "InterfaceFixture.h"
#include "platform/ui/Text.h"
#include "template/EndPanel.h"
#include "template/GamePanel.h"
#include "template/LevelManager.h"
#include "template/MainPanel.h"
#include "template/UIManager.h"

#include <gtest/gtest.h>

using namespace TamberTemplate;

namespace {

struct PanelState {
    bool active;
    float alpha;
    bool operator==(const PanelState&) const = default;
};

class ExampleScene : public UiSceneTest {
protected:
    PanelState State(const std::string& path) {
        Entity& e = Find(path);
        return {e.activeSelf(), e.GetComponent<CanvasGroup>()->alpha()};
    }
    std::string TextOf(const std::string& path) { return Get<Text>(path).text(); }
};

TEST_F(ExampleScene, StartScreenShowsTheLevelAndMoneyAndItsButtonStartsPlay) {
    {
        KeyValueStore seed(save.savePath());
        seed.SetInt("level", 3);
        seed.SetInt("money", 42);
        seed.Save();
    }
    Open();
    int starts = 0;
    LevelManager::instance->startEvent.AddListener([&] { ++starts; });
    world->Step(FRAME);

    EXPECT_EQ(TextOf("Canvas/MainPanel/LevelText"), "LEVEL 3");
    EXPECT_EQ(TextOf("Canvas/MainPanel/MoneyBox/MoneyText"), "42");
    EXPECT_EQ(State("Canvas/MainPanel"), (PanelState{true, 1.0f}));
    EXPECT_EQ(State("Canvas/GamePanel"), (PanelState{false, 0.0f}));
    EXPECT_EQ(State("Canvas/EndPanel"), (PanelState{false, 0.0f}));

    Tap("Canvas/MainPanel/StartButton");
    EXPECT_EQ(starts, 1);
    PanelState hud = State("Canvas/GamePanel");
    PanelState start = State("Canvas/MainPanel");
    EXPECT_TRUE(hud.active && start.active) << "both are on while the HUD fades in and the start screen out";
    EXPECT_GT(hud.alpha, 0.0f);
    EXPECT_LT(start.alpha, 1.0f);
    EXPECT_NEAR(hud.alpha + start.alpha, 1.0f, 1e-5f) << "the same ease over the same 0.5 s";

    Advance(0.5f);
    EXPECT_EQ(State("Canvas/GamePanel"), (PanelState{true, 1.0f}));
    EXPECT_EQ(State("Canvas/MainPanel"), (PanelState{false, 0.0f}));
    EXPECT_EQ(TextOf("Canvas/GamePanel/CoinPanel/Amount/MoneyText"), "42")
        << "the HUD counter shows the total";
}

TEST_F(ExampleScene, TheEndScreenShowsOnlyTheOutcomesVariantAndItsButtonReloadsTheScene) {
    for (bool success : {true, false}) {
        Open();
        world->Step(FRAME);
        Tap("Canvas/MainPanel/StartButton");
        Advance(0.5f);
        const std::string shown = success ? "Canvas/EndPanel/Success" : "Canvas/EndPanel/Fail";
        const std::string other = success ? "Canvas/EndPanel/Fail" : "Canvas/EndPanel/Success";
        RectTransform& title = Get<RectTransform>(shown + "/Title");
        const Vector2 rest = title.anchoredPosition();

        if (success) {
            LevelManager::instance->Success();
        } else {
            LevelManager::instance->Fail();
        }
        EXPECT_TRUE(Find(shown).activeSelf());
        EXPECT_FALSE(Find(other).activeSelf());
        EXPECT_EQ(title.anchoredPosition(), rest + Vector2(0.0f, 1000.0f))
            << "the title starts 1000 units up";
        EXPECT_EQ(Find(shown + "/ContinueButton").transform().localScale(), Vector3::zero);
        Advance(0.25f);
        EXPECT_GT(title.anchoredPosition().y, rest.y);
        EXPECT_LT(title.anchoredPosition().y, rest.y + 1000.0f);
        Advance(0.25f);
        EXPECT_EQ(title.anchoredPosition(), rest);
        EXPECT_EQ(Find(shown + "/ContinueButton").transform().localScale(), Vector3::one);
        EXPECT_EQ(State("Canvas/EndPanel"), (PanelState{true, 1.0f}));
        EXPECT_EQ(State("Canvas/GamePanel"), (PanelState{false, 0.0f}));

        const UIManager* before = UIManager::instance.Get();
        Tap(shown + "/ContinueButton");
        ASSERT_TRUE(UIManager::instance);
        EXPECT_NE(UIManager::instance.Get(), before) << "the scene was loaded anew";
        world->Step(FRAME);
        EXPECT_EQ(State("Canvas/MainPanel"), (PanelState{true, 1.0f}));
        EXPECT_EQ(State("Canvas/EndPanel"), (PanelState{false, 0.0f}));
    }
}

TEST_F(ExampleScene, TheHudsRestartButtonReloadsDuringPlayAndArrivedMoneyStaysSaved) {
    Open();
    world->Step(FRAME);
    Tap("Canvas/MainPanel/StartButton");
    Advance(0.5f);
    UIManager::instance->gamePanel->SpawnMoney(3);
    Advance(2.0f);
    EXPECT_EQ(Saved("money"), 3);

    const UIManager* before = UIManager::instance.Get();
    Tap("Canvas/GamePanel/RestartButton");
    EXPECT_NE(UIManager::instance.Get(), before);
    world->Step(FRAME);
    EXPECT_EQ(GameManager::instance->money, 3);
    EXPECT_EQ(Saved("money"), 3);
    EXPECT_EQ(TextOf("Canvas/MainPanel/MoneyBox/MoneyText"), "3");
}

} // namespace

namespace {

// A restart during a payout: coins that have landed are paid, the ones still flying pay as the
// scene takes them, and nothing pays twice.
TEST_F(ExampleScene, ARestartDuringAPayoutPaysEveryCoinExactlyOnce) {
    for (float restartAt : {0.125f, 1.0f, 1.5625f, 2.5f}) {
        {
            KeyValueStore reset(save.savePath());
            reset.SetInt("money", 0);
            reset.Save();
        }
        Open();
        world->Step(FRAME);
        Tap("Canvas/MainPanel/StartButton");
        Advance(0.5f);
        UIManager::instance->gamePanel->SpawnMoney(5);
        Advance(restartAt);
        const int landed = GameManager::instance->money;
        Tap("Canvas/GamePanel/RestartButton");
        EXPECT_EQ(GameManager::instance->money, 5)
            << "restart " << restartAt << " s into the payout, after " << landed << " landed";
        EXPECT_EQ(Saved("money"), 5);
        Advance(3.0f);
        EXPECT_EQ(GameManager::instance->money, 5) << "nothing paid again after the restart";
        EXPECT_EQ(Saved("money"), 5);
    }
}

} // namespace
