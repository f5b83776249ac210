// The program cache on disk: what is stored comes back for the same driver and nothing comes
// back from another driver's file or a damaged one; a program built twice through the cache is
// loaded from its binary the second time, a binary the driver refuses is built again from
// source, and the renderer's second start builds none of its programs.

#include "app/render/GlProgramCache.h"

#include "app/desktop/SdlOffscreenContext.h"
#include "app/frame/GlyphAtlas.h"
#include "app/render/GlRenderer.h"
#include "app/render/GlShader.h"
#include "app/render/GlShaderSources.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {

// The process id in the name keeps test processes running side by side off each other's file;
// within one process the name tells the tests' files apart.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::path(testing::TempDir()) /
           ("programs-" + name + "-" + std::to_string(getpid()) + ".bin");
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// vector, not an error.
std::vector<char> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters for the shortened cases: without it the tail of the longer file before would
// remain.
void WriteAll(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The default format is just a number to store and compare. A binary meant for a real driver has
// to be given a format of that driver.
GlProgramCache::Binary BinaryOf(std::initializer_list<uint8_t> bytes, GLenum format = 7) {
    GlProgramCache::Binary binary;
    binary.format = format;
    binary.data = bytes;
    return binary;
}

// Both shaders use their uniform in the result, since a linker may drop an unused one and its
// lookup would then fail.
const char* const VERTEX = R"(
uniform vec2 u_offset;
void main() { gl_Position = vec4(u_offset, 0.0, 1.0); }
)";
const char* const FRAGMENT = R"(
precision highp float;
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_color; }
)";

} // namespace

TEST(GlProgramCacheTest, WhatIsSavedComesBackOnlyFromAnUndamagedFileOfTheSameDriver) {
    const std::filesystem::path file = TempFile("file");
    {
        // The writing cache lives only in this block, so what is found afterwards can have come
        // only from the file.
        GlProgramCache cache(file, "driver A");
        EXPECT_FALSE(cache.Load()) << "no file yet";
        cache.Store(1, BinaryOf({1, 2, 3}));
        // A format other than the default shows that each entry keeps its own.
        cache.Store(2, BinaryOf({9}, 8));
        std::string error;
        ASSERT_TRUE(cache.Save(error)) << error;
    }
    GlProgramCache same(file, "driver A");
    ASSERT_TRUE(same.Load());
    ASSERT_EQ(same.size(), 2u);
    ASSERT_NE(same.Find(1), nullptr);
    EXPECT_EQ(same.Find(1)->data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(same.Find(2)->format, 8u);
    EXPECT_EQ(same.Find(3), nullptr);

    const std::vector<char> good = ReadAll(file);
    struct Case {
        const char* what;
        std::string driver;
        std::function<void(std::vector<char>&)> damage;
    };
    // The first case leaves the bytes alone, so only the driver's name can cause the refusal.
    // Flipping a bit with ^= changes the byte whatever it held, where assigning a fixed value
    // might not.
    const Case cases[] = {
        {"another driver's file", "driver B", [](std::vector<char>&) {}},
        {"a byte of a binary changed", "driver A", [](std::vector<char>& b) { b[b.size() - 12] ^= 0x10; }},
        {"cut short", "driver A", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        {"another layout's first line", "driver A", [](std::vector<char>& b) { b[0] = 'X'; }},
        {"empty", "driver A", [](std::vector<char>& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so no damage carries over from the case before.
        std::vector<char> bytes = good;
        c.damage(bytes);
        WriteAll(file, bytes);
        GlProgramCache cache(file, c.driver);
        EXPECT_FALSE(cache.Load()) << c.what;
        // A failed load must leave nothing behind, not even entries that lay ahead of the damage.
        EXPECT_EQ(cache.size(), 0u) << c.what;
        EXPECT_EQ(cache.Find(1), nullptr) << c.what;
    }
    std::filesystem::remove(file);
}

TEST(GlProgramCacheTest, TheDefaultFileFollowsTheUsersCacheFolder) {
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    // Copied because setenv may invalidate the text getenv pointed to; afterwards the old pointer
    // serves only to tell set from unset.
    const std::string kept = oldCache != nullptr ? oldCache : "";
    setenv("XDG_CACHE_HOME", "/tmp/cache-root", 1);
    EXPECT_EQ(GlProgramCache::DefaultFile(), std::filesystem::path("/tmp/cache-root/dronerun/programs.bin"));
    setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    // The fallback can be checked only where HOME is an absolute path.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        EXPECT_EQ(GlProgramCache::DefaultFile(),
                  std::filesystem::path(home) / ".cache/dronerun/programs.bin");
    }
    // A variable that was unset is removed again, not left set to an empty string, so later tests
    // see the environment as it was.
    if (oldCache != nullptr) {
        setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

struct GlProgramCacheGlTest : testing::Test {
    // The context has to be open before the driver can be asked about binaries. A failure or a
    // skip here keeps the test's body from running.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(context->Open(error)) << error;
        if (!GlProgramCache::DriverHasBinaries()) {
            GTEST_SKIP() << "this driver hands out no program binaries";
        }
    }
    // The fixture outlives the locals of the test's body, so shaders and renderers are destroyed
    // while the context still exists.
    std::unique_ptr<GlContext> context = SdlOffscreenContext::Make();
};

TEST_F(GlProgramCacheGlTest, ASecondBuildComesFromTheBinaryAndARefusedBinaryIsBuiltAgain) {
    // With an empty path and no call to Save, this cache is used in memory only.
    GlProgramCache cache({}, GlProgramCache::CurrentDriver());
    std::string error;
    {
        GlShader first;
        ASSERT_TRUE(first.Build("test", VERTEX, FRAGMENT, error, {}, &cache)) << error;
        EXPECT_EQ(cache.hits, 0);
        EXPECT_EQ(cache.size(), 1u);
    }
    GlShader second;
    ASSERT_TRUE(second.Build("test", VERTEX, FRAGMENT, error, {}, &cache)) << error;
    EXPECT_EQ(cache.hits, 1);
    EXPECT_GE(second.Uniform("u_color"), 0) << "the program from the binary is linked with its uniforms";
    EXPECT_GE(second.Uniform("u_offset"), 0);

    // Another source is another program.
    GlShader other;
    // The define changes nothing the program does, but it changes the source text and therefore
    // the key: no hit, and a second entry.
    ASSERT_TRUE(other.Build("test", VERTEX, FRAGMENT, error, "#define UNUSED 1\n", &cache)) << error;
    EXPECT_EQ(cache.hits, 1);
    EXPECT_EQ(cache.size(), 2u);

    // Garbage under the program's key: the driver refuses it, and the build compiles instead.
    const uint64_t key =
        GlProgramCache::Key(std::string("#version 330 core\n") + "\1" + VERTEX + "\1" + FRAGMENT);
    ASSERT_NE(cache.Find(key), nullptr) << "programs are filed under the hash of their whole source";
    // The real format is kept, so it is the four bytes that get refused and not an unknown format.
    cache.Store(key, BinaryOf({1, 2, 3, 4}, cache.Find(key)->format));
    GlShader rebuilt;
    ASSERT_TRUE(rebuilt.Build("test", VERTEX, FRAGMENT, error, {}, &cache)) << error;
    EXPECT_EQ(cache.hits, 1) << "the refused binary counts for nothing";
    EXPECT_GE(rebuilt.Uniform("u_color"), 0);
    GlShader again;
    ASSERT_TRUE(again.Build("test", VERTEX, FRAGMENT, error, {}, &cache)) << error;
    EXPECT_EQ(cache.hits, 2) << "the rebuilt program's binary replaced the refused one";
}

TEST_F(GlProgramCacheGlTest, TheRenderersSecondStartBuildsNoneOfItsPrograms) {
    const std::filesystem::path file = TempFile("renderer");
    GlyphAtlas atlas;
    std::string error;
    {
        GlRenderer renderer(atlas);
        ASSERT_TRUE(renderer.Init(error, file)) << error;
        EXPECT_EQ(renderer.programsFromCache(), 0);
    }
    // Read before the second renderer starts, so the expected count is what the first one left on
    // disk.
    GlProgramCache written(file, GlProgramCache::CurrentDriver());
    ASSERT_TRUE(written.Load());
    GlRenderer renderer(atlas);
    ASSERT_TRUE(renderer.Init(error, file)) << error;
    EXPECT_EQ(renderer.programsFromCache(), static_cast<int>(written.size()));
    // Guards the comparison above, which a nearly empty file would also satisfy.
    EXPECT_GT(renderer.programsFromCache(), 10);
    std::filesystem::remove(file);
}
