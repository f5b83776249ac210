#pragma once
// Device pointer events in logical pixels (origin lower-left, Y up), queued by a front end, an
// input script or a bot, and read by the UI event system at the start of the next frame.

#include "core/Vector2.h"

#include <vector>

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
    PointerEventType type;
    Vector2 position;
};

class PointerInput {
public:
    void Down(float x, float y) { queue_.push_back({PointerEventType::Down, {x, y}}); }
    void Move(float x, float y) { queue_.push_back({PointerEventType::Move, {x, y}}); }
    void Up(float x, float y) { queue_.push_back({PointerEventType::Up, {x, y}}); }
    void Push(PointerEvent e) { queue_.push_back(e); }

    // Hands over every queued event, oldest first, and empties the queue.
    template <class F> void Drain(F&& f) {
        drained_.swap(queue_);
        queue_.clear();
        for (const PointerEvent& e : drained_) {
            f(e);
        }
        drained_.clear();
    }
    bool empty() const { return queue_.empty(); }

private:
    std::vector<PointerEvent> queue_;
    std::vector<PointerEvent> drained_;
};
