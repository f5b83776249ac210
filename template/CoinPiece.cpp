#include "template/CoinPiece.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "template/GameManager.h"
#include "template/GamePanel.h"
#include "template/UIManager.h"

using TamberTemplate::GameManager;
using TamberTemplate::GamePanel;
using TamberTemplate::UIManager;

void CoinPiece::OnCreate() {
    // The rect (earlier on the entity) has placed the transform by now.
    Transform& t = transform();
    if (RectTransform* rect = GetComponent<RectTransform>()) {
        homeAnchored_ = rect->anchoredPosition();
    }
    homeLocalPosition_ = t.localPosition();
    homeRotation_ = t.localRotation();
    homeScale_ = t.localScale();
    placed_ = true;
}

bool CoinPiece::resting() const {
    return !flying_ && !entity().activeSelf() && !entity().destroyed();
}

void CoinPiece::PrepareFlight() {
    paid_ = false;
    if (!placed_) {
        return;
    }
    Transform& t = transform();
    t.SetLocalPosition(homeLocalPosition_);
    t.SetLocalRotation(homeRotation_);
    t.SetLocalScale(homeScale_);
    if (RectTransform* rect = GetComponent<RectTransform>()) {
        rect->SetAnchoredPosition(homeAnchored_);
    }
}

void CoinPiece::Initialize(Vector3 goalPos, float delay) {
    flying_ = true;
    paid_ = false;
    goal_ = goalPos;
    if (!world().drawn()) {
        // Where nothing draws the flight only its end counts: the same span of time (the
        // sequence adds it up as the flight's would), then the coin lands as the flight leaves it.
        Tweens::Sequence().AppendInterval(delay).AppendInterval(FLIGHT).AppendInterval(SHRINK).OnComplete(
            Callback::Of<&CoinPiece::Land>(this));
        return;
    }
    Tweens::Sequence()
        .AppendInterval(delay)
        .Append(Tweens::Move(transform(), goalPos, FLIGHT).SetEase(Ease::InQuad))
        .Append(Tweens::Scale(transform(), 0.0f, SHRINK).SetEase(Ease::InBack))
        .OnComplete(Callback::Of<&CoinPiece::Arrive>(this));
}

void CoinPiece::Land() {
    transform().SetPosition(goal_);
    transform().SetLocalScale(Vector3::zero);
    Arrive();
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
    // Shrunk to nothing at the icon: it rests until the next award.
    flying_ = false;
    entity().SetActive(false);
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
