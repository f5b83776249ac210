/*
 * Adds a battery, effects and loose propellers to the base stack. The charge is taken from the
 * data asset at start, and the caller then drains it frame by frame through Decharge, whose result
 * says when it has run out. Breaking the drone runs the base behaviour first, then plays an effect
 * and reports to the player controller.
 */
#include "game/Vehicle.h"

#include "core/Random.h"
#include "game/ParticleManager.h"
#include "game/PlayerController.h"
#include "game/RotateTween.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "template/BatteryPanel.h"
#include "template/GamePanel.h"
#include "template/LevelManager.h"
#include "template/UIManager.h"

using TamberTemplate::LevelManager;
using TamberTemplate::UIManager;

namespace {
constexpr int BREAK_EFFECT = 2;
constexpr int DRONE_APPEAR_EFFECT = 3;
constexpr float DRONE_APPEAR_SCALE = 1.5f;
} // namespace

void Vehicle::OnStart() {
    if (properties) {
        chargeCapacity = properties->ChargeCapacity();
    } else {
        Log::Error("drone \"" + name() +
                   "\" has no properties (DronePropertiesScriptable); its battery keeps " +
                   std::to_string(chargeCapacity) + " s");
    }
}

// With 1 s left of 4 this gives 0.25. A missing asset or a capacity of 0 gives 0 instead of a
// division by zero.
float Vehicle::BatteryFraction() const {
    const float full = properties ? properties->ChargeCapacity() : 0.0f;
    return full > 0.0f ? chargeCapacity / full : 0.0f;
}

// The charge falls and the result holds even when there is no bar to update. With 0.01 s left, a
// frame of 0.02 s leaves -0.01 and returns true, as does every later call.
bool Vehicle::Decharge() {
    chargeCapacity -= Time::deltaTime();
    UIManager* ui = UIManager::instance.Get();
    TamberTemplate::GamePanel* panel = ui != nullptr ? ui->gamePanel.Get() : nullptr;
    if (BatteryPanel* battery = panel != nullptr ? panel->batteryPanel.Get() : nullptr) {
        battery->UpdateBattery(BatteryFraction());
    }
    return chargeCapacity <= 0.0f;
}

void Vehicle::Pop() {
    const Vector3 origin = transform().position();
    for (const Ref<Entity>& ref : propellers) {
        Entity* propeller = ref.Get();
        if (propeller == nullptr) {
            continue;
        }
        // Swaps what is shown: the propeller's own mesh comes on and its children go off.
        if (MeshRenderer* solid = propeller->GetComponent<MeshRenderer>()) {
            solid->SetEnabled(true);
        }
        for (Transform* child : propeller->transform().children()) {
            child->entity().SetActive(false);
        }
        if (RotateTween* spin = propeller->GetComponent<RotateTween>()) {
            // The tween must not go on turning a propeller that the physics now moves. On a
            // repeated Pop it may already be gone.
            world().Destroy(*spin);
        }
        if (Rigidbody* body = propeller->GetComponent<Rigidbody>()) {
            // Must come before the push, because a kinematic body does not respond to one.
            body->isKinematic = false;
            const float spread = Random::Range(POP_MIN_SPREAD, POP_MAX_SPREAD);
            const Transform& t = propeller->transform();
            // A propeller 0.5 to the side of the origin, upright and with a spread of 4, gets 2
            // sideways and 3 up. Those further out fly off faster.
            body->AddVelocityChange(t.up() * POP_LIFT + (t.position() - origin) * spread);
        } else {
            Log::Error("propeller \"" + propeller->name() + "\" of drone \"" + name() +
                       "\" has no rigid body to fly off with");
        }
    }
}

void Vehicle::ActivateStack() {
    BaseStack::ActivateStack();
    if (ParticleManager* particles = ParticleManager::instance.Get()) {
        particles->PlayParticle(DRONE_APPEAR_EFFECT, transform().position(), Vector3::zero,
                                DRONE_APPEAR_SCALE);
    }
}

void Vehicle::DestroyStack() {
    // Immunity drops the whole call: no base destruction, no effect and no report to the player.
    if (immune) {
        return;
    }
    BaseStack::DestroyStack();
    if (ParticleManager* particles = ParticleManager::instance.Get()) {
        particles->PlayParticle(BREAK_EFFECT, transform().position());
    }
    LevelManager* level = LevelManager::instance.Get();
    if (PlayerController* player = PlayerController::Of(level)) {
        // The loss is reported first, then passed on like a door worth -1 for the drone.
        player->StackDestroyed(StackType::Drone);
        player->DoorPassed(-1, StackType::Drone);
    }
}

bool Vehicle::ValidateData(std::string& error) const {
    if (!properties) {
        error = "properties (a DronePropertiesScriptable) must be set: it holds the battery and the name";
        return false;
    }
    return true;
}

// chargeCapacity is not a data field, since OnStart takes it from properties.
void Vehicle::Describe(TypeBuilder<Vehicle>& t) {
    t.Field("propellers", &Vehicle::propellers).Field("properties", &Vehicle::properties);
}

static ComponentRegistration<Vehicle> registration("Vehicle");
