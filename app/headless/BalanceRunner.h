#pragma once
// `dronerun balance`: the difficulty of every level at a glance. Each level is played `runs`
// times by each player: the `auto` bot at every skill of `skills` (a skill below 1 makes it late
// and shaky, see BotHandicap) and the `idle` and `straight` bots. The runs share the cores, one
// World per thread. What each player did on each level is gathered into a row: wins, fails and
// timeouts, the spread of reward and multiplier, the time a play took; and, per level, the length
// of its path.
//
// Run r of a level gives the game the same seed for every player (they meet the same doors), and
// the weak bot's noise a seed of its own; both come from `seed`, so the same seed gives the same
// report however the runs fall on the threads.

#include "app/headless/BalanceRow.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct BalanceOptions {
    std::string contentDir;
    int runs = 20;
    std::string outDir = "balance";
    uint32_t seed = 1;
    // Level numbers (as --level takes them); empty means every level the content has.
    std::vector<int> levels;
    // 0: one thread per core.
    int threads = 0;
    std::vector<float> skills = {0.25f, 0.5f, 0.75f, 1.0f};
};

class BalanceRunner {
public:
    explicit BalanceRunner(BalanceOptions options);

    // Plays every run; false with the faults when a level could not be played at all.
    bool Play(std::vector<BalanceRow>& rows, std::vector<std::string>& faults);

    // Play, then the table on `out` and balance.txt, balance.csv and balance.svg in the out folder.
    // 0 when all was written, 1 otherwise (the faults on `err`).
    int Run(std::ostream& out, std::ostream& err);

    // The level numbers whose files the content has, from 1 on, in order.
    static std::vector<int> LevelsIn(const std::string& contentDir);

private:
    BalanceOptions options_;
};
