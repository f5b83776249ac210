/*
 * Holds the quick JSON parser against nlohmann's as the reference. ExpectAgrees runs both on one
 * text, checks whether the quick one took it, and if so compares the two trees with Same, which is
 * stricter than ==. A refusal by the quick parser is no error in itself: it covers faulty texts
 * and also valid ones it leaves to the other parser. The cases run from fixed texts through
 * generated decimals to the content files on disk.
 */
#include "platform/content/JsonQuickParser.h"

#include "platform/content/JsonDepth.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>

namespace {

using Json = nlohmann::json;

// Equal value for value and kind for kind: nlohmann's == calls 1u and 1 equal, and 0.0 and -0.0,
// where a field reader (an int field refuses 1.0) need not.
::testing::AssertionResult Same(const Json& a, const Json& b, const std::string& at = "") {
    // Kinds come first, since the branches below look at a's kind alone and then read b as if it
    // were the same.
    if (a.type() != b.type()) {
        return ::testing::AssertionFailure()
               << (at.empty() ? "/" : at) << ": kinds differ: " << a.type_name() << " and " << b.type_name();
    }
    if (a.is_object()) {
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure() << at << ": " << a.size() << " and " << b.size() << " keys";
        }
        // The default nlohmann object keeps its keys sorted, so walking both side by side pairs
        // equal keys whatever order the text had. The sizes are equal by now, so ib needs no end
        // check of its own.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) {
                return ::testing::AssertionFailure() << at << ": keys " << ia.key() << " and " << ib.key();
            }
            // The path grows on the way down, so a difference in the first element under key k is
            // reported at /k/0.
            if (auto same = Same(*ia, *ib, at + "/" + ia.key()); !same) {
                return same;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure()
                   << at << ": " << a.size() << " and " << b.size() << " elements";
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (auto same = Same(a[i], b[i], at + "/" + std::to_string(i)); !same) {
                return same;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        // Comparing bits separates 0.0 from -0.0 and also catches a result that is off by one in
        // the last binary place.
        if (std::memcmp(&x, &y, sizeof x) != 0) {
            return ::testing::AssertionFailure()
                   << at << ": " << x << " and " << y << " differ in their bits";
        }
        return ::testing::AssertionSuccess();
    }
    if (a != b) {
        return ::testing::AssertionFailure() << at << ": " << a.dump() << " and " << b.dump();
    }
    return ::testing::AssertionSuccess();
}

// Whatever the quick parser reads, nlohmann's parser reads the same; what nlohmann refuses, the
// quick parser never takes.
void ExpectAgrees(const std::string& text, bool quickReads) {
    SCOPED_TRACE(text.size() < 200 ? text : text.substr(0, 200) + "...");
    Json quick;
    const bool read = JsonQuickParser::Parse(text, quick);
    EXPECT_EQ(read, quickReads);
    // The last argument turns exceptions off: a refused text gives a discarded value that can be
    // checked, not a throw that ends the test.
    Json reference = Json::parse(text, nullptr, false);
    if (read) {
        ASSERT_FALSE(reference.is_discarded()) << "the quick parser took text nlohmann's parser refuses";
        EXPECT_TRUE(Same(quick, reference));
    }
}

// Nested(2) gives [[]], so depth is exactly the number of arrays inside one another.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

} // namespace

TEST(JsonQuickParserTest, ReadsWhatNlohmannReadsKindForKind) {
    const char* texts[] = {
        "{}",
        "[]",
        " \t\r\n{ \"a\" : [ 1 , -2 , 3.5 , true , false , null ] } \n",
        "0",
        "-0",
        "-0.0",
        "18446744073",
        "123456789012345678",
        "-123456789012345678",
        "1e5",
        "1E+5",
        "2.5e-3",
        "0.1",
        "3.4028235e38",
        "4.9e-324",
        "1e-400",
        "\"\"",
        "\"plain text, with / and ~ and \x7f\"",
        R"("escapes \" \\ \/ \b \f \n \r \t done")",
        R"({"b": 1, "a": 2, "c": {"z": [], "y": {}}})",
        // A key written twice keeps its last value, a structured one replaced whole.
        R"({"k": {"x": 1}, "k": [2]})",
        R"({"k": [2], "k": {"x": 1}, "j": 0})",
        R"([[[[{"deep": [1, [2, [3]]]}]]]])",
    };
    for (const char* text : texts) {
        ExpectAgrees(text, true);
    }
    ExpectAgrees(Nested(MAX_JSON_DEPTH), true);
}

TEST(JsonQuickParserTest, DecimalsBecomeTheSameDoublesAsNlohmannsParse) {
    // Short decimals are converted without strtod; every one must round to the same double.
    const char* edges[] = {"0.1",
                           "0.2",
                           "0.3",
                           "1.7976931348623157e308",
                           "2.2250738585072014e-308",
                           "9007199254740992.0",
                           "9007199254740993.0",
                           "9007199254740991e22",
                           "9007199254740993e-22",
                           "1e22",
                           "1e23",
                           "1e-22",
                           "1e-23",
                           "123456789.987654321",
                           "0.000000000000000000000000000001",
                           "-0.0",
                           "-1.5e-3",
                           "5e-324"};
    for (const char* text : edges) {
        ExpectAgrees(text, true);
    }
    // A fixed seed, so a failure comes back with the same numbers when the test is run again.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 18);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 4000; ++i) {
        std::string text = i % 2 == 0 ? "" : "-";
        const int whole = length(random);
        // Gives 1 to 9 and never 0, as JSON forbids a leading zero: a drawn 9 becomes 1 + 0 = 1.
        text += std::to_string(1 + digit(random) % 9);
        // The remainder keeps the whole part to at most seven digits: 15 gives seven, while 16
        // gives remainder 0 and leaves the one digit already written.
        for (int d = 1; d < whole % 8; ++d) {
            text += std::to_string(digit(random));
        }
        text += '.';
        // Length is at least 1, so at least one digit follows the point, which JSON requires.
        for (int d = 0; d < length(random); ++d) {
            text += std::to_string(digit(random));
        }
        if (i % 3 == 0) {
            text += "e" + std::to_string(exponent(random));
        }
        ExpectAgrees("[" + text + "]", true);
    }
}

TEST(JsonQuickParserTest, LeavesFaultsAndRareFormsToNlohmann) {
    const char* texts[] = {
        // Faults.
        "",
        "   ",
        "{",
        "[1, 2",
        "[1, 2,]",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({a: 1})",
        "{} {}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[+1]",
        "[-]",
        "tru",
        "nulls",
        "\"open",
        "\"bad escape \\x\"",
        "\"tab\tinside\"",
        "[1 2]",
        "// comment\n{}",
        // Rare but valid forms nlohmann reads itself.
        R"("\u00e9")",
        "\"caf\xc3\xa9\"",
        "\xef\xbb\xbf{}",
        "1234567890123456789",
        "18446744073709551616",
        "-9223372036854775809",
        // Refused by nlohmann's parser as a number overflow.
        "1e400",
        "[-1e400]",
    };
    for (const char* text : texts) {
        ExpectAgrees(text, false);
    }
    // Past the depth limit the quick parser stops; nlohmann's parse then meets the depth check.
    ExpectAgrees(Nested(MAX_JSON_DEPTH + 1), false);
    // The explicit length keeps the zero byte after the six visible characters. A parser that took
    // it for the end of the text would wrongly accept this.
    ExpectAgrees(std::string("[1, 2]\0", 7), false);
}

TEST(JsonQuickParserTest, ReadsEveryShippedContentFile) {
    // The shipped content is the common case the quick parser is for: every file must take it,
    // or loading silently pays for the slow parse again.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DRONERUN_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        SCOPED_TRACE(entry.path().string());
        Json quick;
        ASSERT_TRUE(JsonQuickParser::Parse(bytes.str(), quick));
        EXPECT_TRUE(Same(quick, Json::parse(bytes.str())));
        ++files;
    }
    // Without a lower bound, a wrong or empty folder would pass with nothing checked.
    EXPECT_GT(files, 30);
}
