#pragma once
// Frame times of a played session: every frame's time kept for the summary at the end (the
// median, the 95th and 99th percentiles, the longest, and how many frames took longer than the
// 60 Hz budget), and the most recent ones for the on-screen graph.

#include <cstddef>
#include <iosfwd>
#include <vector>

class FrameStats {
public:
    // A frame longer than this misses a 60 Hz display's refresh.
    static constexpr double SLOW_FRAME_MS = 16.7;
    // How many of the latest frames Recent keeps.
    static constexpr size_t RECENT_FRAMES = 240;

    struct Summary {
        size_t frames = 0;
        double p50 = 0.0;
        double p95 = 0.0;
        double p99 = 0.0;
        double max = 0.0;
        // Frames longer than SLOW_FRAME_MS.
        size_t slow = 0;
    };

    FrameStats();

    // Adds one frame's time in milliseconds; a negative or non-finite time is not a frame.
    void Add(double ms);
    size_t frames() const { return all_.size(); }

    // The nearest-rank percentiles over every frame so far (all zero without any).
    Summary Summarise() const;
    // One line: "frames 1200: p50 16.6 ms, p95 17.0 ms, p99 18.4 ms, max 33.1 ms, 3 over 16.7 ms".
    void Print(std::ostream& out) const;

    // The latest frames' times, oldest first (at most RECENT_FRAMES).
    std::vector<double> Recent() const;

private:
    std::vector<float> all_;
    std::vector<double> recent_;
    size_t next_ = 0;
};
