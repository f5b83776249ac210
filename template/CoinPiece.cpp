#include "template/CoinPiece.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/tween/Tweens.h"
#include "template/GameManager.h"
#include "template/GamePanel.h"
#include "template/UIManager.h"

using TamberTemplate::GameManager;
using TamberTemplate::GamePanel;
using TamberTemplate::UIManager;

void CoinPiece::Initialize(Vector3 goalPos, float delay) {
    flying_ = true;
    Tweens::Sequence()
        .AppendInterval(delay)
        .Append(Tweens::Move(transform(), goalPos, 0.5f).SetEase(Ease::InQuad))
        .Append(Tweens::Scale(transform(), 0.0f, 0.5f).SetEase(Ease::InBack))
        .OnComplete(Callback::Of<&CoinPiece::Arrive>(this));
    world().Destroy(entity(), delay + 1.1f);
}

void CoinPiece::Arrive() {
    if (paid_) {
        return;
    }
    paid_ = true;
    GamePanel* panel = UIManager::instance ? UIManager::instance->gamePanel.Get() : nullptr;
    if (panel != nullptr) {
        panel->ShowMoney(1);
    } else if (GameManager* game = GameManager::instance.Get()) {
        Log::Error("a coin arrived with no UIManager game panel to count it; added to the total on show");
        game->ShowMoney(1);
    } else {
        Log::Error("a coin arrived but there is no GameManager to count it");
    }
}

void CoinPiece::OnDestroy() {
    if (!flying_ || paid_) {
        return;
    }
    paid_ = true;
    if (GameManager* game = GameManager::instance.Get()) {
        game->ShowMoney(1);
    }
}

static ComponentRegistration<CoinPiece> registration("CoinPiece");
