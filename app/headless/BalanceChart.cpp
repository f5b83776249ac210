/*
 * Turns rows of balance results into one SVG text with four stacked panels: win rate, reward
 * spread, multiplier spread and level length. The rows are first grouped by level and reduced to a
 * list of series, whose labels then tie a row to its colour and its place within a level.
 * Constructing a Panel writes its frame, grid and axis labels into the shared string, and its X
 * and Y then map levels and values to drawing coordinates for the marks appended after it. Later
 * SVG elements paint over earlier ones, so the order of appending is also the drawing order.
 */
#include "app/headless/BalanceChart.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr double LEFT = 70.0;
// The right margin is the wide one because the legend of the first panel is drawn in it.
constexpr double RIGHT = 170.0;
constexpr double TOP_GAP = 40.0;
constexpr double BOTTOM_GAP = 30.0;

// The values go through C varargs, so strings must be passed as c_str(). The result holds at most
// 511 characters, as snprintf cuts what does not fit.
std::string Format(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Makes text fit to stand between SVG tags. Quotes are left as they are, so the result is meant
// for element content and not for attribute values.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The players in the order of the rows, each with its colour.
struct Series {
    // The key by which a row finds its series: it is compared with the row's Label().
    std::string label;
    std::string colour;
};

// Gives one series per distinct label, in order of first appearance. Skills are gathered
// beforehand because the colour of an auto player depends on its rank among the others.
std::vector<Series> SeriesOf(const std::vector<BalanceRow>& rows) {
    std::vector<Series> series;
    std::vector<float> skills;
    for (const BalanceRow& row : rows) {
        if (row.player == "auto" && std::find(skills.begin(), skills.end(), row.skill) == skills.end()) {
            skills.push_back(row.skill);
        }
    }
    // Once sorted, a skill's index is its rank, and the colour follows the rank rather than the
    // skill value.
    std::sort(skills.begin(), skills.end());
    for (const BalanceRow& row : rows) {
        const std::string label = row.Label();
        if (std::any_of(series.begin(), series.end(), [&](const Series& s) { return s.label == label; })) {
            continue;
        }
        std::string colour = row.player == "idle" ? "#8c8c8c" : "#7b3294";
        if (row.player == "auto") {
            // Red for the weakest skill to green for the strongest.
            const auto rank = std::find(skills.begin(), skills.end(), row.skill) - skills.begin();
            // A lone skill would divide by zero here, so it takes the strongest colour. With three
            // skills the middle one gets u = 0.5, which gives red 120, green 100, blue 55, or
            // #786437.
            const double u =
                skills.size() > 1 ? static_cast<double>(rank) / static_cast<double>(skills.size() - 1) : 1.0;
            const int red = static_cast<int>(215 - u * (215 - 26));
            const int green = static_cast<int>(48 + u * (152 - 48));
            const int blue = static_cast<int>(31 + u * (80 - 31));
            colour = Format("#%02x%02x%02x", red, green, blue);
        }
        series.push_back({label, colour});
    }
    return series;
}

// One chart area with its scales. It keeps references to the SVG string and the labels, so both
// must outlive it, and yMax must be above zero because Y divides by it.
class Panel {
public:
    Panel(std::string& svg, const std::vector<std::string>& labels, int index, double yMax,
          const std::string& title, const std::string& unit)
        : svg_(svg), labels_(labels), top_(index * BalanceChart::PANEL_HEIGHT + TOP_GAP),
          levels_(static_cast<int>(labels.size())), yMax_(yMax) {
        const double width = BalanceChart::WIDTH - LEFT - RIGHT;
        const double height = BalanceChart::PANEL_HEIGHT - TOP_GAP - BOTTOM_GAP;
        svg_ += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"16\" font-weight=\"bold\">%s</text>\n", LEFT,
                       top_ - 14.0, Escape(title).c_str());
        svg_ += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#fafafa\" "
                       "stroke=\"#bbbbbb\"/>\n",
                       LEFT, top_, width, height);
        // Five grid lines split the axis into quarters. An upper end of 5 gives 0, 1.25, 2.5, 3.75
        // and 5, and %g prints them without trailing zeros.
        for (int tick = 0; tick <= 4; ++tick) {
            const double value = yMax_ * tick / 4.0;
            const double y = Y(value);
            svg_ += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#e0e0e0\"/>\n",
                           LEFT, y, LEFT + width, y);
            svg_ += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%g%s</text>\n",
                           LEFT - 6.0, y + 4.0, value, unit.c_str());
        }
        for (int l = 0; l < levels_; ++l) {
            svg_ += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%s</text>\n",
                           X(l), top_ + height + 16.0, labels_[static_cast<size_t>(l)].c_str());
        }
    }

    // The centre of a level's slot, shifted by offset, which is a fraction of a slot. With four
    // levels, level 0 lies at one eighth of the plot width.
    double X(int level, double offset = 0.0) const {
        const double width = BalanceChart::WIDTH - LEFT - RIGHT;
        return LEFT + width * (level + 0.5 + offset) / levels_;
    }
    // SVG's y grows downward, so the fraction is turned over: zero lands on the bottom edge and
    // yMax on the top. Values outside the range are clamped to the frame.
    double Y(double value) const {
        const double height = BalanceChart::PANEL_HEIGHT - TOP_GAP - BOTTOM_GAP;
        return top_ + height * (1.0 - std::clamp(value / yMax_, 0.0, 1.0));
    }
    double bottom() const { return Y(0.0); }
    double slot() const { return (BalanceChart::WIDTH - LEFT - RIGHT) / levels_; }
    double top() const { return top_; }

private:
    std::string& svg_;
    const std::vector<std::string>& labels_;
    double top_;
    int levels_;
    double yMax_;
};

// A nice upper end for an axis: 1, 2 or 5 times a power of ten, at least `value`.
double NiceMax(double value) {
    // For 37 the step ends at 10, and of 10, 20, 50 and 100 the first to reach 37 is 50. A value
    // below 1 gives 1, since the step never goes under 1.
    double step = 1.0;
    while (step * 10.0 <= value) {
        step *= 10.0;
    }
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * step >= value) {
            return m * step;
        }
    }
    return 10.0 * step;
}

} // namespace

std::string BalanceChart::Svg(const std::vector<BalanceRow>& rows, int runs) {
    std::vector<int> levels;
    // The pointers refer into rows, which must stay unchanged while the chart is built. The map
    // only serves lookup; the order along the axis comes from levels, in which a level stands
    // where it first appears in the rows.
    std::map<int, std::vector<const BalanceRow*>> byLevel;
    for (const BalanceRow& row : rows) {
        // Indexing creates an empty group for a new level, and the row is added right after, so a
        // listed level has at least one row. The length panel relies on this when it takes the
        // front row.
        if (byLevel[row.level].empty()) {
            levels.push_back(row.level);
        }
        byLevel[row.level].push_back(&row);
    }
    const std::vector<Series> series = SeriesOf(rows);
    auto colourOf = [&](const BalanceRow& row) {
        for (const Series& s : series) {
            if (s.label == row.Label()) {
                return s.colour;
            }
        }
        return std::string("#000000");
    };
    // The position in the series decides where a row's bar stands within its level. The series
    // come from these same rows, so a label is found and the final return is only a fallback.
    auto indexOf = [&](const BalanceRow& row) {
        for (size_t i = 0; i < series.size(); ++i) {
            if (series[i].label == row.Label()) {
                return static_cast<int>(i);
            }
        }
        return 0;
    };
    const int n = static_cast<int>(levels.size());
    std::vector<std::string> labels;
    for (int level : levels) {
        labels.push_back("L" + std::to_string(level));
    }
    // Starting at 1 keeps the axes above zero even when there are no rows or the values are all
    // zero.
    int rewardMax = 1;
    int multiplierMax = 1;
    double pathMax = 1.0;
    for (const BalanceRow& row : rows) {
        rewardMax = std::max(rewardMax, row.rewardMax);
        multiplierMax = std::max(multiplierMax, row.multiplierMax);
        pathMax = std::max(pathMax, row.pathLength);
    }

    std::string svg = Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                             "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, sans-serif\">\n",
                             WIDTH, PANEL_HEIGHT * 4 + 20, WIDTH, PANEL_HEIGHT * 4 + 20);
    svg += Format("<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", WIDTH, PANEL_HEIGHT * 4 + 20);

    // Win rate: a line per player, a dot per level.
    {
        Panel panel(svg, labels, 0, 100.0, "Win rate by level (" + std::to_string(runs) + " runs each)", "%");
        for (const Series& s : series) {
            std::string points;
            // Dots are collected apart and appended after the line, so that they lie on top of it.
            std::string dots;
            for (int l = 0; l < n; ++l) {
                for (const BalanceRow* row : byLevel[levels[static_cast<size_t>(l)]]) {
                    if (row->Label() == s.label) {
                        const double x = panel.X(l);
                        const double y = panel.Y(100.0 * row->winRate());
                        points += Format("%.1f,%.1f ", x, y);
                        dots += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3.5\" fill=\"%s\"/>\n", x, y,
                                       s.colour.c_str());
                    }
                }
            }
            // Players who score alike would hide each other: the straight bot's line is dashed.
            svg += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"%s/>\n",
                          points.c_str(), s.colour.c_str(),
                          s.label == "straight" ? " stroke-dasharray=\"6 4\"" : "");
            svg += dots;
        }
        // The legend is drawn once, in the margin to the right of this panel, with 18 units from
        // one entry to the next.
        for (size_t i = 0; i < series.size(); ++i) {
            const double y = panel.top() + 14.0 + 18.0 * static_cast<double>(i);
            const double x = WIDTH - RIGHT + 16.0;
            svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"14\" height=\"4\" fill=\"%s\"/>\n", x, y - 4.0,
                          series[i].colour.c_str());
            svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\">%s</text>\n", x + 20.0, y,
                          Escape(series[i].label).c_str());
        }
    }

    // Spreads: a bar per player from the least to the most, a dot at the median.
    auto spread = [&](int index, double yMax, const std::string& title, auto lowOf, auto midOf, auto highOf) {
        Panel panel(svg, labels, index, yMax, title, "");
        // The series share 80% of a slot, which leaves a gap between levels. The lower bound of 1
        // avoids a division by zero when there are no series.
        const double width = panel.slot() * 0.8 / std::max<size_t>(1, series.size());
        for (int l = 0; l < n; ++l) {
            for (const BalanceRow* row : byLevel[levels[static_cast<size_t>(l)]]) {
                const int i = indexOf(*row);
                // Centres the group of bars on the level. With three series and a slot of 90,
                // width is 24 and the bars stand at -24, 0 and 24 from the centre; dividing by the
                // slot gives the fraction that X expects.
                const double offset =
                    (i - (static_cast<double>(series.size()) - 1.0) / 2.0) * width / panel.slot();
                const double x = panel.X(l, offset);
                const std::string colour = colourOf(*row);
                const double low = panel.Y(lowOf(*row));
                const double high = panel.Y(highOf(*row));
                // The larger value has the smaller y, so the rectangle starts at high and reaches
                // down to low. A height of at least 1.5 keeps the bar visible when least and most
                // are equal.
                svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" "
                              "fill-opacity=\"0.55\"/>\n",
                              x - width * 0.4, high, width * 0.8, std::max(1.5, low - high), colour.c_str());
                svg += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\" fill=\"%s\"/>\n", x,
                              panel.Y(midOf(*row)), colour.c_str());
            }
        }
    };
    spread(
        1, NiceMax(rewardMax), "Reward per run: least to most, dot at the median",
        [](const BalanceRow& r) { return r.rewardMin; }, [](const BalanceRow& r) { return r.rewardMedian; },
        [](const BalanceRow& r) { return r.rewardMax; });
    spread(
        2, NiceMax(multiplierMax), "Bonus multiplier reached: least to most, dot at the median",
        [](const BalanceRow& r) { return r.multiplierMin; },
        [](const BalanceRow& r) { return r.multiplierMedian; },
        [](const BalanceRow& r) { return r.multiplierMax; });

    // Length: the path as a bar, the strongest auto bot's seconds on it.
    {
        Panel panel(svg, labels, 3, NiceMax(pathMax),
                    "Level length: path units (bar), seconds of the best auto play", "");
        for (int l = 0; l < n; ++l) {
            const std::vector<const BalanceRow*>& level = byLevel[levels[static_cast<size_t>(l)]];
            const BalanceRow* best = nullptr;
            for (const BalanceRow* row : level) {
                // The highest skill wins, and on a tie the earlier row stays.
                if (row->player == "auto" && (best == nullptr || row->skill > best->skill)) {
                    best = row;
                }
            }
            // One bar stands for the whole level, so its path length is read from the first row,
            // whichever player that is.
            const BalanceRow& any = *level.front();
            const double x = panel.X(l);
            const double top = panel.Y(any.pathLength);
            svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#4c78a8\"/>\n",
                          x - panel.slot() * 0.3, top, panel.slot() * 0.6, panel.bottom() - top);
            // A level without an auto row keeps its bar but gets no time above it.
            if (best != nullptr) {
                svg += Format(
                    "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%.0f s</text>\n", x,
                    top - 4.0, best->secondsMean);
            }
        }
    }
    svg += "</svg>\n";
    return svg;
}
