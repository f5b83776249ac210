#include "template/GameManager.h"

#include "platform/Analytics.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "template/DataManager.h"
#include "template/LaunchSettings.h"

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
    if (const LaunchSettings* launch = world().GetSystem<LaunchSettings>(); launch && launch->level) {
        level = *launch->level;
    }
}

void GameManager::AddMoney(int amount) {
    money += amount;
    if (DataManager* data = DataManager::instance.Get()) {
        data->SetMoney(money);
    }
}

void GameManager::LevelUp() {
    level += 1;
    if (DataManager* data = DataManager::instance.Get()) {
        data->SetLevel(level);
    }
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
