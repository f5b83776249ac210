/*
 * Applies the steering offset and roll it is handed to the craft's body, and plays the spin, stun
 * and confetti effects. The roll and the spin write the same rotation and take turns through
 * `canRotate`: starting a spin clears it, the spin's completion sets it again, and the roll is
 * skipped in between. References that are not set are skipped, so a craft without a label or
 * particles still flies.
 */
#include "game/PlayerSwerve.h"

#include "core/Mathf.h"
#include "core/Quaternion.h"
#include "platform/Entity.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextLabel.h"
#include "platform/tween/Tweens.h"

void PlayerSwerve::Move(float currentRoadX, float diffX) {
    Transform& body = transform();
    // Set before the `canRotate` check, so the body keeps following the steering during a spin.
    body.SetLocalPosition({currentRoadX, body.localPosition().y, 0.0f});
    Transform* parent = rotateParent.Get();
    if (!canRotate || parent == nullptr) {
        return;
    }
    // The cap is reached after 15 / 800 = 0.01875 units in one frame; a change of 0.01 asks for 8
    // degrees.
    const float roll = Mathf::Clamp(diffX * ROLL_PER_UNIT, -MAX_ROLL, MAX_ROLL);
    const Quaternion aim = Quaternion::AngleAxis(roll, Vector3::forward);
    // A 0.02 s frame covers a fifth of the remaining angle; from 0.1 s on the clamp lands exactly
    // on the target instead of overshooting.
    const float t = Mathf::Clamp01(Time::deltaTime() * ROLL_RATE);
    parent->SetLocalRotation(Quaternion::Lerp(parent->localRotation(), aim, t));
}

void PlayerSwerve::UpgradeRotate() {
    Transform* parent = rotateParent.Get();
    if (parent == nullptr) {
        return;
    }
    // The new turn is relative, so it must start from the earlier one's end; starting halfway
    // would leave the body tilted by the unfinished part.
    Tweens::CompleteAll(parent, false);
    Tweens::LocalRotate(*parent, Vector3(0.0f, 0.0f, 360.0f), SPIN_DURATION, RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Ease::OutQuart)
        .OnComplete(Callback::Of<&PlayerSwerve::SpinEnded>(this));
    canRotate = false;
}

void PlayerSwerve::SpinEnded() {
    canRotate = true;
}

void PlayerSwerve::ResetTransform() {
    transform().SetLocalRotation(Quaternion::identity);
    if (Transform* parent = rotateParent.Get()) {
        parent->SetLocalRotation(Quaternion::identity);
    }
}

void PlayerSwerve::Stunned() {
    if (ParticleSystem* stun = stunParticle.Get()) {
        stun->Play();
    }
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->isKinematic = false;
    }
}

void PlayerSwerve::OnStart() {
    if (Transform* root = confetti.Get()) {
        // Includes switched-off systems, so the list has room for those switched on before the
        // end.
        root->entity().GetComponentsInChildren<ParticleSystem>(true, confettiSystems_);
    }
}

void PlayerSwerve::GameEnded() {
    if (Transform* root = confetti.Get()) {
        // Each system is played on its own, so a system under another is not restarted twice.
        root->entity().GetComponentsInChildren<ParticleSystem>(false, confettiSystems_);
        for (ParticleSystem* system : confettiSystems_) {
            system->Play(false);
        }
    }
    if (TextLabel* label = droneName.Get()) {
        label->entity().SetActive(false);
    }
}

void PlayerSwerve::UpdateDroneName(const std::string& dName) {
    if (TextLabel* label = droneName.Get()) {
        label->SetText(dName);
    }
}

void PlayerSwerve::Describe(TypeBuilder<PlayerSwerve>& t) {
    t.Field("rotateParent", &PlayerSwerve::rotateParent)
        .Field("droneName", &PlayerSwerve::droneName)
        .Field("stunParticle", &PlayerSwerve::stunParticle)
        .Field("confetti", &PlayerSwerve::confetti);
}

static ComponentRegistration<PlayerSwerve> registration("PlayerSwerve");
