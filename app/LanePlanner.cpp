#include "app/LanePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr float NONE = -std::numeric_limits<float>::infinity();
// Scores closer than this are equal, so float noise cannot flip a choice.
constexpr float TIE = 1e-4f;

// What passing the items [begin, end) at offset x is worth: every item touched, the best one of
// each group.
float SliceValue(const LaneItem* const* begin, const LaneItem* const* end, float x) {
    float total = 0.0f;
    // Groups are few per slice (one door container), so a small list beats a map.
    std::pair<int, float> groups[8];
    int groupCount = 0;
    for (const LaneItem* const* it = begin; it != end; ++it) {
        const LaneItem* item = *it;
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

float LanePlanner::MoveCost(float distance, float move) {
    // A move left for later costs more: late moves are the ones the lag of the finger spoils.
    return MOVE_COST * (1.0f + distance * LATE_MOVE) * std::fabs(move);
}

float LanePlanner::Share(const LaneCraft& craft, float seconds) {
    return (1.0f - std::exp(-craft.swerveRate * std::max(seconds - LATENCY, 0.0f))) * REACH_MARGIN;
}

void LanePlanner::Reach(const LaneCraft& craft, float x, float seconds, float& low, float& high) {
    const float share = Share(craft, seconds);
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

    ahead_.clear();
    for (const LaneItem& item : items) {
        if (item.distance >= 0.0f && item.value != 0.0f) {
            ahead_.push_back(&item);
        }
    }
    if (ahead_.empty()) {
        return x0;
    }
    std::stable_sort(ahead_.begin(), ahead_.end(),
                     [](const LaneItem* a, const LaneItem* b) { return a->distance < b->distance; });
    slices_.clear();
    for (size_t i = 0; i < ahead_.size(); ++i) {
        if (slices_.empty() || ahead_[i]->distance - slices_.back().distance > SLICE_GAP) {
            slices_.push_back({ahead_[i]->distance, i, i});
        }
        slices_.back().end = i + 1;
    }
    const std::vector<Slice>& slices = slices_;
    auto value = [&](const Slice& slice, float x) {
        return SliceValue(ahead_.data() + slice.begin, ahead_.data() + slice.end, x);
    };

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
        best_[static_cast<size_t>(i)] = value(slices.front(), x) - MoveCost(slices.front().distance, x - x0);
    }

    for (size_t k = 1; k < slices.size(); ++k) {
        const float seconds = (slices[k].distance - slices[k - 1].distance) / speed;
        next_.assign(width, NONE);
        values_.resize(width);
        for (int i = 0; i < bins; ++i) {
            values_[static_cast<size_t>(i)] = value(slices[k], offset(i));
        }
        int* from = &from_[k * width];
        // The offsets each source can reach; both ends grow with the source, so the sources
        // that reach a target form a window that slides right as the target does.
        const float share = Share(craft, seconds);
        low_.resize(width);
        high_.resize(width);
        for (int j = 0; j < bins; ++j) {
            const float x = offset(j);
            low_[static_cast<size_t>(j)] = std::min(
                j,
                std::max(0, static_cast<int>(std::ceil((x + (-clamp - x) * share) / STEP - 1e-4f)) + half));
            high_[static_cast<size_t>(j)] = std::max(
                j, std::min(bins - 1,
                            static_cast<int>(std::floor((x + (clamp - x) * share) / STEP + 1e-4f)) + half));
        }
        // max over the window of score(j) - cost |x(i) - x(j)|, split at i into the sources on
        // the left (score + cost x(j), less cost x(i)) and on the right (score - cost x(j), plus
        // cost x(i)), each a sliding-window maximum.
        const float cost = MoveCost(slices[k].distance, 1.0f);
        auto leftKey = [&](int j) { return best_[static_cast<size_t>(j)] + cost * offset(j); };
        auto rightKey = [&](int j) { return best_[static_cast<size_t>(j)] - cost * offset(j); };
        left_.clear();
        right_.clear();
        size_t leftHead = 0;
        size_t rightHead = 0;
        int first = 0;     // the smallest source reaching i
        int last = -1;     // the largest source reaching i
        int leftEnd = -1;  // sources pushed into the left window so far
        int rightEnd = -1; // ... and into the right one
        for (int i = 0; i < bins; ++i) {
            while (high_[static_cast<size_t>(first)] < i) {
                ++first;
            }
            while (last + 1 < bins && low_[static_cast<size_t>(last + 1)] <= i) {
                ++last;
            }
            // Left window: sources first .. min(i, last).
            while (leftEnd < std::min(i, last)) {
                ++leftEnd;
                if (best_[static_cast<size_t>(leftEnd)] == NONE) {
                    continue;
                }
                while (left_.size() > leftHead && leftKey(left_.back()) <= leftKey(leftEnd)) {
                    left_.pop_back();
                }
                left_.push_back(leftEnd);
                leftHead = std::min(leftHead, left_.size() - 1);
            }
            while (left_.size() > leftHead && left_[leftHead] < first) {
                ++leftHead;
            }
            // Right window: sources max(i, first) .. last.
            while (rightEnd < last) {
                ++rightEnd;
                if (best_[static_cast<size_t>(rightEnd)] == NONE) {
                    continue;
                }
                while (right_.size() > rightHead && rightKey(right_.back()) <= rightKey(rightEnd)) {
                    right_.pop_back();
                }
                right_.push_back(rightEnd);
                rightHead = std::min(rightHead, right_.size() - 1);
            }
            while (right_.size() > rightHead && right_[rightHead] < std::max(i, first)) {
                ++rightHead;
            }
            float score = NONE;
            int source = -1;
            if (left_.size() > leftHead) {
                source = left_[leftHead];
                score = leftKey(source) - cost * offset(i);
            }
            if (right_.size() > rightHead) {
                const int j = right_[rightHead];
                const float candidate = rightKey(j) + cost * offset(i);
                if (candidate > score + TIE) {
                    score = candidate;
                    source = j;
                }
            }
            if (source >= 0) {
                next_[static_cast<size_t>(i)] = score + values_[static_cast<size_t>(i)];
                from[i] = source;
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
    // Back along the best run to its first slice: where to be next.
    int bin = chosen;
    for (size_t k = slices.size() - 1; k > 0; --k) {
        bin = from_[k * width + static_cast<size_t>(bin)];
    }
    return offset(bin);
}
