#pragma once
// Sequence playback for the tween manager. The timeline of one loop runs from 0 to the sequence's
// duration; a yoyo loop runs it backwards. Nested tweens are put at their local time whenever the
// timeline moves across them, in time order (reverse order going backwards), so chained tweens of
// one value hand it on correctly; callbacks fire when the timeline crosses them, once per loop.
// A jump over many loops plays each loop's end in turn, so it leaves every value where stepping
// frame by frame would have.
//
// A step that finds one of its tweens' objects destroyed, or a callback that kills the sequence,
// sets killRequested on the sequence; the functions returning bool return false then.

#include "platform/tween/TweenRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

class SequencePlayer {
public:
    // Reads the nested tweens from the manager's pool of records.
    explicit SequencePlayer(std::vector<std::unique_ptr<TweenRecord>>& records) : records_(records) {}

    // Puts the sequence at `time` of its whole play (delay excluded); `finished` when that is at
    // or past its end.
    void Play(TweenRecord& seq, double time, bool callbacks, bool& finished);
    // Puts it at its end (an endless one at the end of the loop it is in).
    void Complete(TweenRecord& seq, bool callbacks);

private:
    TweenRecord& At(uint32_t index) { return *records_[index]; }
    bool MoveToLoop(TweenRecord& seq, int64_t loop, double t, bool callbacks);
    void EnterLoop(TweenRecord& seq, int64_t loop);
    bool MoveInner(TweenRecord& seq, double to, bool callbacks);
    bool ApplyChild(TweenRecord& seq, TweenRecord& child, double local, double increments, bool forward,
                    bool callbacks);
    bool Rewind(TweenRecord& seq);
    double InnerAt(const TweenRecord& seq, int64_t loop, double t) const;

    std::vector<std::unique_ptr<TweenRecord>>& records_;
};
