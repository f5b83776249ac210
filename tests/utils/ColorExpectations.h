#pragma once
// Colour checks shared by the material tests: each channel equal to within a few float steps.

#include "core/Color.h"

#include <gtest/gtest.h>
#include <string>

inline void ExpectColor(Color actual, Color expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}
