#pragma once
// Counts heap allocations made by this test program, so a test can check that a steady state
// allocates nothing: read allocationCount() before and after.

#include <cstddef>

std::size_t allocationCount();
