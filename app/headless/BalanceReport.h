#pragma once
// The balance rows as a text table (one line per level and player, for a terminal and
// balance.txt) and as CSV (balance.csv, a header line and one line per row). Both are made from
// the rows alone, with fixed decimals, so the same runs give the same bytes.

#include "app/headless/BalanceRow.h"

#include <string>
#include <vector>

class BalanceReport {
public:
    static std::string Table(const std::vector<BalanceRow>& rows);
    static std::string Csv(const std::vector<BalanceRow>& rows);
};
