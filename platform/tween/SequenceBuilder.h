#pragma once
// Adding steps to a sequence that has not started playing, for the tween manager: a tween, a
// callback or an interval, appended at the end, joined at the start of the step added last, or
// inserted at a time. Misuse (a sequence already playing, a tween already started or nested, a
// sequence inside a sequence) is reported on the log and changes nothing.

#include "platform/tween/TweenRecord.h"

#include <cstdint>

class SequenceBuilder {
public:
    enum class Placement { Append, Join, Insert };

    // `seq` when it is a live sequence still open to new steps; null, with a warning naming
    // `what`, otherwise.
    static TweenRecord* Open(TweenRecord* seq, const char* what);
    // Nests `child` (the record at `childIndex`, or null when the handle was empty) in `seq`; true
    // when it was added.
    static bool AddTween(TweenRecord& seq, TweenRecord* child, uint32_t childIndex, Placement placement,
                         float at);
    static void AddCallback(TweenRecord& seq, Callback callback, Placement placement, float at);
    static void AddInterval(TweenRecord& seq, float seconds);

private:
    // Where a step placed that way starts.
    static float StartOf(const TweenRecord& seq, Placement placement, float at);
};
