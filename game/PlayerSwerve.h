#pragma once
// The visible body of the craft, a child of the runner's root: it slides sideways to the
// runner's offset, rolls into the steering, spins once whenever the drone level changes, shows
// the drone's name, and gives the craft's end effects (stun and fall, confetti). It has no frame
// step of its own; the runner drives it.
//
// The roll and the spin both act on `rotateParent`. While a spin runs the roll leaves the
// rotation alone; a spin started during another first snaps the earlier one to its end (without
// its completion), so the roll resumes only when the latest spin completes. The body's rigid
// body stays kinematic until the first Stunned hands it to the physics; Stunned and GameEnded
// tolerate being called again.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <string>
#include <vector>

class ParticleSystem;
class TextLabel;
class Transform;

class PlayerSwerve : public Component {
public:
    // Degrees of roll per world unit of sideways travel in one frame, and the largest roll.
    static constexpr float ROLL_PER_UNIT = 800.0f;
    static constexpr float MAX_ROLL = 15.0f;
    // Rate of the roll's approach to its target, per second.
    static constexpr float ROLL_RATE = 10.0f;
    static constexpr float SPIN_DURATION = 1.0f;

    Ref<Transform> rotateParent;
    Ref<TextLabel> droneName;
    Ref<ParticleSystem> stunParticle;
    Ref<Transform> confetti;
    bool canRotate = true;

    // Places the body at the sideways offset and rolls it by the offset's change this frame
    // (old offset - new offset).
    void Move(float currentRoadX, float diffX);
    void UpgradeRotate();
    void ResetTransform();
    void Stunned();
    void GameEnded();
    void UpdateDroneName(const std::string& dName);

    static void Describe(TypeBuilder<PlayerSwerve>& t);

    void OnStart() override;

private:
    void SpinEnded();

    // The confetti's systems, found again at the end into this list (room made at the start).
    std::vector<ParticleSystem*> confettiSystems_;
};
