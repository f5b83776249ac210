/*
 * Counts each pulse and adds its length to a running total.
 */
#include "app/headless/PulseCounter.h"

void PulseCounter::Pulse(int milliseconds) {
    ++count_;
    totalMilliseconds_ += milliseconds;
}
