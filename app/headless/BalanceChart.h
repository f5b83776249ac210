#pragma once
// The balance rows as one SVG picture, so a designer sees the difficulty curve of the levels at
// a glance. Four panels share the levels along x: the win rate of every player (a line each,
// the auto bot's skills from red to green, idle grey, straight purple), the spread of the
// reward and of the multiplier (a bar from the least to the most, a dot at the median, one bar
// per player beside each other) and the level's length (path units as a bar, the full-skill
// bot's seconds written on it). Made from the rows alone, so the same runs give the same bytes.

#include "app/headless/BalanceRow.h"

#include <string>
#include <vector>

class BalanceChart {
public:
    static std::string Svg(const std::vector<BalanceRow>& rows, int runs);

    static constexpr int WIDTH = 1000;
    static constexpr int PANEL_HEIGHT = 240;
};
