#include "app/LanePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr float NONE = -std::numeric_limits<float>::infinity();
// Scores closer than this are equal, so float noise cannot flip a choice.
constexpr float TIE = 1e-4f;

struct Slice {
    float distance;
    std::vector<const LaneItem*> items;
};

// What passing a slice at offset x is worth: every item touched, the best one of each group.
float SliceValue(const Slice& slice, float x) {
    float total = 0.0f;
    // Groups are few per slice (one door container), so a small list beats a map.
    std::pair<int, float> groups[8];
    int groupCount = 0;
    for (const LaneItem* item : slice.items) {
        if (x < item->xMin || x > item->xMax) {
            continue;
        }
        if (item->group < 0) {
            total += item->value;
            continue;
        }
        int g = 0;
        while (g < groupCount && groups[g].first != item->group) {
            ++g;
        }
        if (g == groupCount) {
            if (groupCount == 8) {
                total += item->value;
                continue;
            }
            groups[groupCount++] = {item->group, item->value};
        } else {
            groups[g].second = std::max(groups[g].second, item->value);
        }
    }
    for (int g = 0; g < groupCount; ++g) {
        total += groups[g].second;
    }
    return total;
}

} // namespace

void LanePlanner::Reach(const LaneCraft& craft, float x, float seconds, float& low, float& high) {
    const float share = (1.0f - std::exp(-craft.swerveRate * std::max(seconds, 0.0f))) * REACH_MARGIN;
    low = x + (-craft.roadClamp - x) * share;
    high = x + (craft.roadClamp - x) * share;
}

float LanePlanner::Plan(const LaneCraft& craft, const std::vector<LaneItem>& items) {
    const float clamp = std::max(craft.roadClamp, 0.0f);
    const int half = static_cast<int>(std::floor(clamp / STEP + 1e-4f));
    const int bins = 2 * half + 1;
    auto offset = [&](int bin) { return std::clamp(static_cast<float>(bin - half) * STEP, -clamp, clamp); };
    const float x0 = std::clamp(craft.x, -clamp, clamp);
    const float speed = std::max(craft.speed, 1e-3f);

    std::vector<const LaneItem*> ahead;
    for (const LaneItem& item : items) {
        if (item.distance >= 0.0f && item.value != 0.0f) {
            ahead.push_back(&item);
        }
    }
    if (ahead.empty()) {
        return x0;
    }
    std::stable_sort(ahead.begin(), ahead.end(),
                     [](const LaneItem* a, const LaneItem* b) { return a->distance < b->distance; });
    std::vector<Slice> slices;
    for (const LaneItem* item : ahead) {
        if (slices.empty() || item->distance - slices.back().distance > SLICE_GAP) {
            slices.push_back({item->distance, {}});
        }
        slices.back().items.push_back(item);
    }

    const size_t width = static_cast<size_t>(bins);
    best_.assign(width, NONE);
    // from_[k * width + i]: the offset bin at slice k - 1 on the best run that passes slice k at i.
    from_.assign(width * slices.size(), -1);
    float low = 0.0f;
    float high = 0.0f;
    Reach(craft, x0, slices.front().distance / speed, low, high);
    const int nearest = std::clamp(static_cast<int>(std::lround(x0 / STEP)) + half, 0, bins - 1);
    for (int i = 0; i < bins; ++i) {
        const float x = offset(i);
        if ((x < low || x > high) && i != nearest) {
            continue;
        }
        best_[static_cast<size_t>(i)] =
            SliceValue(slices.front(), x) - MOVE_COST * std::fabs(x - x0) - CENTRE_COST * std::fabs(x);
    }

    for (size_t k = 1; k < slices.size(); ++k) {
        const float seconds = (slices[k].distance - slices[k - 1].distance) / speed;
        next_.assign(width, NONE);
        values_.resize(width);
        for (int i = 0; i < bins; ++i) {
            values_[static_cast<size_t>(i)] = SliceValue(slices[k], offset(i));
        }
        int* from = &from_[k * width];
        for (int j = 0; j < bins; ++j) {
            const float score = best_[static_cast<size_t>(j)];
            if (score == NONE) {
                continue;
            }
            Reach(craft, offset(j), seconds, low, high);
            const int first = std::max(0, static_cast<int>(std::ceil(low / STEP - 1e-4f)) + half);
            const int last = std::min(bins - 1, static_cast<int>(std::floor(high / STEP + 1e-4f)) + half);
            for (int i = std::min(first, j); i <= std::max(last, j); ++i) {
                const float candidate =
                    score + values_[static_cast<size_t>(i)] - MOVE_COST * std::fabs(offset(i) - offset(j));
                if (candidate > next_[static_cast<size_t>(i)] + TIE) {
                    next_[static_cast<size_t>(i)] = candidate;
                    from[i] = j;
                }
            }
        }
        best_.swap(next_);
    }

    int chosen = -1;
    for (int i = 0; i < bins; ++i) {
        const float score = best_[static_cast<size_t>(i)];
        if (score == NONE) {
            continue;
        }
        // Equal scores go to the offset nearer the middle.
        if (chosen < 0 || score > best_[static_cast<size_t>(chosen)] + TIE ||
            (score >= best_[static_cast<size_t>(chosen)] - TIE &&
             std::fabs(offset(i)) < std::fabs(offset(chosen)))) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        return x0;
    }
    // Back along the best run to the first slice far enough ahead for steering to matter: what
    // stands closer is passed wherever the craft is now.
    path_.assign(slices.size(), chosen);
    for (size_t k = slices.size() - 1; k > 0; --k) {
        path_[k - 1] = from_[k * width + static_cast<size_t>(path_[k])];
    }
    for (size_t k = 0; k < slices.size(); ++k) {
        if (slices[k].distance / speed >= LOCK_TIME) {
            return offset(path_[k]);
        }
    }
    return offset(path_.back());
}
