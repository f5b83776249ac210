// What hostile or damaged content meets before it can cost memory, stack or undefined
// behaviour: a nesting limit, image and clip sizes read from headers, PNG chunks checked before
// decoding, numbers past the float range named as such, and control characters escaped.

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Content.h"
#include "platform/content/JsonDepth.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// Appends the value with its most significant byte first, as PNG stores its numbers: 4096 becomes
// 00 00 10 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Appends one chunk as length, type, data and CRC. A lengthBias other than 0 makes the stated
// length differ from the data really written: 3 bytes with a bias of 1000 claim to be 1003.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data,
           int lengthBias = 0) {
    Put32(png, static_cast<uint32_t>(static_cast<int>(data.size()) + lengthBias));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32(png, 0); // the CRC: never reached by these checks
}

// A PNG of the given header size whose first IDAT holds `idat` (its pixels are not decodable;
// the header checks come first).
std::vector<uint8_t> Png(uint32_t width, uint32_t height, std::vector<uint8_t> idat = {1, 2, 3},
                         int biasIdat = 0) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    // Bit depth 8 and colour type 6 (RGBA), then three zero method bytes. With width and height
    // that makes the 13 data bytes an IHDR must have.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", idat, biasIdat);
    Chunk(png, "IEND", {});
    return png;
}

// Gives a test its own scratch folder as content root. Process id and test name are both in the
// folder's name, so tests running side by side do not share files.
class ContentLimitsTest : public ::testing::Test {
protected:
    ContentLimitsTest() {
        root_ = fs::temp_directory_path() / ("dronerun-limits-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(root_);
        fs::create_directories(root_ / "sprites");
        fs::create_directories(root_ / "templates");
    }
    ~ContentLimitsTest() override { fs::remove_all(root_); }

    // The temporary stream closes at the end of the statement, so the bytes have been handed over
    // before the test loads the file. The folder in the name must exist already: only sprites and
    // templates are made.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(root_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }

    fs::path root_;
};

TEST_F(ContentLimitsTest, PngHeadersAreCheckedBeforeAnyPixelIsDecoded) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault; // "" when the header is accepted
    };
    // The first two rows sit on both sides of the limit, 4096 and 4097. Byte 33 in the row about
    // the chunk's end is the 8-byte signature plus the IHDR chunk of 4 + 4 + 13 + 4 = 25 bytes.
    const Case cases[] = {
        {"largest allowed", Png(4096, 4096), ""},
        {"too wide", Png(4097, 16),
         "the image is 4097 x 16 pixels, larger than the 4096 x 4096 an image may be"},
        {"huge", Png(100000, 100000), "the image is 100000 x 100000 pixels"},
        {"16k", Png(16384, 16384), "larger than the 4096 x 4096"},
        {"zero", Png(0, 10), "its header gives a size of 0 x 10"},
        {"empty first IDAT", Png(8, 8, {}), "its first IDAT chunk is empty"},
        {"chunk past the end", Png(8, 8, {1, 2, 3}, 1000),
         "its IDAT chunk at byte 33 runs past the end of the file"},
        {"no IHDR",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0},
         "does not start with its IHDR"},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a'}, "not a PNG image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("sprites/image.png", c.bytes);
        std::string error;
        auto sprite = Sprite::LoadPng(root_ / "sprites/image.png", "sprites/image", error);
        // LoadPng accepts this image although its pixel bytes cannot be decoded, which shows that
        // loading stops at the header checks.
        if (*c.fault == '\0') {
            ASSERT_NE(sprite, nullptr) << error;
            EXPECT_EQ(sprite->width(), 4096);
        } else {
            EXPECT_EQ(sprite, nullptr);
            EXPECT_THAT(error, HasSubstr(c.fault));
            EXPECT_THAT(error, testing::StartsWith((root_ / "sprites/image.png").string() + ": "));
        }
    }
    // Decoding refuses the same files before the decoder sees them, and says why when it fails.
    for (const auto& bytes : {Png(8, 8, {}), Png(8, 8, {1, 2, 3})}) {
        std::string error;
        EXPECT_EQ(Sprite::DecodePng(bytes.data(), bytes.size(), "x", error), nullptr);
        // MatchesRegex must match the whole text, so the brackets have to hold a reason of at
        // least one character.
        EXPECT_THAT(error, testing::MatchesRegex("broken PNG image \\(.+\\)")) << error;
    }
}

TEST_F(ContentLimitsTest, ContentFilesPastTheSizeLimitAreRefusedUnread) {
    {
        std::ofstream big(root_ / "sprites/big.png", std::ios::binary);
        // Seeking to 64 MB and writing one byte there gives a file of 67108864 + 1 = 67108865
        // bytes, one past the limit, without writing the rest.
        big.seekp(64 * 1024 * 1024);
        big.put('\0');
    }
    std::string error;
    EXPECT_EQ(Sprite::LoadPng(root_ / "sprites/big.png", "sprites/big", error), nullptr);
    EXPECT_THAT(error, HasSubstr("is 67108865 bytes, more than the 64 MB a content file may hold"));
    // The file is no WAV, yet the fault is about its size: that check comes before the format is
    // looked at.
    EXPECT_EQ(AudioClip::LoadWav(root_ / "sprites/big.png", "big", error), nullptr);
    EXPECT_THAT(error, HasSubstr("more than the 64 MB"));
    EXPECT_EQ(Sprite::LoadPng(root_ / "sprites", "sprites", error), nullptr);
    EXPECT_THAT(error, HasSubstr("is a folder, not a file"));
}

TEST_F(ContentLimitsTest, NestingPastTheLimitIsOneFaultNotACrash) {
    // Children nested this deep used to overflow the parser's stack.
    auto nested = [](int depth) {
        std::string text;
        // One level opens an object and an array, so it counts twice towards the limit of 256. A
        // depth of 100 gives 200 and passes; 15000 gives 30000.
        for (int i = 0; i < depth; ++i) {
            text += R"({"name": "n", "children": [)";
        }
        for (int i = 0; i < depth; ++i) {
            text += "]}";
        }
        return text;
    };
    Write("templates/deep.json", nested(15000));
    Write("templates/fine.json", nested(100));
    World world([&] {
        WorldOptions options;
        options.contentRoot = root_;
        options.savePath = ":memory:";
        return options;
    }());
    std::vector<std::string> faults;
    EXPECT_EQ(world.content().LoadTemplate("templates/deep", faults), nullptr);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_THAT(faults[0], testing::StartsWith("templates/deep.json: /children/0/children/0/"));
    EXPECT_THAT(faults[0], testing::EndsWith(": nested more than 256 arrays and objects deep"));
    faults.clear();
    // The text after the macro is evaluated only when the check fails, so front() is not called on
    // the empty list of a load that worked.
    EXPECT_NE(world.content().LoadTemplate("templates/fine", faults), nullptr) << faults.front();

    // 1e308 still fits a double, so the parser takes it; it is the conversion to float that has to
    // refuse it.
    Write("templates/far.json", R"({"name": "n", "position": [0, 1e308, 0]})");
    faults.clear();
    EXPECT_EQ(world.content().LoadTemplate("templates/far", faults), nullptr);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0],
              "templates/far.json: /position: the number 1e+308 (item 1) is out of the float range (at "
              "most about 3.4e38 either way)");

    std::string where;
    // Only arrays and objects count: the number inside three arrays adds nothing, so the depth is
    // exactly 3.
    EXPECT_TRUE(JsonDepthWithin(nlohmann::json::parse("[[[1]]]"), 3, where));
    // Object, array and object make three levels, and the array under "b~/" is the fourth, so the
    // path stops there. JSON pointers write "~" as "~0" and "/" as "~1".
    EXPECT_FALSE(JsonDepthWithin(nlohmann::json::parse(R"({"a": [0, {"b~/": [[]]}]})"), 3, where));
    EXPECT_EQ(where, "/a/1/b~0~1");
}

TEST(ContentMessages, ControlCharactersAreEscapedAndFloatRangeIsNamed) {
    // The length of 11 is given because the zero byte would otherwise end the string after "a".
    EXPECT_EQ(Log::Printable(std::string("a\0b\n\x1b[31mc\x7f", 11)), "a\\x00b\\x0a\\x1b[31mc\\x7f");
    EXPECT_EQ(Log::Printable("plain \xc3\xa9 text"), "plain \xc3\xa9 text") << "UTF-8 is left alone";
    LogCapture log;
    Log::Error(std::string("sprites/a\0b", 11));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "sprites/a\\x00b");
}

} // namespace
