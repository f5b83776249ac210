#pragma once
// Where routine frames live: each thread keeps the frames of routines that ended, by size class
// (powers of two from 64 bytes to 1 KB), and hands them to the next routine of that size, so a
// routine started in the middle of a level takes its frame without the heap once the stock is
// laid in. Larger frames come from the heap as usual. A frame may end on another thread than
// the one it was taken on; it then joins that thread's stock.

#include <cstddef>

namespace RoutineFrames {

void* Take(std::size_t size);
void Give(void* frame, std::size_t size);
// At least `count` free frames of every pooled size on this thread.
void Stock(int count);

} // namespace RoutineFrames
