// The OpenGL driver loaded ahead of the window: it loads without a display, and a context made
// afterwards (here SDL's off-screen one) still opens on it.

#include "app/desktop/GlDriverWarmUp.h"

#include "app/desktop/SdlOffscreenContext.h"

#include <gtest/gtest.h>
#include <string>

TEST(GlDriverWarmUpTest, TheDriverLoadsWithoutADisplayAndAContextStillOpensAfter) {
    GlDriverWarmUp warmUp;
    EXPECT_TRUE(warmUp.Finish()) << "Mesa's EGL (libegl1, libegl-mesa0) should load here";
    EXPECT_TRUE(warmUp.Finish()) << "a second wait gives the same answer";

    SdlOffscreenContext context;
    std::string error;
    EXPECT_TRUE(context.Open(error)) << error;
}
