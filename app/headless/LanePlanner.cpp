#include "app/headless/LanePlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float NONE = -std::numeric_limits<float>::infinity();
// Scores closer than this are equal, so float noise cannot flip a choice.
constexpr float TIE = 1e-4f;

// std::ceil and std::floor to an int, for values well inside the int range: the truncation
// moved by one where it went the wrong way (cheaper than the library's rounding on plain SSE2).
int CeilToInt(float v) {
    const int i = static_cast<int>(v);
    return static_cast<float>(i) < v ? i + 1 : i;
}

int FloorToInt(float v) {
    const int i = static_cast<int>(v);
    return static_cast<float>(i) > v ? i - 1 : i;
}

} // namespace

void LanePlanner::BinsWithin(float xMin, float xMax, int& first, int& last) const {
    first = static_cast<int>(std::lower_bound(offsets_.begin(), offsets_.end(), xMin) - offsets_.begin());
    last = static_cast<int>(std::upper_bound(offsets_.begin(), offsets_.end(), xMax) - offsets_.begin()) - 1;
}

void LanePlanner::ValueSlice(const Slice& slice) {
    // Each item adds its value over the bins it covers; a group adds only its best item at each
    // bin, so its items are laid over one another first.
    std::fill(values_.begin(), values_.end(), 0.0f);
    groups_.clear();
    for (size_t k = slice.begin; k < slice.end; ++k) {
        const LaneItem& item = *ahead_[k];
        if (item.group >= 0) {
            if (std::find(groups_.begin(), groups_.end(), item.group) == groups_.end()) {
                groups_.push_back(item.group);
            }
            continue;
        }
        int first = 0;
        int last = -1;
        BinsWithin(item.xMin, item.xMax, first, last);
        for (int i = first; i <= last; ++i) {
            values_[static_cast<size_t>(i)] += item.value;
        }
    }
    for (int group : groups_) {
        std::fill(groupBest_.begin(), groupBest_.end(), NONE);
        for (size_t k = slice.begin; k < slice.end; ++k) {
            const LaneItem& item = *ahead_[k];
            if (item.group != group) {
                continue;
            }
            int first = 0;
            int last = -1;
            BinsWithin(item.xMin, item.xMax, first, last);
            for (int i = first; i <= last; ++i) {
                float& best = groupBest_[static_cast<size_t>(i)];
                best = std::max(best, item.value);
            }
        }
        for (size_t i = 0; i < values_.size(); ++i) {
            if (groupBest_[i] != NONE) {
                values_[i] += groupBest_[i];
            }
        }
    }
}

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

size_t LanePlanner::Width(float roadClamp, int& half) {
    half = static_cast<int>(std::floor(std::max(roadClamp, 0.0f) / STEP + 1e-4f));
    return static_cast<size_t>(2 * half + 1);
}

void LanePlanner::Reserve(size_t items, float roadClamp) {
    int half = 0;
    const size_t width = Width(roadClamp, half);
    for (std::vector<float>* bins :
         {&offsets_, &best_, &next_, &values_, &groupBest_, &leftKey_, &rightKey_}) {
        bins->reserve(width);
    }
    low_.reserve(width);
    high_.reserve(width);
    ahead_.reserve(items);
    slices_.reserve(items);
    groups_.reserve(items);
    from_.reserve(width * items);
    left_.Reserve(width);
    right_.Reserve(width);
}

float LanePlanner::Plan(const LaneCraft& craft, const std::vector<LaneItem>& items) {
    const float clamp = std::max(craft.roadClamp, 0.0f);
    int half = 0;
    const size_t width = Width(clamp, half);
    const int bins = static_cast<int>(width);
    // The grid stays from one plan to the next while the road keeps its width.
    if (clamp != clamp_ || offsets_.size() != width) {
        clamp_ = clamp;
        half_ = half;
        offsets_.resize(width);
        for (int i = 0; i < bins; ++i) {
            offsets_[static_cast<size_t>(i)] = std::clamp(static_cast<float>(i - half) * STEP, -clamp, clamp);
        }
    }
    const std::vector<float>& x = offsets_;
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
    // Nearest first, and in their given order at one distance (the pointers run in that order).
    std::sort(ahead_.begin(), ahead_.end(), [](const LaneItem* a, const LaneItem* b) {
        return a->distance < b->distance || (a->distance == b->distance && a < b);
    });
    slices_.clear();
    for (size_t i = 0; i < ahead_.size(); ++i) {
        if (slices_.empty() || ahead_[i]->distance - slices_.back().distance > SLICE_GAP) {
            slices_.push_back({ahead_[i]->distance, i, i});
        }
        slices_.back().end = i + 1;
    }
    const std::vector<Slice>& slices = slices_;

    best_.assign(width, NONE);
    next_.resize(width);
    values_.resize(width);
    groupBest_.resize(width);
    low_.resize(width);
    high_.resize(width);
    leftKey_.resize(width);
    rightKey_.resize(width);
    // from_[k * width + i]: the offset bin at slice k - 1 on the best run that passes slice k at i.
    // Only the entries of reachable bins are written, and only those are read back.
    from_.resize(width * slices.size());

    float low = 0.0f;
    float high = 0.0f;
    Reach(craft, x0, slices.front().distance / speed, low, high);
    const int nearest = std::clamp(static_cast<int>(std::lround(x0 / STEP)) + half, 0, bins - 1);
    ValueSlice(slices.front());
    int lo = bins;
    int hi = -1;
    for (int i = 0; i < bins; ++i) {
        const float xi = x[static_cast<size_t>(i)];
        if ((xi < low || xi > high) && i != nearest) {
            continue;
        }
        best_[static_cast<size_t>(i)] =
            values_[static_cast<size_t>(i)] - MoveCost(slices.front().distance, xi - x0);
        lo = std::min(lo, i);
        hi = std::max(hi, i);
    }

    for (size_t k = 1; k < slices_.size(); ++k) {
        Advance(craft, k, lo, hi);
    }

    int chosen = -1;
    for (int i = lo; i <= hi; ++i) {
        const float score = best_[static_cast<size_t>(i)];
        if (score == NONE) {
            continue;
        }
        // Equal scores go to the offset nearer the middle.
        if (chosen < 0 || score > best_[static_cast<size_t>(chosen)] + TIE ||
            (score >= best_[static_cast<size_t>(chosen)] - TIE &&
             std::fabs(x[static_cast<size_t>(i)]) < std::fabs(x[static_cast<size_t>(chosen)]))) {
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
    return x[static_cast<size_t>(bin)];
}

void LanePlanner::Advance(const LaneCraft& craft, size_t k, int& lo, int& hi) {
    const int bins = static_cast<int>(offsets_.size());
    const size_t width = offsets_.size();
    const std::vector<float>& x = offsets_;
    const float clamp = clamp_;
    const int half = half_;
    const float speed = std::max(craft.speed, 1e-3f);
    const std::vector<Slice>& slices = slices_;
    const float seconds = (slices[k].distance - slices[k - 1].distance) / speed;
    // The offsets each source can reach; both ends grow with the source, so the sources that
    // reach a target form a window that slides right as the target does, and the targets
    // reached from [lo, hi] are [low_[lo], high_[hi]].
    const float share = Share(craft, seconds);
    // max over the window of score(j) - cost |x(i) - x(j)|, split at i into the sources on
    // the left (score + cost x(j), less cost x(i)) and on the right (score - cost x(j), plus
    // cost x(i)), each a sliding-window maximum.
    const float cost = MoveCost(slices[k].distance, 1.0f);
    for (int j = lo; j <= hi; ++j) {
        const size_t s = static_cast<size_t>(j);
        const float xj = x[s];
        low_[s] = std::min(j, std::max(0, CeilToInt((xj + (-clamp - xj) * share) / STEP - 1e-4f) + half));
        high_[s] =
            std::max(j, std::min(bins - 1, FloorToInt((xj + (clamp - xj) * share) / STEP + 1e-4f) + half));
        leftKey_[s] = best_[s] + cost * xj;
        rightKey_[s] = best_[s] - cost * xj;
    }
    const int targetLo = low_[static_cast<size_t>(lo)];
    const int targetHi = high_[static_cast<size_t>(hi)];
    ValueSlice(slices[k]);
    // Only the bins this slice can be passed at are read from here on (and by the next slice).
    std::fill(next_.begin() + targetLo, next_.begin() + targetHi + 1, NONE);
    int* from = &from_[k * width];
    // Sources on the left of target i that reach it: [first, min(i, hi)], first being the
    // smallest whose reach ends at i or beyond.
    left_.Reset(width);
    int first = lo;
    int pushed = lo - 1;
    for (int i = targetLo; i <= targetHi; ++i) {
        while (pushed < std::min(i, hi)) {
            ++pushed;
            if (best_[static_cast<size_t>(pushed)] != NONE) {
                left_.Push(pushed, leftKey_.data());
            }
        }
        while (high_[static_cast<size_t>(first)] < i) {
            ++first;
        }
        left_.DropBelow(first);
        from[i] = -1;
        if (!left_.empty()) {
            from[i] = left_.front();
            next_[static_cast<size_t>(i)] =
                leftKey_[static_cast<size_t>(from[i])] - cost * x[static_cast<size_t>(i)];
        }
    }
    // Sources on the right: [max(i, lo), last], last being the largest whose reach starts at
    // i or before. They win only when clearly better, so equal runs keep to the left ones.
    right_.Reset(width);
    int last = lo - 1;
    for (int i = targetLo; i <= targetHi; ++i) {
        while (last < hi && low_[static_cast<size_t>(last + 1)] <= i) {
            ++last;
            if (best_[static_cast<size_t>(last)] != NONE) {
                right_.Push(last, rightKey_.data());
            }
        }
        right_.DropBelow(i);
        float& score = next_[static_cast<size_t>(i)];
        if (!right_.empty()) {
            const int j = right_.front();
            const float candidate = rightKey_[static_cast<size_t>(j)] + cost * x[static_cast<size_t>(i)];
            if (candidate > score + TIE) {
                score = candidate;
                from[i] = j;
            }
        }
        if (from[i] >= 0) {
            score += values_[static_cast<size_t>(i)];
        }
    }
    best_.swap(next_);
    lo = targetLo;
    hi = targetHi;
}
