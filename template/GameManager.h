#pragma once
// The game state everyone reads: the level number being played, the money total and the two
// bounds of the level sequence (`levelCount`, the highest level index; `levelLoopFrom`, where the
// sequence starts repeating). Level and money change only through AddMoney, WinLevel and LevelUp,
// which keep DataManager and the store in step at once; both saturate at INT_MAX.
//
// `money` is the saved total. `shownMoney` is the total on show: it trails `money` by the coins
// still flying to the counter and catches up through ShowMoney as they land (or go with their
// scene), so the flying coins are display only and a crash at any moment loses none of them.
//
// A won level is one save: WinLevel writes the reward and, on the phone players, the next level
// number in one commit the moment the reward is decided. `level` itself still names the level
// being played until LevelManager.Success (1.5 s later) calls LevelUp, which then writes nothing;
// a scene that goes before that (a restart during the payout) takes the advance with it when the
// next level is built (TakePendingLevel), so the reward is never paid twice.
//
// On the phone players the level number comes from the saved values and advances on a win; in
// the editor and on desktop builds it is the scene's value and never advances. A level number
// given on the command line (WorldOptions::level) stands in for both.
//
// A persistent singleton like DataManager, which must be created before it. The first
// GameManager initialises the analytics service before its first frame, once per run.

#include "core/Ref.h"
#include "platform/Component.h"
#include "platform/content/TypeRegistry.h"

#include <optional>
#include <string>

namespace TamberTemplate {

class GameManager : public Component {
public:
    int level = -1;
    int levelCount = 10;
    int levelLoopFrom = 3;
    int money = 0;
    int shownMoney = 0;

    static inline thread_local Ref<GameManager> instance;

    // Copies money, and on the phone players the level number, from DataManager.instance.
    void GetDependencies();
    // Pays `amount` (> 0) to the saved total at once; the counter shows it through ShowMoney.
    void AddMoney(int amount);
    // The counter's total rises by `amount`, never past the saved total.
    void ShowMoney(int amount);
    // The level is won with `reward` (nothing when below 0): the reward and, on the phone players, the next
    // level number are saved together in one commit. A second call before the advance is taken pays only the
    // reward.
    void WinLevel(int reward);
    // The level number advances: to the one WinLevel saved (writing nothing), or, when no win is
    // pending, by one, saved at once.
    void LevelUp();
    // Takes a saved advance whose Success never came (its scene went first); true if there was one.
    bool TakePendingLevel();
    void RestartScene();
    void OpenScene(int sceneIndex);
    void OpenScene(const std::string& sceneName);

    // The loop bounds must satisfy 0 <= levelLoopFrom <= levelCount: outside that the repeating
    // part of the sequence is empty (a division by zero) or leaves the existing levels. False
    // with a message naming both values otherwise.
    static bool CheckLoopBounds(int levelCount, int levelLoopFrom, std::string& error);
    // Scene data with bad loop bounds is refused when the scene loads.
    bool ValidateData(std::string& error) const { return CheckLoopBounds(levelCount, levelLoopFrom, error); }

    void OnCreate() override;
    void OnStart() override;

    static void Describe(TypeBuilder<GameManager>& t);

    // value + amount, held at the int range's ends instead of wrapping.
    static int SaturatingAdd(int value, int amount);

private:
    // The level number WinLevel saved, until LevelUp or TakePendingLevel takes it.
    std::optional<int> pendingLevel_;
};

} // namespace TamberTemplate
