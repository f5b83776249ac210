/*
 * Turns finished balance rows into text, once as an aligned table and once as CSV. Both walk the
 * rows in the order given and print each through one shared printf helper, a line per row.
 */
#include "app/headless/BalanceReport.h"

#include <cstdio>

namespace {

// The buffer holds 255 characters and the terminator. snprintf cuts whatever goes past that, so a
// formatted line has to stay shorter.
std::string Format(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

std::string BalanceReport::Table(const std::vector<BalanceRow>& rows) {
    std::string text =
        Format("%-5s %-5s %-10s %5s %5s %5s %5s  %-18s %-16s %8s %8s\n", "level", "index", "player", "runs",
               "win%", "fail", "t/o", "reward min/med/max", "mult min/med/max", "seconds", "path");
    for (const BalanceRow& row : rows) {
        // The win rate is a fraction, shown here as a whole percent: 13 wins in 20 runs give 0.65,
        // printed as 65.
        text +=
            Format("%-5d %-5d %-10s %5d %5.0f %5d %5d  %4d/%4d/%4d    %3d/%3d/%3d      %8.1f %8.1f\n",
                   row.level, row.levelIndex, row.Label().c_str(), row.runs, 100.0 * row.winRate(), row.fails,
                   row.timeouts, row.rewardMin, row.rewardMedian, row.rewardMax, row.multiplierMin,
                   row.multiplierMedian, row.multiplierMax, row.secondsMean, row.pathLength);
    }
    return text;
}

std::string BalanceReport::Csv(const std::vector<BalanceRow>& rows) {
    std::string text =
        "level,levelIndex,player,skill,runs,wins,fails,timeouts,winRate,rewardMin,rewardMedian,"
        "rewardMax,rewardMean,multiplierMin,multiplierMedian,multiplierMax,secondsMean,pathLength\n";
    for (const BalanceRow& row : rows) {
        // The values must keep the order of the header's columns. The same 13 of 20 reads 0.6500
        // here.
        text += Format("%d,%d,%s,%.2f,%d,%d,%d,%d,%.4f,%d,%d,%d,%.3f,%d,%d,%d,%.3f,%.3f\n", row.level,
                       row.levelIndex, row.player.c_str(), static_cast<double>(row.skill), row.runs, row.wins,
                       row.fails, row.timeouts, row.winRate(), row.rewardMin, row.rewardMedian, row.rewardMax,
                       row.rewardMean, row.multiplierMin, row.multiplierMedian, row.multiplierMax,
                       row.secondsMean, row.pathLength);
    }
    return text;
}
