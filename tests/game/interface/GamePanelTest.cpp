/*
 * Follows an award of money from SpawnMoney to the number on the HUD. The total in game->money and
 * the saved figure rise at once, while game->shownMoney goes up by one for each coin that lands;
 * the money text then rolls up to it and the counter box punches in size. Landed coins are
 * switched off and kept for later awards. The fixture builds a small HUD by hand and sets its
 * references before the first step. Where two flights are compared, the random seed is set anew
 * before each.
 */
#include "template/GamePanel.h"

#include "InterfaceFixture.h"
#include "core/Random.h"
#include "platform/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "template/CoinPiece.h"
#include "template/UIManager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using TamberTemplate::GamePanel;
using TamberTemplate::UIManager;

namespace {

// The HUD on its own: the counter box (coin icon at child 0, the money text at child 1, child
// 0), a restart button, and a hub that holds the HUD so arriving coins find it.
class Hud : public InterfaceTest {
protected:
    Hud() {
        // The saved, total and shown figures start equal, so a later gap between them comes from
        // the award under test.
        data->SetMoney(10);
        game->money = 10;
        game->shownMoney = 10;
        panel = &AddPanel<GamePanel>("GamePanel");
        Entity& hudEntity = panel->entity();
        box = &Element("CoinPanel", At({200.0f, 1800.0f}, {320.0f, 120.0f}), &hudEntity);
        icon = &Element("CoinIcon", At({80.0f, 60.0f}, {90.0f, 90.0f}), &box->entity());
        RectTransform& amount = Element("Amount", At({200.0f, 60.0f}, {200.0f, 100.0f}), &box->entity());
        text = &Element("MoneyText", Stretch(), &amount.entity()).entity().AddComponent<Text>();
        RectTransform& restart = Element("RestartButton", At({1000.0f, 1840.0f}), &hudEntity);
        restart.entity().AddComponent<Image>();
        restart.entity().AddComponent<Button>();
        // Wired before the step at the end of this constructor, which gives the panel its first
        // frame.
        panel->coinPanelRect = box;
        panel->coinIconPos = icon;
        panel->restartButtonRect = &restart;

        // The hub's own start would swap the screens; only its reference to the HUD is needed.
        Entity& hubEntity = world->CreateEntity("Hub");
        // Switched off before the UIManager is added, so that adding the component cannot set off
        // its start.
        hubEntity.SetActive(false);
        UIManager& hub = hubEntity.AddComponent<UIManager>();
        hub.gamePanel = panel;
        UIManager::instance = &hub;
        Step();
    }

    // The coins on show (a landed coin rests, switched off, until the next award).
    std::vector<CoinPiece*> Coins() const { return panel->entity().GetComponentsInChildren<CoinPiece>(); }
    // Every coin the panel holds, resting ones too.
    size_t CoinsMade() const { return panel->entity().GetComponentsInChildren<CoinPiece>(true).size(); }
    float BoxScale() const { return box->transform().localScale().x; }

    GamePanel* panel = nullptr;
    RectTransform* box = nullptr;
    RectTransform* icon = nullptr;
    Text* text = nullptr;
};

TEST_F(Hud, BeforeItsFirstFrameTheCounterShowsTheTotal) {
    // The fixture leaves the text unset, so the 10 was written by the panel.
    EXPECT_EQ(text->text(), "10");
}

TEST_F(Hud, SpawnMoneySavesTheWholeAmountAtOnceAndTheCounterCountsTheCoinsAsTheyArrive) {
    int total = 10;
    for (int amount : {-3, 0, 1, 6}) {
        panel->SpawnMoney(amount);
        // A negative amount counts as zero: no coin flies and the total does not go down.
        const int coins = std::max(amount, 0);
        EXPECT_EQ(static_cast<int>(Coins().size()), coins) << "one coin per unit, none for " << amount;
        EXPECT_EQ(game->money, total + coins);
        EXPECT_EQ(data->money, total + coins);
        EXPECT_EQ(Saved("money"), total + coins) << "the whole award is saved before any coin flies";
        // Coins land between 1.5 and 1.7 s after the award. With total at 11 and an amount of 6,
        // money is 17 at once, while shownMoney is still 11 at 1.4375 s and reaches 17 by 1.8125
        // s.
        Advance(1.4375f);
        EXPECT_EQ(game->shownMoney, total) << "no coin arrives before 1.5 s";
        Advance(0.375f);
        total += coins;
        EXPECT_EQ(game->shownMoney, total) << "all " << coins << " arrived by 1.7 s";
        EXPECT_EQ(Saved("money"), total) << "landing coins write nothing more";
        EXPECT_TRUE(Coins().empty()) << "each coin rests once it lands";
        // Gives the roll started by the last landing time to reach its target.
        Advance(0.3125f);
        EXPECT_EQ(text->text(), std::to_string(total));
    }
}

TEST_F(Hud, CoinsInFlightWhenTheGameShutsDownAreAlreadySavedAndCountOnce) {
    panel->SpawnMoney(3);
    Advance(0.5f);
    ASSERT_EQ(Coins().size(), 3u);
    EXPECT_EQ(Saved("money"), 13) << "saved before the coins land";
    LogCapture log;
    // From here on the test reads just the log and the saved data, because panel, box, icon and
    // text point into the world that ends here.
    world.reset();
    // The streamed message is evaluated when the expectation fails and not otherwise, so front()
    // is not called on an empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_EQ(Saved("money"), 13) << "coins that go unlanded pay nothing more";
}

TEST_F(Hud, TwoAwardsInQuickSuccessionFlyIndependently) {
    panel->SpawnMoney(3);
    Advance(0.125f);
    panel->SpawnMoney(4);
    EXPECT_EQ(Coins().size(), 7u);
    // Long enough for both awards to land: 10 + 3 + 4 = 17. The second set out 0.125 s after the
    // first and must neither restart nor drop its coins.
    Advance(2.5f);
    EXPECT_EQ(game->shownMoney, 17);
    EXPECT_EQ(Saved("money"), 17);
    EXPECT_EQ(text->text(), "17");
}

TEST_F(Hud, ACoinPopsInFliesToTheIconShrinksAndPaysOneAsItVanishes) {
    panel->SpawnMoney(1);
    ASSERT_EQ(Coins().size(), 1u);
    // Taken while the coin is on show, since Coins() no longer lists it once it lands. The
    // reference stays good because the coin is kept and not destroyed.
    Transform& coin = Coins().front()->transform();
    const Vector3 spawned = coin.position();
    const Vector3 centre{540.0f, 960.0f, 0.0f}; // the template's place on the full-screen HUD
    EXPECT_LE(Vector3::Distance(spawned, centre), 150.0f + 1e-3f);
    EXPECT_EQ(coin.localScale(), Vector3::zero) << "the template starts at nothing and pops in";

    Advance(0.4375f);
    EXPECT_EQ(coin.position(), spawned) << "it waits where it appeared while it pops in";
    EXPECT_GT(coin.localScale().x, 0.0f);
    Advance(0.8125f); // 1.25 s: past the flight, which ends by r + 1.0 <= 1.2 s
    EXPECT_LT(Vector3::Distance(coin.position(), icon->transform().position()), 1e-3f);
    float seconds = 1.25f;
    // Looks frame by frame for the payment, due at r + 1.5 s with a delay r of at most 0.2 s. The
    // limit of 2 s ends the loop if the coin does not pay, and the extra FRAME below allows for
    // the step on which the payment is seen.
    while (game->shownMoney == 10 && seconds < 2.0f) {
        Step();
        seconds += FRAME;
    }
    EXPECT_GE(seconds, 1.5f);
    EXPECT_LE(seconds, 1.7f + FRAME);
    EXPECT_EQ(game->shownMoney, 11);
    EXPECT_EQ(coin.localScale(), Vector3::zero) << "it pays as it shrinks to nothing";
}

// A coin made in advance, or back from an earlier award, flies exactly as one made for the award.
TEST_F(Hud, CoinsNobodySeesLandOnTheFramesSeenOnesDoAndRestWhereTheyWould) {
    // One award where the world is drawn and the same award where nothing draws it: each coin
    // must count on the same frame, and every coin must end at the icon, shrunk to nothing.
    std::vector<int> arrivals[2];
    for (const bool drawn : {true, false}) {
        world->SetDrawn(drawn);
        // The same seed in both passes gives the coins the same random values, so a difference in
        // arrivals would come from the drawing.
        Random::InitState(7u);
        panel->SpawnMoney(5);
        // Listed now, because Coins() leaves out those that have landed and the checks after the
        // flight need them.
        const std::vector<CoinPiece*> coins = Coins();
        ASSERT_EQ(coins.size(), 5u);
        int shown = game->shownMoney;
        for (int frame = 0; frame < 48; ++frame) {
            Step();
            // Adds one entry per unit, so two coins landing on the same frame are recorded twice
            // and the count of five still holds.
            for (; shown < game->shownMoney; ++shown) {
                arrivals[drawn ? 0 : 1].push_back(frame);
            }
        }
        for (const CoinPiece* coin : coins) {
            EXPECT_LT(Vector3::Distance(coin->transform().position(), icon->transform().position()), 1e-3f)
                << (drawn ? "drawn" : "not drawn");
            EXPECT_EQ(coin->transform().localScale(), Vector3::zero) << (drawn ? "drawn" : "not drawn");
            EXPECT_TRUE(coin->paid());
        }
    }
    EXPECT_EQ(arrivals[0].size(), 5u);
    EXPECT_EQ(arrivals[1], arrivals[0]) << "the frames each coin counted on, drawn and not";
}

TEST_F(Hud, KeptCoinsFlyAsNewOnesAndAreSentOutBeforeAnyIsMade) {
    // Returns the place and scale of each coin, sampled before each step, so the first entries are
    // the state at spawning. The coins are listed once at the start, since landed ones drop out of
    // Coins() but still have to be sampled.
    const auto flight = [&](int amount) {
        Random::InitState(7u);
        panel->SpawnMoney(amount);
        std::vector<CoinPiece*> coins = Coins();
        std::vector<Vector3> path;
        for (int frame = 0; frame < 100; ++frame) {
            for (CoinPiece* coin : coins) {
                path.push_back(coin->transform().position());
                path.push_back(coin->transform().localScale());
            }
            Step();
        }
        EXPECT_TRUE(Coins().empty());
        return path;
    };
    const std::vector<Vector3> made = flight(3);
    EXPECT_EQ(CoinsMade(), 3u);
    EXPECT_EQ(flight(3), made) << "coins back from a flight start again from the template's place";
    // The argument is how many coins should be resting in all, not how many to add: 5 with three
    // at rest makes two, and 2 with five at rest makes none.
    panel->ReserveCoins(5);
    EXPECT_EQ(CoinsMade(), 5u) << "three rest already; two more are made";
    EXPECT_TRUE(Coins().empty()) << "made switched off";
    EXPECT_EQ(flight(3), made);
    EXPECT_EQ(CoinsMade(), 5u);
    panel->ReserveCoins(2);
    EXPECT_EQ(CoinsMade(), 5u) << "enough rest already";
    const std::vector<Vector3> more = flight(7);
    EXPECT_EQ(CoinsMade(), 7u) << "the kept five fly and two more are made";
    EXPECT_EQ(game->shownMoney, 10 + 3 + 3 + 3 + 7);
    // Each coin adds two vectors per frame, so the first six entries are the first three coins at
    // spawning. Later entries do not line up, since seven coins fill 14 entries a frame and three
    // fill 6.
    EXPECT_TRUE(std::equal(made.begin(), made.begin() + 6, more.begin())) << "the first coins fly alike";
}

TEST_F(Hud, ARollByOneShowsTheOldNumberUntilItCompletes) {
    game->AddMoney(1);
    // Moves shownMoney from 10 to 11 and starts the roll. Values on the way, such as 10.8, are cut
    // to 10, so the text changes when the roll completes.
    panel->ShowMoney(1);
    EXPECT_EQ(game->shownMoney, 11);
    EXPECT_EQ(Saved("money"), 11);
    float peak = 0.0f;
    for (int frame = 0; frame < 4; ++frame) {
        Step();
        EXPECT_EQ(text->text(), "10") << "the value is truncated toward zero";
        peak = std::max(peak, BoxScale());
    }
    Step();
    EXPECT_EQ(text->text(), "11");
    Advance(0.25f);
    EXPECT_GT(peak, 1.15f) << "the box punched toward 1.2 (reached at 0.15 s, between two frames)";
    EXPECT_LE(peak, 1.2f + 1e-5f);
    EXPECT_FLOAT_EQ(BoxScale(), 1.0f) << "and came back to rest";
}

TEST_F(Hud, ArrivalsCloserThanTheRollFinishTheRollBeforeAndNeverPunchPastTheTop) {
    game->AddMoney(2);
    panel->ShowMoney(1);
    Advance(0.125f);
    // Comes 0.125 s into the first roll and cuts it short: the text goes to 11 and the box to
    // scale 1 before the roll to 12 begins. A punch that started from a box still enlarged would
    // carry it past 1.2.
    panel->ShowMoney(1);
    EXPECT_EQ(text->text(), "11") << "the earlier roll jumped to its target";
    EXPECT_FLOAT_EQ(BoxScale(), 1.0f) << "the earlier punch went back to rest first";
    Advance(0.3125f);
    EXPECT_EQ(text->text(), "12");

    // Twelve coins land within about 0.2 s, closer together than a roll lasts, so rolls and
    // punches keep interrupting one another. The end is 10 + 2 + 12 = 24.
    panel->SpawnMoney(12);
    float peak = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        Step();
        peak = std::max(peak, BoxScale());
        EXPECT_LE(std::stoi(text->text()), game->shownMoney) << "the counter never runs ahead of the total";
    }
    EXPECT_LE(peak, 1.2f + 1e-5f);
    EXPECT_EQ(game->shownMoney, 24);
    EXPECT_EQ(text->text(), "24");
    EXPECT_FLOAT_EQ(BoxScale(), 1.0f);
}

TEST_F(Hud, ARollFromATextThatIsNoNumberIsReportedAndStartsFromZero) {
    text->SetText("lots");
    LogCapture log;
    // The roll takes its starting number from the text itself, and "lots" gives none, so it begins
    // at 0. The arguments are the target and the seconds, and the 0.3125 s advanced below just
    // covers the 0.3.
    panel->SetMoney(5.0f, 0.3f);
    EXPECT_TRUE(log.Contains("the money text \"lots\" is not a whole number"));
    Advance(0.3125f);
    EXPECT_EQ(text->text(), "5");
}

} // namespace
