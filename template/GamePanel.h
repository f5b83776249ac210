#pragma once
// The HUD shown during play: the money counter with its coin icon, the battery bar and the
// restart button; it shows awards as flying coins that count up the counter as they arrive.
//
// SpawnMoney(n) pays n to the saved total at once (GameManager.AddMoney) and shows it with
// ShowCoins(n). ShowCoins(n) only shows money already paid: it creates n coins from the template
// "ui/coin" (nothing for n <= 0), each of which adds one to the counter through ShowMoney(1) when
// it arrives, or to the counter's total as it goes when the scene goes first (see CoinPiece).
// A coin pops in from nothing before it flies, except in a world nothing draws, where it stays
// at nothing until it lands.
// ShowMoney rolls the counter to the new total on show; it writes nothing. The counter text
// always shows an integer (the roll is truncated toward zero); a new roll first finishes the one
// in progress, and each roll restarts the box's punch from its resting scale, so the box never
// grows past 1.2 times it.
//
// The coins are kept: ReserveCoins(n) makes coins in advance (switched off among the panel's
// children) until n rest there, and ShowCoins sends out resting coins, making more only when
// none is left; an arrived coin rests again.

#include "core/Ref.h"
#include "platform/tween/Tween.h"
#include "template/Panel.h"

#include <memory>
#include <vector>

class BatteryPanel;
class Button;
class CoinPiece;
class Entity;
class RectTransform;
class Template;
class Text;

namespace TamberTemplate {

class GamePanel : public Panel {
public:
    Ref<RectTransform> coinPanelRect;
    Ref<RectTransform> coinIconPos;
    Ref<RectTransform> restartButtonRect;
    Ref<BatteryPanel> batteryPanel;

    void SetMoney(float to, float duration);
    void ShowMoney(int amount);
    void SpawnMoney(int amount);
    void ShowCoins(int amount);
    // Makes coins until `count` rest ready for a payout.
    void ReserveCoins(int count);
    // The tweens a payout of `count` coins runs at once, and the steps of a coin's sequence.
    static int TweensForCoins(int count);
    static constexpr int COIN_STEPS = 3;
    // Whether a coin it sent out has still to be counted.
    bool CoinsInFlight() const;

    void OnStart() override;

    static void Describe(TypeBuilder<GamePanel>& t);

private:
    // GameManager.instance.shownMoney (0, reported, when there is no GameManager).
    int inGameCurrency() const;
    // The text on child 0 of child 1 of the counter box, or null (reported).
    Text* moneyText() const;
    Button* restartButton() const;
    void OnClickRestartButton();
    void ShowRoll(float value);
    // The coin template, loaded once; null when there is none.
    const Template* CoinTemplate();
    // A resting coin, switched on as the panel's last child, or else a new one (null on failure).
    Entity* TakeCoin(const Template& coinTemplate);

    Tween tween;
    // The roll in progress: the value on show, then its running value; and its target.
    float startFrom = 0.0f;
    float to = 0.0f;

    std::shared_ptr<const Template> coinTemplate_;
    // Every coin made here, resting or in flight.
    std::vector<Ref<CoinPiece>> coins_;
};

} // namespace TamberTemplate
