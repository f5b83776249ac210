/*
 * Holds the level and money of the run and hands them to DataManager for saving. Creation copies
 * the saved values in; a win then goes through WinLevel, which decides and saves, and later
 * through LevelUp or TakePendingLevel, which moves `level` on. The pending level links these
 * steps, marking an advance that is decided but not yet taken.
 */
#include "template/GameManager.h"

#include "platform/Analytics.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "template/DataManager.h"
#include "template/LaunchSettings.h"

#include <algorithm>
#include <limits>

namespace TamberTemplate {

void GameManager::OnCreate() {
    if (instance) {
        world().Destroy(*this);
        return;
    }
    instance = this;
    world().KeepAcrossLoads(entity());
    GetDependencies();
}

void GameManager::OnStart() {
    // Copies that removed themselves at creation never get here, so this runs once per run.
    world().analytics().Initialize();
}

void GameManager::GetDependencies() {
    DataManager* data = DataManager::instance.Get();
    if (data == nullptr) {
        Log::Error("GameManager on \"" + name() +
                   "\": no DataManager exists yet; the scene must create DataManager before GameManager");
    } else {
        if (IsPhonePlayer(world().platform())) {
            level = data->level;
        }
        money = data->money;
    }
    // No coins are on their way yet, so the total on show starts level with the saved one.
    shownMoney = money;
    // Comes last so that a launch level replaces whichever level was chosen above; money is
    // unaffected.
    if (const LaunchSettings* launch = world().GetSystem<LaunchSettings>(); launch && launch->level) {
        level = *launch->level;
    }
}

void GameManager::AddMoney(int amount) {
    money = SaturatingAdd(money, amount);
    // Without a DataManager the new total lives in memory only.
    if (DataManager* data = DataManager::instance.Get()) {
        data->SetMoney(money);
    }
}

void GameManager::ShowMoney(int amount) {
    // With 50 saved and 48 on show, an amount of 5 brings the show to 50, not 53.
    shownMoney = std::min(SaturatingAdd(shownMoney, amount), money);
}

void GameManager::WinLevel(int reward) {
    // A negative level sum wins nothing, and takes nothing either.
    money = SaturatingAdd(money, std::max(reward, 0));
    // On a phone player at level 4 with 100 money, a reward of 30 saves level 5 and 130 together
    // while `level` stays 4. A second call finds the advance pending and saves only money, so the
    // stored level stays 5.
    const bool advance = IsPhonePlayer(world().platform()) && !pendingLevel_;
    if (advance) {
        pendingLevel_ = SaturatingAdd(level, 1);
    }
    if (DataManager* data = DataManager::instance.Get()) {
        if (advance) {
            data->SetProgress(*pendingLevel_, money);
        } else {
            data->SetMoney(money);
        }
    }
}

void GameManager::LevelUp() {
    if (TakePendingLevel()) {
        return;
    }
    level = SaturatingAdd(level, 1);
    if (DataManager* data = DataManager::instance.Get()) {
        data->SetLevel(level);
    }
}

bool GameManager::TakePendingLevel() {
    if (!pendingLevel_) {
        return false;
    }
    level = *pendingLevel_;
    pendingLevel_.reset();
    return true;
}

int GameManager::SaturatingAdd(int value, int amount) {
    int sum = 0;
    // Signed overflow is undefined in C++, so the built-in detects it instead. A sum can only
    // overflow when both operands share a sign, so the sign of `amount` tells which end was
    // passed: the largest int plus 1 stays the largest int.
    if (__builtin_add_overflow(value, amount, &sum)) {
        return amount > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    return sum;
}

void GameManager::RestartScene() {
    world().ReloadScene();
}

void GameManager::OpenScene(int sceneIndex) {
    world().LoadScene(sceneIndex);
}

void GameManager::OpenScene(const std::string& sceneName) {
    world().LoadScene(sceneName);
}

bool GameManager::CheckLoopBounds(int levelCount, int levelLoopFrom, std::string& error) {
    // With levelCount 10, a levelLoopFrom of 3 passes and 11 fails. A negative levelCount fails
    // whatever the other bound is.
    if (levelLoopFrom >= 0 && levelLoopFrom <= levelCount) {
        return true;
    }
    error = "GameManager loop bounds levelLoopFrom " + std::to_string(levelLoopFrom) + " and levelCount " +
            std::to_string(levelCount) + " are invalid: levelLoopFrom must lie within 0 to levelCount";
    return false;
}

void GameManager::Describe(TypeBuilder<GameManager>& t) {
    t.Field("level", &GameManager::level)
        .Field("levelCount", &GameManager::levelCount)
        .Field("levelLoopFrom", &GameManager::levelLoopFrom)
        .Field("money", &GameManager::money);
}

static ComponentRegistration<GameManager> registration("GameManager");

} // namespace TamberTemplate
