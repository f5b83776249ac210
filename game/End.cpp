/*
 * Runs the finish from set-up to success. At start it numbers and colours the bonus walls, and in
 * the first frame it uses their count to reserve coins, tweens, timers and physics for the largest
 * payout. When the craft crosses the trigger, control goes to the runner together with the marker
 * to line up on. EndAnim begins the closing part: it moves the camera and sets a timer for
 * GameEnd, which plays the effects and reports success.
 */
#include "game/End.h"

#include "core/HSBColor.h"
#include "game/BaseStack.h"
#include "game/Bonus.h"
#include "game/PlayerController.h"
#include "game/RotateTween.h"
#include "game/TimerManager.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"
#include "template/CameraManager.h"
#include "template/GamePanel.h"
#include "template/LevelManager.h"
#include "template/UIManager.h"

#include <algorithm>
#include <vector>

using TamberTemplate::CameraManager;
using TamberTemplate::GamePanel;
using TamberTemplate::LevelManager;
using TamberTemplate::UIManager;

void End::OnStart() {
    Transform* walls = bonusParent.Get();
    if (walls == nullptr) {
        Log::Error("End on \"" + name() + "\" has no bonusParent, so there are no bonus walls to number");
        return;
    }
    const std::vector<Bonus*> bonuses = walls->entity().GetComponentsInChildren<Bonus>();
    // Blending in HSB takes the walls through the hues between the two colours, where a blend in
    // RGB would mix them directly.
    const HSBColor from = HSBColor::FromColor(bonusStart);
    const HSBColor to = HSBColor::FromColor(bonusEnd);
    // With ten children holding one wall each, the step is 0.1: the first wall gets fraction 0 and
    // the last 0.9, just short of bonusEnd.
    const float step = 1.0f / static_cast<float>(walls->childCount());
    for (size_t i = 0; i < bonuses.size(); ++i) {
        const Color colour = HSBColor::Lerp(from, to, static_cast<float>(i) * step).ToColor();
        bonuses[i]->Initialize(colour, static_cast<int>(i) + 1);
    }
    bonusCount_ = static_cast<int>(bonuses.size());
}

void End::OnFrame() {
    // Once, in the level's first frame, when everything in it has started.
    if (!reserved_) {
        reserved_ = true;
        ReserveForRun(bonusCount_);
    }
}

void End::ReserveForRun(int topMultiplier) {
    PlayerController* runner = PlayerController::Of(LevelManager::instance.Get());
    // Without a runner there are no models to size a payout from, so only physics is reserved.
    if (runner == nullptr) {
        Physics::ReserveForScene();
        return;
    }
    // The finish pays the drone's level plus the weapon's (each model under its parent is one
    // level, from 0), times the bonus wall's number when the craft stops over one. Every model is
    // a stack whose showing schedules its immunity's end, and the finish schedules two more (the
    // attack run, the level's success).
    // A model that turns keeps a tween going once it has been shown, and the runner's run to its
    // marker takes FINISH_TWEENS more.
    int topLevels = 0;
    int stacks = 0;
    int turning = 0;
    for (const Ref<Transform>& models : {runner->vehiclesParent, runner->weaponsParent}) {
        if (const Transform* parent = models.Get()) {
            // Four drone models and three weapon models give 3 + 2 = 5 levels. The max keeps an
            // empty parent from counting as -1.
            topLevels += std::max(0, parent->childCount() - 1);
            // The true argument counts hidden models as well, since a model that is hidden now can
            // be shown later in the run.
            stacks += static_cast<int>(parent->entity().GetComponentsInChildren<BaseStack>(true).size());
            turning += static_cast<int>(parent->entity().GetComponentsInChildren<RotateTween>(true).size());
        }
    }
    // Five levels and ten walls give 50 coins. The floor of 1 keeps the plain payout reserved when
    // there are no walls to multiply it.
    const int coins = std::max(1, topMultiplier) * topLevels;
    if (GamePanel* panel = UIManager::instance ? UIManager::instance->gamePanel.Get() : nullptr) {
        panel->ReserveCoins(coins);
    }
    // Coins, turning models and the run to the marker can all be in motion together, so their
    // tweens are added up.
    Tweens::Reserve(GamePanel::TweensForCoins(coins) + turning + FINISH_TWEENS, GamePanel::COIN_STEPS);
    if (TimerManager* timers = TimerManager::instance.Get()) {
        timers->Reserve(stacks + FINISH_TIMERS, 0);
    }
    Physics::ReserveForScene();
}

void End::OnTriggerContact(Collider& other) {
    Collider* own = GetComponent<Collider>();
    // A disabled collider marks a finish already crossed, so a further contact from another
    // collider of the craft is ignored.
    if (!other.entity().CompareTag("Player") || (own != nullptr && !own->enabled())) {
        return;
    }
    if (own != nullptr) {
        // Switched off before the hand-over, so the runner is sent to the marker once.
        own->SetEnabled(false);
    }
    PlayerController* runner = other.entity().GetComponentInParent<PlayerController>();
    if (runner == nullptr) {
        Log::Error("End on \"" + name() + "\": \"" + other.name() +
                   "\" crossed the finish but has no runner");
        return;
    }
    Transform* marker = endPos.Get();
    if (marker == nullptr) {
        Log::Error("End on \"" + name() + "\" has no endPos for the craft to line up on");
        return;
    }
    runner->End(*marker);
}

void End::EndAnim() {
    if (TimerManager* timers = TimerManager::instance.Get()) {
        // The camera has this one second with its new offsets before the effects and the success
        // follow.
        timers->SetTimer(1.0f, Callback::Of<&End::GameEnd>(this));
    }
    if (CameraManager* camera = CameraManager::instance.Get()) {
        camera->offset = Vector3(0.0f, 3.0f, -3.0f);
        camera->lookOffset = Vector3(0.0f, 2.0f, 0.0f);
    }
}

void End::GameEnd() {
    if (Transform* effects = particles.Get()) {
        // Goes through the direct children only; a particle system deeper in the tree is not
        // started by this loop.
        for (Transform* child : effects->children()) {
            if (ParticleSystem* system = child->entity().GetComponent<ParticleSystem>()) {
                system->Play();
            }
        }
    }
    if (LevelManager* manager = LevelManager::instance.Get()) {
        // Comes last, after the effects have been started, and is reached even when `particles` is
        // not set.
        manager->Success();
    }
}

void End::Describe(TypeBuilder<End>& t) {
    t.Field("endPos", &End::endPos)
        .Field("particles", &End::particles)
        .Field("bonusParent", &End::bonusParent)
        .Field("bonusStart", &End::bonusStart)
        .Field("bonusEnd", &End::bonusEnd);
}

static ComponentRegistration<End> registration("End");
