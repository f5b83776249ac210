/*
 * Shows and hides a stack by switching its entity, and ties a short immunity to the showing:
 * ActivateStack sets the flag and starts a timer, and DisableImmune clears it when the timer
 * fires.
 */
#include "game/BaseStack.h"

#include "core/Action.h"
#include "game/TimerManager.h"
#include "platform/Entity.h"
#include "platform/Haptics.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "template/DataManager.h"

using TamberTemplate::DataManager;

void BaseStack::OnCreate() {
    immune = false;
}

void BaseStack::ActivateStack() {
    // The first activation creates the stack (OnCreate clears `immune`) before it turns immune.
    entity().SetActive(true);
    immune = true;
    if (TimerManager* timers = TimerManager::instance.Get()) {
        timers->SetTimer(IMMUNITY, Callback::Of<&BaseStack::DisableImmune>(this));
    } else {
        Log::Error("stack \"" + name() + "\" was shown with no TimerManager in the scene: it stays immune");
    }
}

void BaseStack::DisableStack() {
    // The flag itself stays set while the stack is hidden; the next ActivateStack sets it anyway
    // and starts a new timer to clear it.
    if (immune) {
        if (TimerManager* timers = TimerManager::instance.Get()) {
            timers->StopTimer(Callback::Of<&BaseStack::DisableImmune>(this));
        }
    }
    entity().SetActive(false);
}

void BaseStack::DisableImmune() {
    immune = false;
}

void BaseStack::DestroyStack() {
    DataManager* data = DataManager::instance.Get();
    if (data != nullptr && data->vibration) {
        world().haptics().Heavy();
    }
}
