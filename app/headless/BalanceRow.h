#pragma once
// What one player did on one level over the balance runs (see BalanceRunner), as the table, the
// CSV and the chart show it.

#include <string>

struct BalanceRow {
    int level = 0;
    int levelIndex = -1;
    // "auto", "idle" or "straight".
    std::string player;
    // The auto bot's skill; 1 for the other players.
    float skill = 1.0f;
    int runs = 0;
    int wins = 0;
    int fails = 0;
    int timeouts = 0;
    int rewardMin = 0;
    int rewardMedian = 0;
    int rewardMax = 0;
    double rewardMean = 0.0;
    int multiplierMin = 0;
    int multiplierMedian = 0;
    int multiplierMax = 0;
    // The mean length of a play, seconds of the player's clock.
    double secondsMean = 0.0;
    // The level's path, world units.
    double pathLength = 0.0;

    double winRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0.0; }
    // "auto 0.50", "idle", "straight".
    std::string Label() const;
};
