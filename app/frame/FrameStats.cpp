/*
 * Collects frame times in two stores: a growing list of all accepted times for the summary, and a
 * ring of the latest for the graph. Add writes to both, Summarise sorts a copy of the list, and
 * Recent unrolls the ring into time order.
 */
#include "app/frame/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

FrameStats::FrameStats() {
    recent_.reserve(RECENT_FRAMES);
    // An hour at 60 frames a second grows the list only a few times.
    all_.reserve(60 * 60);
}

void FrameStats::Add(double ms) {
    if (!std::isfinite(ms) || ms < 0.0) {
        return;
    }
    all_.push_back(static_cast<float>(ms));
    if (recent_.size() < RECENT_FRAMES) {
        recent_.push_back(ms);
    } else {
        recent_[next_] = ms;
    }
    // Moves on while the ring is still filling too, so it is back at 0 when the last slot is
    // taken. From then on it marks the oldest time, the next to be overwritten.
    next_ = (next_ + 1) % RECENT_FRAMES;
}

FrameStats::Summary FrameStats::Summarise() const {
    Summary summary;
    summary.frames = all_.size();
    if (all_.empty()) {
        return summary;
    }
    std::vector<float> sorted = all_;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest time that at least that share of the frames do not exceed.
    auto percentile = [&](double p) {
        // With 10 frames, p95 gives ceil(9.5) = 10, so index 9, the longest. The clamp keeps the
        // rank between 1 and the count.
        const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
        return static_cast<double>(sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1]);
    };
    summary.p50 = percentile(0.50);
    summary.p95 = percentile(0.95);
    summary.p99 = percentile(0.99);
    summary.max = sorted.back();
    // upper_bound finds the first time above the limit, so a frame of exactly 16.7 ms is not slow.
    summary.slow = static_cast<size_t>(
        sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), static_cast<float>(SLOW_FRAME_MS)));
    return summary;
}

void FrameStats::Print(std::ostream& out) const {
    const Summary s = Summarise();
    out << std::fixed << std::setprecision(1) << "frames " << s.frames << ": p50 " << s.p50 << " ms, p95 "
        << s.p95 << " ms, p99 " << s.p99 << " ms, max " << s.max << " ms, " << s.slow << " over "
        << SLOW_FRAME_MS << " ms\n";
    out << std::defaultfloat;
}

std::vector<double> FrameStats::Recent() const {
    // Until the ring is full nothing has wrapped, so it is already oldest first.
    if (recent_.size() < RECENT_FRAMES) {
        return recent_;
    }
    std::vector<double> ordered;
    ordered.reserve(RECENT_FRAMES);
    ordered.insert(ordered.end(), recent_.begin() + static_cast<std::ptrdiff_t>(next_), recent_.end());
    ordered.insert(ordered.end(), recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(next_));
    return ordered;
}
