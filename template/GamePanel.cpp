#include "template/GamePanel.h"

#include "core/Mathf.h"
#include "core/Random.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "platform/content/Template.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "template/BatteryPanel.h"
#include "template/CoinPiece.h"
#include "template/GameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace TamberTemplate {

namespace {

const char* const COIN_TEMPLATE = "ui/coin";
// Tweens a coin flies with: its pop, and a sequence (the wait, the flight to the icon, the
// shrink) whose last two steps are tweens; and those of a roll of the counter (the punch and the
// value).
constexpr int COIN_TWEENS = 4;
constexpr int ROLL_TWEENS = 2;

// A uniformly random point inside the unit circle.
Vector2 InsideUnitCircle() {
    const float radius = std::sqrt(Random::value());
    const float angle = Random::Range(0.0f, 2.0f * Mathf::PI);
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// The counter shows whole coins: the running value truncated toward zero.
std::string Whole(float value) {
    return std::to_string(static_cast<int>(std::trunc(value)));
}

} // namespace

void GamePanel::OnStart() {
    if (Button* button = restartButton()) {
        button->onClick.AddListener(Callback::Of<&GamePanel::OnClickRestartButton>(this));
    }
    if (Text* text = moneyText()) {
        text->SetText(std::to_string(inGameCurrency()));
    }
}

int GamePanel::inGameCurrency() const {
    if (GameManager* game = GameManager::instance.Get()) {
        return game->shownMoney;
    }
    Log::Error("GamePanel on \"" + name() + "\": no GameManager exists to hold the money");
    return 0;
}

Text* GamePanel::moneyText() const {
    RectTransform* box = coinPanelRect.Get();
    if (box == nullptr) {
        Log::Error("GamePanel on \"" + name() + "\" has no coinPanelRect");
        return nullptr;
    }
    Transform* holder = box->transform().childCount() > 1 ? box->transform().GetChild(1) : nullptr;
    Transform* label = holder != nullptr && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
    Text* text = label != nullptr ? label->entity().GetComponent<Text>() : nullptr;
    if (text == nullptr) {
        Log::Error("GamePanel on \"" + name() + "\": the money text belongs on child 0 of child 1 of \"" +
                   box->name() + "\", and there is none");
    }
    return text;
}

Button* GamePanel::restartButton() const {
    Button* button = restartButtonRect ? restartButtonRect->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        Log::Error("GamePanel on \"" + name() + "\": restartButtonRect is missing or carries no Button");
    }
    return button;
}

void GamePanel::OnClickRestartButton() {
    if (GameManager* game = GameManager::instance.Get()) {
        game->RestartScene();
    } else {
        Log::Error("GamePanel on \"" + name() + "\": restart pressed but no GameManager exists");
    }
}

void GamePanel::SetMoney(float target, float duration) {
    // The running roll jumps to its end, so the text shows that roll's target before this one.
    tween.Complete();
    Text* text = moneyText();
    if (text == nullptr) {
        return;
    }
    Transform& box = coinPanelRect->transform();
    // An earlier punch jumps back to the resting scale, so punches never stack past 1.2.
    Tweens::CompleteAll(&box, false);
    Tweens::Scale(box, 1.2f, duration * 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);

    const std::string& shown = text->text();
    int current = 0;
    auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), current);
    if (error != std::errc() || end != shown.data() + shown.size()) {
        Log::Error("GamePanel on \"" + name() + "\": the money text \"" + shown +
                   "\" is not a whole number; the counter rolls from 0");
        current = 0;
    }
    startFrom = static_cast<float>(current);
    to = target;
    tween =
        Tweens::Value(startFrom, to, duration, Action<float>::Bind(this, [this](float v) { ShowRoll(v); }))
            // A later roll completes this one before it starts, so `to` is still this roll's.
            .OnComplete(Callback::Bind(this, [this] {
                if (Text* t = moneyText()) {
                    t->SetText(Whole(to));
                }
            }));
}

void GamePanel::ShowRoll(float value) {
    startFrom = value;
    if (Text* t = moneyText()) {
        t->SetText(Whole(value));
    }
}

void GamePanel::ShowMoney(int amount) {
    GameManager* game = GameManager::instance.Get();
    if (game != nullptr) {
        game->ShowMoney(amount);
    }
    SetMoney(static_cast<float>(game != nullptr ? game->shownMoney : inGameCurrency() + amount), 0.3f);
}

void GamePanel::SpawnMoney(int amount) {
    if (amount <= 0) {
        return;
    }
    if (GameManager* game = GameManager::instance.Get()) {
        game->AddMoney(amount);
    }
    ShowCoins(amount);
}

const Template* GamePanel::CoinTemplate() {
    if (!coinTemplate_) {
        coinTemplate_ = world().content().LoadTemplate(COIN_TEMPLATE);
    }
    return coinTemplate_.get();
}

void GamePanel::ReserveCoins(int count) {
    const Template* coinTemplate = CoinTemplate();
    if (coinTemplate == nullptr) {
        return; // ShowCoins reports it when there is something to show
    }
    int resting = 0;
    for (const Ref<CoinPiece>& coin : coins_) {
        resting += coin && coin->resting() ? 1 : 0;
    }
    coins_.reserve(coins_.size() + static_cast<size_t>(std::max(0, count - resting)));
    for (; resting < count; ++resting) {
        Entity* coin = nullptr;
        {
            // Switched off before anything on it is created: its first flight creates it, as it
            // would a coin made then.
            World::BuildScope scope(world());
            coin = world().Instantiate(*coinTemplate, &transform());
            if (coin != nullptr) {
                coin->SetActive(false);
            }
        }
        if (coin == nullptr) {
            break;
        }
        CoinPiece* piece = coin->GetComponent<CoinPiece>();
        if (piece == nullptr) {
            world().Destroy(*coin);
            break; // ShowCoins reports the template at the payout
        }
        coins_.push_back(piece);
    }
}

int GamePanel::TweensForCoins(int count) {
    return COIN_TWEENS * std::max(count, 0) + ROLL_TWEENS;
}

bool GamePanel::CoinsInFlight() const {
    for (const Ref<CoinPiece>& coin : coins_) {
        if (coin && coin->inFlight()) {
            return true;
        }
    }
    return false;
}

Entity* GamePanel::TakeCoin(const Template& coinTemplate) {
    for (const Ref<CoinPiece>& ref : coins_) {
        CoinPiece* coin = ref.Get();
        if (coin != nullptr && coin->resting()) {
            // Last among the panel's children, where a coin made now would stand.
            coin->transform().SetAsLastSibling();
            coin->PrepareFlight();
            coin->entity().SetActive(true);
            return &coin->entity();
        }
    }
    Entity* coin = world().Instantiate(coinTemplate, &transform());
    if (coin != nullptr) {
        if (CoinPiece* piece = coin->GetComponent<CoinPiece>()) {
            coins_.push_back(piece);
        }
    }
    return coin;
}

void GamePanel::ShowCoins(int amount) {
    if (amount <= 0) {
        return;
    }
    const Template* coinTemplate = CoinTemplate();
    if (coinTemplate == nullptr) {
        Log::Error("GamePanel on \"" + name() + "\": no coin template at " + COIN_TEMPLATE + "; " +
                   std::to_string(amount) + " coins shown on the counter at once");
        ShowMoney(amount);
        return;
    }
    if (!coinIconPos) {
        Log::Error("GamePanel on \"" + name() + "\" has no coinIconPos for the coins to fly to");
    }
    for (int i = 0; i < amount; ++i) {
        Entity* coin = TakeCoin(*coinTemplate);
        if (coin == nullptr) {
            // The instantiation has said why on the log; the unit still reaches the counter.
            ShowMoney(1);
            continue;
        }
        Transform& t = coin->transform();
        // 150 units of the layout, which the canvas scales to the screen.
        const Vector2 scatter = InsideUnitCircle() * (150.0f * Canvas::ScaleFactorOf(t));
        t.SetPosition(t.position() + Vector3(scatter.x, scatter.y, 0.0f));
        const float r = Random::Range(0.0f, 0.2f);
        // Where nothing draws the world the coin stays at nothing until it lands, shrunk to
        // nothing again (see CoinPiece).
        if (world().drawn()) {
            Tweens::Scale(t, 1.0f, 0.5f).SetEase(Ease::OutBack).SetDelay(r);
        }
        const Vector3 goal = coinIconPos ? coinIconPos->transform().position() : t.position();
        if (CoinPiece* piece = coin->GetComponent<CoinPiece>()) {
            piece->Initialize(goal, r + 0.5f);
        } else {
            Log::Error(std::string("the coin template ") + COIN_TEMPLATE +
                       " carries no CoinPiece; its unit is shown at once");
            ShowMoney(1);
            world().Destroy(*coin);
        }
    }
}

void GamePanel::Describe(TypeBuilder<GamePanel>& t) {
    t.Field("coinPanelRect", &GamePanel::coinPanelRect)
        .Field("coinIconPos", &GamePanel::coinIconPos)
        .Field("restartButtonRect", &GamePanel::restartButtonRect)
        .Field("batteryPanel", &GamePanel::batteryPanel);
}

static ComponentRegistration<GamePanel> registration("GamePanel");

} // namespace TamberTemplate
