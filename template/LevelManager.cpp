/*
 * Turns the current level number into an index, builds that level object and hands over to the
 * craft, then relays the start and the end of play. ConstructLevel sets the order: the number is
 * settled with GameManager first, BuildLevel fills `level` next, and the craft is initialized last
 * because it reads `level`. Success and Fail end the play through the same event.
 */
#include "template/LevelManager.h"

#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/content/Content.h"
#include "template/GameManager.h"
#include "template/LevelContainer.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace TamberTemplate {

void LevelManager::OnCreate() {
    if (!instance) {
        instance = this;
    }
}

void LevelManager::OnStart() {
    ConstructLevel();
}

int LevelManager::LevelIndex(int level, int levelCount, int levelLoopFrom) {
    // Wide arithmetic: level numbers reach both ends of the int range (a saturated level, a
    // scene's negative number) and must not overflow on the way to an index.
    long long index = static_cast<long long>(level) - 1;
    // With levelCount 10 and levelLoopFrom 3, level 11 keeps index 10, level 12 gives 3 + 0 % 8 =
    // 3, level 19 gives 3 + 7 = 10 and level 20 is back at 3. The divisor must not be zero, so the
    // caller checks the bounds first.
    if (index > levelCount) {
        index = levelLoopFrom + (index - (levelCount + 1LL)) % (levelCount + 1LL - levelLoopFrom);
    }
    // The lowest int minus one would not fit the result, so it is raised to the lowest int;
    // BuildLevel refuses negative indices anyway.
    return static_cast<int>(std::max<long long>(index, std::numeric_limits<int>::min()));
}

void LevelManager::ConstructLevel() {
    int index = 0;
    if (GameManager* game = GameManager::instance.Get()) {
        // A level won and saved whose Success never came (a restart during the payout) is over:
        // the next level is built, so it cannot be won and paid a second time.
        game->TakePendingLevel();
        std::string error;
        if (GameManager::CheckLoopBounds(game->levelCount, game->levelLoopFrom, error)) {
            index = LevelIndex(game->level, game->levelCount, game->levelLoopFrom);
        } else {
            Log::Error(error + "; playing levels/level-0");
        }
    } else {
        Log::Error("LevelManager on \"" + name() +
                   "\": no GameManager exists, so there is no level number; "
                   "playing levels/level-0");
    }

    // A level already set is kept and the index goes unused. Index 0 is not tried twice, as it is
    // itself the fallback.
    if (!level) {
        if (!BuildLevel(index) && index != 0) {
            BuildLevel(0);
        }
    }

    if (!player) {
        Log::Error("LevelManager on \"" + name() + "\" has no player to put on the level");
    } else if (level) {
        // Skipped when no level could be built, since the craft would have none to read.
        player->Initialize();
    }
    gameEnded = false;
}

bool LevelManager::BuildLevel(int index) {
    const std::string path = "levels/level-" + std::to_string(index);
    const bool fallBack = index != 0;
    const std::string instead = fallBack ? "; playing levels/level-0 instead" : "";

    Content& content = world().content();
    std::filesystem::path file;
    std::string resolveError;
    // A missing file is reported apart from one that fails to load, whose faults are listed
    // further down.
    if (index < 0 || !content.Resolve(path, ".json", file, resolveError) || !std::filesystem::exists(file)) {
        Log::Error("no level object at " + path + instead);
        return false;
    }
    std::vector<std::string> faults;
    std::shared_ptr<const Template> source = content.LoadTemplate(path, faults);
    if (!source) {
        std::string message = "no level object at " + path + ": it cannot be loaded";
        for (const std::string& fault : faults) {
            message += "; " + fault;
        }
        Log::Error(message + instead);
        return false;
    }
    Entity* copy = world().Instantiate(*source);
    if (copy == nullptr) {
        Log::Error("no level object at " + path + ": it cannot be copied into the scene" + instead);
        return false;
    }
    LevelContainer* container = copy->GetComponent<LevelContainer>();
    if (container == nullptr) {
        Log::Error("no level object at " + path + ": its root \"" + copy->name() +
                   "\" has no LevelContainer" + instead);
        // The copy already stands in the scene, so it has to go before the fallback level is
        // built.
        world().Destroy(*copy);
        return false;
    }
    // Set only after the checks above have passed, so a failed attempt leaves `level` empty for
    // the next one.
    level = container;
    return true;
}

void LevelManager::StartGame() {
    startEvent.Invoke();
}

void LevelManager::Success() {
    // Only phone players move the level number on here, and they do so before the end listeners
    // run.
    if (IsPhonePlayer(world().platform())) {
        if (GameManager* game = GameManager::instance.Get()) {
            game->LevelUp();
        }
    }
    endGameEvent.Invoke(true);
    gameEnded = true;
}

void LevelManager::Fail() {
    endGameEvent.Invoke(false);
    gameEnded = true;
}

void LevelManager::Describe(TypeBuilder<LevelManager>& t) {
    t.Field("player", &LevelManager::player).Field("level", &LevelManager::level);
}

static ComponentRegistration<LevelManager> registration("LevelManager");

} // namespace TamberTemplate
