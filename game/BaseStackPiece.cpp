/*
 * Keeps a piece's active flag, its remaining health and its show and break effects in step.
 * Degrade hands over to Demolish when the health runs out, Demolish hides the piece through
 * SetPieceStatus, and that ends in ResetHealth, so a shown piece that breaks is refilled for its
 * next showing. These calls are virtual, so a subclass's ResetHealth takes part in the chain.
 */
#include "game/BaseStackPiece.h"

#include "game/ParticleManager.h"
#include "platform/Entity.h"
#include "platform/Haptics.h"
#include "platform/World.h"
#include "platform/tween/Tweens.h"
#include "template/DataManager.h"

using TamberTemplate::DataManager;

namespace {
constexpr int APPEAR_EFFECT = 1;
constexpr int BREAK_EFFECT = 2;
} // namespace

bool BaseStackPiece::GetPieceStatus() const {
    return entity().activeSelf();
}

void BaseStackPiece::SetPieceStatus(bool status, bool withAnimation) {
    if (entity().activeSelf() != status) {
        entity().SetActive(status);
        if (status && withAnimation) {
            Transform& t = transform();
            // Ends tweens still running on this transform first, so a new punch does not build on
            // a half-punched scale.
            Tweens::CompleteAll(&t, false);
            Tweens::PunchScale(t, Vector3::one * APPEAR_PUNCH, APPEAR_DURATION, 10, 1.0f);
            if (ParticleManager* particles = ParticleManager::instance.Get()) {
                particles->PlayParticle(APPEAR_EFFECT, t.position() + Vector3::up * APPEAR_EFFECT_HEIGHT);
            }
        }
    }
    // Runs even when the flag did not change, so showing a piece that is already shown refills it.
    ResetHealth();
}

void BaseStackPiece::ResetHealth() {
    currentH = health;
}

int BaseStackPiece::Degrade(int a) {
    // With 3 left, a change of -5 gives v = -2: the piece breaks and -2 goes back to the caller.
    const int v = currentH + a;
    currentH = v;
    if (v <= 0) {
        // The overflow is the value before demolition, which resets the health.
        Demolish();
        return v;
    }
    return 0;
}

void BaseStackPiece::Demolish() {
    if (!entity().activeSelf()) {
        return;
    }
    SetPieceStatus(false, true);
    if (ParticleManager* particles = ParticleManager::instance.Get()) {
        particles->PlayParticle(BREAK_EFFECT, transform().position());
    }
    DataManager* data = DataManager::instance.Get();
    if (data != nullptr && data->vibration) {
        world().haptics().Heavy();
    }
}

static ComponentRegistration<BaseStackPiece> registration("BaseStackPiece");
