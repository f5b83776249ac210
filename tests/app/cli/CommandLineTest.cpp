/*
 * Feeds argument lists to the command-line parser and checks the outcome, which is either a filled
 * CommandLine or a one-line error. Parse turns a list into the argc and argv that a main function
 * would receive. The larger tests are tables: accepted rows are compared field for field with a
 * default CommandLine changed only where the row says so, and refused rows are matched on a piece
 * of the error text. Another table crosses options with commands to pin which pairs are allowed.
 * Joined and PrintTo serve only to make failures readable, and the tests share no state, so they
 * can run in any order.
 */
#include "app/cli/CommandLine.h"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The strings in storage own the text and argv only points into them. Both are gone when this
// returns, so nothing in the result may point back at the arguments.
CommandLineResult Parse(const std::vector<std::string>& args) {
    // The program name takes index 0, as in a real argv, so the caller's first argument lands at
    // index 1.
    std::vector<std::string> storage = {"dronerun"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete, because adding a string later could move
    // the others and leave earlier pointers dangling. The loop is by reference for the same
    // reason: a copy would die at the end of each pass.
    for (std::string& arg : storage) {
        argv.push_back(arg.data());
    }
    // C and C++ promise a null pointer at argv[argc]. The count passed below comes from storage,
    // so it leaves this entry out.
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(storage.size()), argv.data());
}

// The brackets make empty arguments and embedded spaces visible: {"--level", ""} becomes dronerun
// [--level] [].
std::string Joined(const std::vector<std::string>& args) {
    std::string joined = "dronerun";
    for (const std::string& arg : args) {
        joined += " [" + arg + "]";
    }
    return joined;
}

} // namespace

// Lets a failed comparison show which field differs.
void PrintTo(const CommandLine& c, std::ostream* os) {
    // Optional fields go through this helper so that an absent value prints as "unset" and cannot
    // be mistaken for a zero, which matters for fields such as seed and at where 0 is a valid
    // choice.
    auto opt = [](const auto& value) {
        std::ostringstream text;
        if (value) {
            text << *value;
        } else {
            text << "unset";
        }
        return text.str();
    };
    *os << "{command=" << CommandName(c.command) << " level=" << opt(c.level)
        << " platform=" << static_cast<int>(c.platform) << " save=" << opt(c.savePath)
        << " size=" << c.size.width << "x" << c.size.height << " fullscreen=" << c.fullscreen
        << " frameStats=" << c.frameStats << " bot=" << static_cast<int>(c.bot)
        << " input=" << opt(c.inputFile) << " seconds=" << c.seconds << " dt=" << c.dt
        << " seed=" << opt(c.seed) << " trace=" << opt(c.traceFile) << " json=" << c.json
        << " noStart=" << c.noStart << " content=" << c.contentDir << " at=" << opt(c.at)
        << " out=" << opt(c.outFile) << " font=" << opt(c.fontPath) << "}";
}

// The table of good command lines starts from a default CommandLine, so a changed default would
// alter both sides of its comparison and go unnoticed. The values are therefore written out here.
TEST(CommandLineTest, DefaultsMatchTheDocumentedOnes) {
    CommandLineResult result = Parse({});
    ASSERT_TRUE(result.Ok()) << result.error;
    const CommandLine& c = result.commandLine;
    EXPECT_EQ(c.command, Command::Play);
    // This checks that the optional is empty, not that the level is zero: with no --level the
    // parser has to leave the choice open.
    EXPECT_FALSE(c.level);
    EXPECT_EQ(c.platform, PlatformChoice::Phone);
    EXPECT_FALSE(c.savePath);
    EXPECT_EQ(c.size, (PixelSize{1080, 1920}));
    EXPECT_EQ(c.bot, BotKind::Auto);
    EXPECT_DOUBLE_EQ(c.seconds, 600.0);
    EXPECT_DOUBLE_EQ(c.dt, 1.0 / 60.0);
    EXPECT_FALSE(c.seed);
    EXPECT_FALSE(c.json);
    EXPECT_FALSE(c.noStart);
    EXPECT_EQ(c.contentDir, std::string(DRONERUN_SOURCE_DIR) + "/content");
}

TEST(CommandLineTest, GoodCommandLinesGiveTheirFields) {
    // Each row states only its differences from the defaults. Because the whole struct is compared
    // afterwards, an option that also disturbs some other field fails its row.
    struct Case {
        std::vector<std::string> args;
        std::function<void(CommandLine&)> expect;
    };
    const std::vector<Case> cases = {
        {{}, [](CommandLine&) {}},
        {{"play"}, [](CommandLine&) {}},
        {{"--level", "3"}, [](CommandLine& c) { c.level = 3; }},
        {{"play", "--level=1", "--platform", "editor", "--save", ":memory:", "--size", "540x960",
          "--fullscreen", "--font", "/tmp/f.ttf", "--frame-stats"},
         [](CommandLine& c) {
             // The row mixes --level=1 with --platform editor, so both ways of attaching a value
             // must work within one command line.
             c.level = 1;
             c.platform = PlatformChoice::Editor;
             c.savePath = ":memory:";
             c.size = {540, 960};
             c.fullscreen = true;
             c.fontPath = "/tmp/f.ttf";
             c.frameStats = true;
         }},
        {{"--size", "1x1"},
         [](CommandLine& c) {
             // One pixel a side is the smallest size allowed; the table of bad command lines has
             // 0x100 and 100x0 just below it.
             c.size = {1, 1};
         }},
        {{"--level", "2147483647"}, [](CommandLine& c) { c.level = 2147483647; }},
        {{"sim"}, [](CommandLine& c) { c.command = Command::Sim; }},
        {{"sim", "--level", "10", "--bot", "straight", "--seconds", "90.5", "--dt", "0.1", "--seed",
          "4294967295", "--save", "s.db", "--platform", "phone", "--trace", "t.jsonl", "--json",
          "--no-start"},
         [](CommandLine& c) {
             c.command = Command::Sim;
             c.level = 10;
             c.bot = BotKind::Straight;
             c.seconds = 90.5;
             // 0.1 is the longest frame time allowed and is itself accepted, while 0.1000001 is
             // refused further down.
             c.dt = 0.1;
             // This is 2^32 - 1, the top of the seed range. One more, 4294967296, is among the
             // refused values.
             c.seed = 4294967295u;
             c.savePath = "s.db";
             c.traceFile = "t.jsonl";
             c.json = true;
             c.noStart = true;
         }},
        {{"sim", "--dt", "1e-3", "--seed", "0", "--seconds", "86400"},
         [](CommandLine& c) {
             c.command = Command::Sim;
             // Exponent notation is accepted, and 1e-3 sits exactly on the lower limit of 0.001.
             c.dt = 0.001;
             // Seed 0 has to arrive as a set value, distinct from no seed at all.
             c.seed = 0u;
             c.seconds = 86400.0;
         }},
        // An input script drives the finger alone unless a bot is asked for as well.
        {{"sim", "--input", "moves.jsonl"},
         [](CommandLine& c) {
             c.command = Command::Sim;
             c.inputFile = "moves.jsonl";
             c.bot = BotKind::Idle;
         }},
        {{"sim", "--bot", "auto", "--input", "moves.jsonl"},
         [](CommandLine& c) {
             // The bot is not mentioned because it stays at its default, Auto. Naming it on the
             // command line is what stops --input from switching it to Idle.
             c.command = Command::Sim;
             c.inputFile = "moves.jsonl";
         }},
        {{"validate"}, [](CommandLine& c) { c.command = Command::Validate; }},
        {{"validate", "--content", "/tmp/content"},
         [](CommandLine& c) {
             c.command = Command::Validate;
             c.contentDir = "/tmp/content";
         }},
        {{"shot", "--level", "1", "--at", "0", "--out", "a.png"},
         [](CommandLine& c) {
             c.command = Command::Shot;
             c.level = 1;
             // Time 0 counts as given. A check for missing options has to ask whether at is set,
             // not whether it is nonzero, or this row would be refused.
             c.at = 0.0;
             c.outFile = "a.png";
         }},
        {{"shot", "--out=b.png", "--at=2.5", "--level=4", "--size=100x200", "--bot=idle", "--font=f.ttf"},
         [](CommandLine& c) {
             c.command = Command::Shot;
             // Here --out comes first and --level third, so the order of the options must not
             // matter.
             c.level = 4;
             c.at = 2.5;
             c.outFile = "b.png";
             c.size = {100, 200};
             c.bot = BotKind::Idle;
             c.fontPath = "f.ttf";
         }},
        // A value may look like an option as long as it does not start with "--".
        {{"sim", "--input", "-"},
         [](CommandLine& c) {
             c.command = Command::Sim;
             c.inputFile = "-";
             c.bot = BotKind::Idle;
         }},
        {{"sim", "--save=--odd-name"},
         [](CommandLine& c) {
             c.command = Command::Sim;
             // Joined with an equals sign, a value may begin with "--". As a separate argument it
             // would be taken for the next option, as with --level followed by --fullscreen, which
             // is refused for lack of a value.
             c.savePath = "--odd-name";
         }},
        {{"balance", "--runs", "5", "--levels", "1,4-6,2", "--out", "report", "--seed", "3"},
         [](CommandLine& c) {
             c.command = Command::Balance;
             c.runs = 5;
             // Ranges include both ends and the order given is kept: 1, then 4-6 as 4, 5, 6, then
             // 2. Sorting the list would fail this row.
             c.levels = {1, 4, 5, 6, 2};
             c.outFile = "report";
             c.seed = 3u;
         }},
        {{"sim", "--replay", "r.jsonl", "--trace", "t.jsonl"},
         [](CommandLine& c) {
             c.command = Command::Sim;
             c.replayFile = "r.jsonl";
             c.traceFile = "t.jsonl";
         }},
        // A replay decides the level a shot shows.
        {{"shot", "--replay", "r.jsonl", "--at", "3", "--out", "a.png"},
         [](CommandLine& c) {
             c.command = Command::Shot;
             c.replayFile = "r.jsonl";
             c.at = 3.0;
             c.outFile = "a.png";
         }},
        {{"play", "--watch", "--no-replays"},
         [](CommandLine& c) {
             // The command needs no line of its own, since Play is the default.
             c.watch = true;
             c.noReplays = true;
         }},
    };
    for (const Case& testCase : cases) {
        CommandLineResult result = Parse(testCase.args);
        // The test stops at the first refused row, because the fields of a failed parse are not
        // worth comparing.
        ASSERT_TRUE(result.Ok()) << Joined(testCase.args) << ": " << result.error;
        // A fresh struct for each row keeps one row's changes out of the next.
        CommandLine expected;
        testCase.expect(expected);
        EXPECT_EQ(result.commandLine, expected) << Joined(testCase.args);
    }
}

// Help counts as success even where the rest would be refused: "shot -h" lacks --level, --at and
// --out, yet it gives Command::Help and no error.
TEST(CommandLineTest, HelpWinsWhereverItStands) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"help"}, {"--help"}, {"-h"}, {"sim", "--help"}, {"shot", "-h"}, {"--level", "2", "--help"}}) {
        CommandLineResult result = Parse(args);
        ASSERT_TRUE(result.Ok()) << Joined(args) << ": " << result.error;
        EXPECT_EQ(result.commandLine.command, Command::Help) << Joined(args);
    }
}

TEST(CommandLineTest, BadCommandLinesGiveOneLineNamingTheFault) {
    // The error field is a piece of the message, not all of it. Often one row for an option spells
    // out the wording and its neighbours check only the echoed value.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Many rows sit just past a limit that the good table accepts: level 2147483648 against
    // 2147483647, 86400.001 seconds against 86400, a frame time of 0.00099 against 0.001. Move a
    // limit and both tables need changing. Text that is no integer and an integer out of range get
    // different messages, and a number too long for any built-in integer type still has to be
    // reported as out of range.
    const std::vector<Case> cases = {
        {{"--level", "abc"}, "dronerun: --level expects an integer, got \"abc\""},
        {{"--level", "3.5"}, "--level expects an integer, got \"3.5\""},
        {{"--level", ""}, "--level expects an integer, got \"\""},
        {{"--level", "0"}, "--level expects an integer from 1 to 2147483647, got \"0\""},
        {{"--level", "-1"}, "--level expects an integer from 1 to 2147483647, got \"-1\""},
        {{"--level", "2147483648"}, "--level expects an integer from 1 to 2147483647, got \"2147483648\""},
        {{"--level", "99999999999999999999999"}, "from 1 to 2147483647"},
        {{"--level"}, "--level needs a value"},
        {{"--level", "--fullscreen"}, "--level needs a value"},
        {{"--level", "1", "--level", "2"}, "--level given twice"},
        {{"sim", "--json", "--json"}, "--json given twice"},
        {{"sim", "--json=yes"}, "--json takes no value, got \"yes\""},
        {{"--platform", "tv"}, "--platform expects phone or editor, got \"tv\""},
        {{"--size", "0x100"}, "--size expects WIDTHxHEIGHT with each side from 1 to 16384, got \"0x100\""},
        {{"--size", "100x0"}, "got \"100x0\""},
        {{"--size", "100"}, "got \"100\""},
        {{"--size", "100x"}, "got \"100x\""},
        {{"--size", "x100"}, "got \"x100\""},
        {{"--size", "10x10x10"}, "got \"10x10x10\""},
        {{"--size", "-5x10"}, "got \"-5x10\""},
        {{"--size", "20000x100"}, "got \"20000x100\""},
        {{"--save", ""}, "--save expects a file name or :memory:, got \"\""},
        {{"sim", "--bot", "smart"}, "--bot expects auto, idle or straight, got \"smart\""},
        {{"sim", "--seconds", "0"},
         "--seconds expects a number of seconds more than 0 and at most 86400 (a day), got \"0\""},
        {{"sim", "--seconds", "86400.001"}, "got \"86400.001\""},
        {{"sim", "--seconds", "1e12"}, "got \"1e12\""},
        {{"sim", "--seconds", "-3"}, "got \"-3\""},
        {{"sim", "--seconds", "inf"}, "got \"inf\""},
        {{"sim", "--seconds", "nan"}, "got \"nan\""},
        {{"sim", "--seconds", "10s"}, "got \"10s\""},
        {{"sim", "--dt", "0"}, "--dt expects a frame time in seconds from 0.001 to 0.1, got \"0\""},
        {{"sim", "--dt", "1e-9"}, "got \"1e-9\""},
        {{"sim", "--dt", "1e-300"}, "got \"1e-300\""},
        {{"sim", "--dt", "0.00099"}, "got \"0.00099\""},
        {{"sim", "--dt", "0.1000001"}, "got \"0.1000001\""},
        {{"sim", "--dt", "1/60"}, "got \"1/60\""},
        {{"sim", "--seed", "-1"}, "--seed expects an integer from 0 to 4294967295, got \"-1\""},
        {{"sim", "--seed", "4294967296"}, "--seed expects an integer from 0 to 4294967295"},
        {{"sim", "--seed", "0x10"}, "--seed expects an integer, got \"0x10\""},
        {{"sim", "--trace"}, "--trace needs a value"},
        {{"validate", "--content", ""}, "--content expects a folder, got \"\""},
        {{"shot", "--level", "1", "--at", "-0.5", "--out", "a.png"},
         "--at expects a time in seconds from 0 to 86400 (a day), got \"-0.5\""},
        {{"shot", "--level", "1", "--at", "1e12", "--out", "a.png"}, "got \"1e12\""},
        {{"shot", "--level", "1", "--at", "35791394", "--out", "a.png"}, "got \"35791394\""},
        {{"shot"}, "shot needs --level, --at and --out"},
        {{"shot", "--level", "1", "--out", "a.png"}, "shot needs --at"},
        {{"shot", "--level", "1"}, "shot needs --at and --out"},
        {{"balance", "--runs", "0"}, "--runs expects a whole number from 1 to 10000, got \"0\""},
        {{"balance", "--levels", "3-1"}, "--levels expects level numbers like 3, 1,4,7 or 2-5, got \"3-1\""},
        {{"balance", "--levels", "1,,2"}, "got \"1,,2\""},
        {{"balance", "--levels", "1-99999"}, "got \"1-99999\""},
        {{"balance", "--levels", "0,1"}, "got \"0,1\""},
        {{"sim", "--skill", "1.5"}, "--skill expects a number from 0"},
        {{"sim", "--skill", "0.5", "--bot", "idle"}, "--skill is for the auto bot only"},
        {{"sim", "--replay", "r.jsonl", "--level", "2"}, "--level cannot be given with --replay: the replay decides it"},
        {{"play", "--replay", "r.jsonl", "--watch"}, "--watch cannot be given with --replay"},
        {{"shot", "--replay", "r.jsonl", "--out", "a.png"}, "shot needs --at"},
        {{"jump"}, "dronerun: unknown command \"jump\""},
        {{"--frobnicate"}, "dronerun: unknown option \"--frobnicate\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"sim", "--frobnicate=3"}, "unknown option \"--frobnicate\""},
        {{"sim", "extra"}, "dronerun: unexpected argument \"extra\""},
        {{"--level", "1", "sim"}, "unexpected argument \"sim\" (the command comes first)"},
        {{"play", "--bot", "auto"}, "--bot is not accepted by play (only by sim and shot)"},
        {{"validate", "--level", "1"}, "--level is not accepted by validate (only by play, sim and shot)"},
        // Control characters are shown escaped, so the message stays on one line.
        {{"--platform", "ph\none"}, "got \"ph\\x0aone\""},
        {{"--platform", "a\"b"}, "got \"a\\\"b\""},
    };
    for (const Case& testCase : cases) {
        CommandLineResult result = Parse(testCase.args);
        // A row that parses ends the test here, since there would be no error text to examine.
        ASSERT_FALSE(result.Ok()) << Joined(testCase.args);
        EXPECT_THAT(result.error, testing::HasSubstr(testCase.error)) << Joined(testCase.args);
        EXPECT_THAT(result.error, testing::StartsWith("dronerun: ")) << Joined(testCase.args);
        // The message may not contain a newline even at its end, so whoever prints it has to add
        // one.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << Joined(testCase.args);
    }
}

// A message quotes what the user typed, so without a cut its length would be up to the user. Here
// 5000 characters must shrink to a message under 200, and the closing quote must still follow the
// dots.
TEST(CommandLineTest, EchoedValuesAreCut) {
    CommandLineResult result = Parse({"--platform", std::string(5000, 'p')});
    ASSERT_FALSE(result.Ok());
    EXPECT_LT(result.error.size(), 200u);
    EXPECT_THAT(result.error, testing::HasSubstr("...\""));
}

// Each option is accepted by exactly the commands listed for it in the synopsis.
TEST(CommandLineTest, EachCommandAcceptsOnlyItsOwnOptions) {
    // The args hold the option with a value it accepts, so the only thing that can be wrong with a
    // command line built from them is the pairing of option and command.
    struct Option {
        std::vector<std::string> args;
        std::vector<Command> acceptedBy;
    };
    // A new option needs a row here, and a command that starts to accept an existing one has to be
    // added to that row, or the test fails for the pair.
    const std::vector<Option> options = {
        {{"--level", "1"}, {Command::Play, Command::Sim, Command::Shot}},
        {{"--platform", "editor"}, {Command::Play, Command::Sim}},
        {{"--save", "s.db"}, {Command::Play, Command::Sim}},
        {{"--size", "10x10"}, {Command::Play, Command::Shot}},
        {{"--fullscreen"}, {Command::Play}},
        {{"--frame-stats"}, {Command::Play}},
        {{"--font", "f.ttf"}, {Command::Play, Command::Shot}},
        {{"--bot", "auto"}, {Command::Sim, Command::Shot}},
        {{"--input", "i.jsonl"}, {Command::Sim}},
        {{"--seconds", "5"}, {Command::Sim}},
        {{"--dt", "0.02"}, {Command::Sim}},
        {{"--seed", "7"}, {Command::Play, Command::Sim, Command::Balance}},
        {{"--trace", "t.jsonl"}, {Command::Play, Command::Sim}},
        {{"--json"}, {Command::Sim}},
        {{"--no-start"}, {Command::Sim}},
        {{"--content", "c"}, {Command::Play, Command::Sim, Command::Validate, Command::Shot, Command::Balance}},
        {{"--at", "1"}, {Command::Shot}},
        {{"--out", "o.png"}, {Command::Shot, Command::Balance}},
        {{"--skill", "0.5"}, {Command::Sim}},
        {{"--runs", "3"}, {Command::Balance}},
        {{"--levels", "1-3"}, {Command::Balance}},
        {{"--replay", "r.jsonl"}, {Command::Play, Command::Sim, Command::Shot}},
        {{"--watch"}, {Command::Play}},
        {{"--no-replays"}, {Command::Play}},
    };
    // Shot refuses to run without these three, so they are added to its command lines. Otherwise
    // an option shot does accept would still fail, for a reason that has nothing to do with the
    // option.
    const std::vector<std::vector<std::string>> shotRequired = {
        {"--level", "1"}, {"--at", "1"}, {"--out", "o.png"}};

    for (const Option& option : options) {
        for (Command command : {Command::Play, Command::Sim, Command::Validate, Command::Shot, Command::Balance}) {
            // The command goes first because the parser takes it only there, and its name comes
            // from CommandName, so that text must also be what the parser recognises.
            std::vector<std::string> args = {CommandName(command)};
            args.insert(args.end(), option.args.begin(), option.args.end());
            if (command == Command::Shot) {
                for (const std::vector<std::string>& required : shotRequired) {
                    // A replay stands in for the level.
                    const bool replaced = option.args[0] == "--replay" && required[0] == "--level";
                    // The option under test is not added a second time, since repeating one is an
                    // error of its own. Testing --at gives "shot --at 1 --level 1 --out o.png".
                    // Testing --replay gives "shot --replay r.jsonl --at 1 --out o.png", because
                    // --level together with --replay is refused.
                    if (required[0] != option.args[0] && !replaced) {
                        args.insert(args.end(), required.begin(), required.end());
                    }
                }
            }
            bool expected = std::find(option.acceptedBy.begin(), option.acceptedBy.end(), command) !=
                            option.acceptedBy.end();
            CommandLineResult result = Parse(args);
            // Both directions count: an option accepted by a command outside its list fails just
            // as one refused by a command inside it.
            EXPECT_EQ(result.Ok(), expected) << Joined(args) << ": " << result.error;
            if (!expected) {
                // A refusal must also be for the right reason, for example "--json is not accepted
                // by play". A complaint about a missing option or a bad value would not do.
                EXPECT_THAT(result.error, testing::HasSubstr(option.args[0] + " is not accepted by " +
                                                             CommandName(command)));
            }
        }
    }
}

// Each entry is looked for anywhere in the text, so the usage can be reordered or laid out anew
// without touching this test. The brackets in "dronerun [play]" are literal and tell the reader
// that the command may be left out, which matches an empty command line giving Play.
TEST(CommandLineTest, UsageShowsEveryCommandAndOption) {
    std::string usage = UsageText();
    for (const char* word : {"dronerun [play]", "dronerun sim", "dronerun validate",
                             "dronerun shot",   "--level",      "--platform",
                             "--save",          "--size",       "--fullscreen",
                             "--font",          "--bot",        "--input",
                             "--seconds",       "--dt",         "--seed",
                             "--trace",         "--json",       "--no-start",
                             "--content",       "--at",         "--out",
                             "--frame-stats",   ":memory:"}) {
        EXPECT_THAT(usage, testing::HasSubstr(word));
    }
}
