/*
 * Checks the mapping between platform names and PlatformKind values in both directions, and which
 * kinds count as phone players. Parsing reports an unknown name as an empty optional.
 */
#include "platform/PlatformKind.h"

#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace {

TEST(PlatformKindTest, CommandLineNamesParseAndPrintBack) {
    struct Case {
        std::string_view name;
        std::optional<PlatformKind> expected;
    };
    // Two names share the Android kind. Matching is exact: a capital letter, a trailing space or
    // an empty name gives no value rather than a near match.
    const Case cases[] = {
        {"phone", PlatformKind::AndroidPlayer},
        {"android", PlatformKind::AndroidPlayer},
        {"iphone", PlatformKind::IPhonePlayer},
        {"editor", PlatformKind::Editor},
        {"desktop", PlatformKind::Desktop},
        {"Editor", std::nullopt},
        {"tablet", std::nullopt},
        {"", std::nullopt},
        {"phone ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParsePlatformKind(c.name), c.expected);
    }
    // Printing must yield a name that parses back. For Android either accepted name would pass.
    for (PlatformKind kind : {PlatformKind::AndroidPlayer, PlatformKind::IPhonePlayer, PlatformKind::Editor,
                              PlatformKind::Desktop}) {
        EXPECT_EQ(ParsePlatformKind(PlatformKindName(kind)), kind);
    }
}

TEST(PlatformKindTest, OnlyTheTwoPhonePlayersArePhonePlayers) {
    EXPECT_TRUE(IsPhonePlayer(PlatformKind::AndroidPlayer));
    EXPECT_TRUE(IsPhonePlayer(PlatformKind::IPhonePlayer));
    EXPECT_FALSE(IsPhonePlayer(PlatformKind::Editor));
    EXPECT_FALSE(IsPhonePlayer(PlatformKind::Desktop));
}

} // namespace
