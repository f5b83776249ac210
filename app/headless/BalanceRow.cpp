/*
 * Names a row for people, adding the skill only for the auto bot.
 */
#include "app/headless/BalanceRow.h"

#include <cstdio>

std::string BalanceRow::Label() const {
    if (player != "auto") {
        return player;
    }
    char text[32];
    std::snprintf(text, sizeof text, "auto %.2f", static_cast<double>(skill));
    return text;
}
