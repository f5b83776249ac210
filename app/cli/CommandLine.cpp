/*
 * Turns argv into a checked CommandLine and from that builds the option structs the commands run
 * on. ParseCommandLine settles the command first, then looks up each option in the OPTIONS table,
 * tests it against the command's bit and hands its value to ApplyOption, which stores it or
 * returns an error text. Rules that span several options wait until the loop is done, since
 * options may come in any order. The first error ends parsing, and no partly filled result goes
 * out with it. Session, Sim, Shot, Play and Balance then copy out the fields their command needs.
 */
#include "app/cli/CommandLine.h"

#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// One bit per command that takes options; Help takes none.
constexpr unsigned PLAY = 1u << 0;
constexpr unsigned SIM = 1u << 1;
constexpr unsigned VALIDATE = 1u << 2;
constexpr unsigned SHOT = 1u << 3;
constexpr unsigned BALANCE = 1u << 4;

// Beyond this a frame buffer no longer fits comfortably in memory with software rendering.
constexpr int MAX_PIXELS_PER_SIDE = 16384;
// Both limits are accepted values. The --dt error text and UsageText repeat them as written
// numbers, so change them together.
constexpr double MIN_DT = 0.001;
constexpr double MAX_DT = 0.1;
// A day of game time: far past any level, and with MIN_DT still fewer frames (86.4 million)
// than an int frame counter holds.
constexpr double MAX_GAME_SECONDS = 24.0 * 60.0 * 60.0;
// Half of the int maximum is about 1.07 billion, so a full day at the smallest step stays more
// than ten times below it.
static_assert(MAX_GAME_SECONDS / MIN_DT < 2147483647.0 / 2.0, "frame counters must not overflow");
// A balance report beyond these would take hours; a typo is the likelier cause.
constexpr long long MAX_RUNS = 10000;
// Counts the list after ranges are expanded, repeats included: "1-3,2" is four entries.
constexpr size_t MAX_LEVELS = 1000;
// Echoed values are cut so an accidental paste cannot flood the one-line error.
constexpr size_t MAX_ECHO_LENGTH = 80;

// Ties an option's row in OPTIONS to its case in ApplyOption, and is the key for noticing repeats.
// A new option needs all of these: an id here, a row, a case and its text in UsageText.
enum class OptionId {
    Level,
    Platform,
    Save,
    Size,
    Fullscreen,
    Bot,
    Input,
    Seconds,
    Dt,
    Seed,
    Trace,
    Json,
    NoStart,
    Content,
    At,
    Out,
    Font,
    Skill,
    Runs,
    Levels,
    FrameStats,
    Replay,
    Watch,
    NoReplays
};

// One row of the option table. It decides where an option is accepted and whether it consumes a
// value, before any parser sees that value.
struct OptionSpec {
    std::string_view name;
    OptionId id;
    bool takesValue;
    // The command bits joined with |, tested with & against CommandBit. PLAY | SHOT is 1 | 8 = 9,
    // so SIM, which is 2, finds no common bit and is refused.
    unsigned commands;
};

// Names are matched whole, dashes included. A command missing from the last column makes the
// option an error there, even if the code behind that command reads the field.
constexpr OptionSpec OPTIONS[] = {
    {"--level", OptionId::Level, true, PLAY | SIM | SHOT},
    {"--platform", OptionId::Platform, true, PLAY | SIM},
    {"--save", OptionId::Save, true, PLAY | SIM},
    {"--size", OptionId::Size, true, PLAY | SHOT},
    {"--fullscreen", OptionId::Fullscreen, false, PLAY},
    {"--bot", OptionId::Bot, true, SIM | SHOT},
    {"--input", OptionId::Input, true, SIM},
    {"--seconds", OptionId::Seconds, true, SIM},
    {"--dt", OptionId::Dt, true, SIM},
    {"--seed", OptionId::Seed, true, PLAY | SIM | BALANCE},
    {"--trace", OptionId::Trace, true, PLAY | SIM},
    {"--json", OptionId::Json, false, SIM},
    {"--no-start", OptionId::NoStart, false, SIM},
    {"--content", OptionId::Content, true, PLAY | SIM | VALIDATE | SHOT | BALANCE},
    {"--at", OptionId::At, true, SHOT},
    {"--out", OptionId::Out, true, SHOT | BALANCE},
    {"--font", OptionId::Font, true, PLAY | SHOT},
    {"--skill", OptionId::Skill, true, SIM},
    {"--runs", OptionId::Runs, true, BALANCE},
    {"--levels", OptionId::Levels, true, BALANCE},
    {"--frame-stats", OptionId::FrameStats, false, PLAY},
    {"--replay", OptionId::Replay, true, PLAY | SIM | SHOT},
    {"--watch", OptionId::Watch, false, PLAY},
    {"--no-replays", OptionId::NoReplays, false, PLAY},
};

// What a replay decides itself; asking for it beside --replay is a mistake worth naming.
constexpr OptionId DECIDED_BY_REPLAY[] = {
    OptionId::Level, OptionId::Platform, OptionId::Seed,  OptionId::Bot,  OptionId::Input, OptionId::Seconds,
    OptionId::Dt,    OptionId::NoStart,  OptionId::Skill, OptionId::Size, OptionId::Watch, OptionId::Save};

// Maps a command to its bit in OptionSpec::commands. Help has none, so no row can match it.
unsigned CommandBit(Command command) {
    switch (command) {
    case Command::Play:
        return PLAY;
    case Command::Sim:
        return SIM;
    case Command::Validate:
        return VALIDATE;
    case Command::Shot:
        return SHOT;
    case Command::Balance:
        return BALANCE;
    case Command::Help:
        return 0;
    }
    return 0;
}

// Matches whole words with exact case. The result is empty for anything else, which lets the
// caller tell a misplaced command from a stray word.
std::optional<Command> CommandFromWord(std::string_view word) {
    if (word == "play") {
        return Command::Play;
    }
    if (word == "sim") {
        return Command::Sim;
    }
    if (word == "validate") {
        return Command::Validate;
    }
    if (word == "shot") {
        return Command::Shot;
    }
    if (word == "balance") {
        return Command::Balance;
    }
    if (word == "help" || word == "--help" || word == "-h") {
        return Command::Help;
    }
    return std::nullopt;
}

// Quoted, with control characters escaped so the message stays on one line.
std::string Quote(std::string_view value) {
    std::string quoted = "\"";
    // Counts characters read, not written: an escaped one takes up to four places but counts once.
    // Exactly 80 characters print in full, and the 81st brings the "...".
    size_t shown = 0;
    for (char c : value) {
        if (shown == MAX_ECHO_LENGTH) {
            quoted += "...";
            break;
        }
        ++shown;
        // Plain char may be signed. Without the cast, bytes from 0x80 up could be negative, pass
        // the test below 0x20 and index HEX out of bounds; with it, UTF-8 text goes through
        // unescaped.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // A newline is 0x0a: the high half gives '0' and the low half 'a', so it shows as
            // \x0a.
            static constexpr char HEX[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += HEX[byte >> 4];
            quoted += HEX[byte & 0xf];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Adds the program name once. The option parsers return texts that already went through here, so
// they are handed to Failure unchanged.
std::string Error(std::string_view text) {
    return "dronerun: " + std::string(text);
}

// Builds the usual complaint about a value, such as: dronerun: --level expects an integer, got
// "x". Only the value is quoted and escaped; option and what are the program's own words.
std::string ExpectsError(std::string_view option, std::string_view what, std::string_view value) {
    return Error(std::string(option) + " expects " + std::string(what) + ", got " + Quote(value));
}

// "a", "a and b", "a, b and c".
std::string JoinWithAnd(const std::vector<std::string>& items) {
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            // The last item is tested first, so two items give "a and b" with no comma.
            joined += i + 1 == items.size() ? " and " : ", ";
        }
        joined += items[i];
    }
    return joined;
}

// Names follow the order of the list in the loop, whatever the order of bits in the table. A new
// command must be added to it or it stays out of "only by" messages.
std::string CommandList(unsigned commands) {
    std::vector<std::string> names;
    for (Command command :
         {Command::Play, Command::Sim, Command::Validate, Command::Shot, Command::Balance}) {
        if (commands & CommandBit(command)) {
            names.emplace_back(CommandName(command));
        }
    }
    return JoinWithAnd(names);
}

// Kept apart so a message can ask for "an integer" when the text is no number, and state the
// allowed range only when it is one.
enum class NumberStatus { Ok, NotANumber, OutOfRange };

// The whole text must be a decimal integer between min and max, both included. from_chars skips no
// spaces and takes no plus sign, so " 5" and "+5" are not numbers. The result is written only on
// Ok.
NumberStatus ParseInteger(std::string_view text, long long min, long long max, long long& result) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A pointer short of the end means leftover text, as in "12abc". This comes before the range
    // test, so "99x" is called not a number even where 99 would be too large.
    if (text.empty() || ptr != end) {
        return NumberStatus::NotANumber;
    }
    // On overflow from_chars leaves value at 0, which is a valid seed. Testing ec as well is what
    // turns down a 20-digit number instead of reading it as 0.
    if (ec == std::errc::result_out_of_range || value < min || value > max) {
        return NumberStatus::OutOfRange;
    }
    if (ec != std::errc()) {
        return NumberStatus::NotANumber;
    }
    result = value;
    return NumberStatus::Ok;
}

// Finite decimal numbers only: "nan" and "inf" are not durations.
bool ParseSeconds(std::string_view text, double& result) {
    double value = 0.0;
    if (!NumberText::ToDouble(text, value) || !std::isfinite(value)) {
        return false;
    }
    // Only finiteness has been checked by now. The limits differ by option, so each caller tests
    // its own range after this write.
    result = value;
    return true;
}

// Like the other option parsers, returns nothing on success and the finished error text on
// failure. The upper limit is the int maximum, so the cast below loses nothing.
std::optional<std::string> ParseLevel(std::string_view value, CommandLine& commandLine) {
    long long level = 0;
    switch (ParseInteger(value, 1, std::numeric_limits<int>::max(), level)) {
    case NumberStatus::Ok:
        commandLine.level = static_cast<int>(level);
        return std::nullopt;
    case NumberStatus::NotANumber:
        return ExpectsError("--level", "an integer", value);
    case NumberStatus::OutOfRange:
        break;
    }
    return ExpectsError("--level", "an integer from 1 to " + std::to_string(std::numeric_limits<int>::max()),
                        value);
}

// "3", "1,4,7" or "2-5" (level numbers as --level takes them), in the order given.
std::optional<std::string> ParseLevels(std::string_view value, CommandLine& commandLine) {
    const std::string what = "level numbers like 3, 1,4,7 or 2-5";
    std::vector<int> levels;
    std::string_view rest = value;
    while (true) {
        const size_t comma = rest.find(',');
        // Without a comma find returns npos, and substr then takes all that remains. An empty
        // item, as in "1,,2" or after the comma in "3,", fails as a number below.
        std::string_view item = rest.substr(0, comma);
        const size_t dash = item.find('-');
        long long first = 0;
        long long last = 0;
        const long long maxLevel = std::numeric_limits<int>::max();
        // The second number's minimum is the first one, so "5-2" fails while "4-4" is the single
        // level 4. A leading dash leaves the first part empty, so "-3" is refused too.
        if (ParseInteger(item.substr(0, dash), 1, maxLevel, first) != NumberStatus::Ok ||
            (dash != std::string_view::npos &&
             (ParseInteger(item.substr(dash + 1), first, maxLevel, last) != NumberStatus::Ok ||
              last - first > static_cast<long long>(MAX_LEVELS)))) {
            return ExpectsError("--levels", what, value);
        }
        // A single number becomes a range of one, and the loop below serves both forms.
        if (dash == std::string_view::npos) {
            last = first;
        }
        // The counter is a long long because last may be the int maximum, where an int could not
        // step past the end to stop the loop.
        for (long long level = first; level <= last; ++level) {
            // Checked before each push, so the limit covers the whole list: "1-600,1-600" stops at
            // the 401st entry of the second range.
            if (levels.size() >= MAX_LEVELS) {
                return ExpectsError("--levels", "at most " + std::to_string(MAX_LEVELS) + " levels", value);
            }
            levels.push_back(static_cast<int>(level));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest = rest.substr(comma + 1);
    }
    // Stored only once every item has passed, so an error leaves the earlier list alone.
    commandLine.levels = std::move(levels);
    return std::nullopt;
}

// Parsed as a long long so that the full range up to 4294967295 fits. "-1" is a valid integer
// outside that range, so its message names the limits.
std::optional<std::string> ParseSeed(std::string_view value, CommandLine& commandLine) {
    long long seed = 0;
    switch (ParseInteger(value, 0, std::numeric_limits<uint32_t>::max(), seed)) {
    case NumberStatus::Ok:
        commandLine.seed = static_cast<uint32_t>(seed);
        return std::nullopt;
    case NumberStatus::NotANumber:
        return ExpectsError("--seed", "an integer", value);
    case NumberStatus::OutOfRange:
        break;
    }
    return ExpectsError(
        "--seed", "an integer from 0 to " + std::to_string(std::numeric_limits<uint32_t>::max()), value);
}

std::optional<std::string> ParseSize(std::string_view value, CommandLine& commandLine) {
    std::string what = "WIDTHxHEIGHT with each side from 1 to " + std::to_string(MAX_PIXELS_PER_SIDE);
    // Only a lower-case x splits the sides. "1080x1920" splits at index 4; in "10x20x30" the
    // second part is "20x30", which is no integer and is refused.
    size_t cross = value.find('x');
    if (cross == std::string_view::npos) {
        return ExpectsError("--size", what, value);
    }
    long long width = 0;
    long long height = 0;
    if (ParseInteger(value.substr(0, cross), 1, MAX_PIXELS_PER_SIDE, width) != NumberStatus::Ok ||
        ParseInteger(value.substr(cross + 1), 1, MAX_PIXELS_PER_SIDE, height) != NumberStatus::Ok) {
        return ExpectsError("--size", what, value);
    }
    commandLine.size = {static_cast<int>(width), static_cast<int>(height)};
    return std::nullopt;
}

// Refuses only an empty value, such as "--save=" gives. Whether the file exists or can be opened
// is not looked at here.
std::optional<std::string> ParsePath(std::string_view option, std::string_view what, std::string_view value,
                                     std::optional<std::string>& target) {
    if (value.empty()) {
        return ExpectsError(option, what, value);
    }
    target = std::string(value);
    return std::nullopt;
}

// Stores one option's value, or returns the error text. The value is empty for options that take
// none. The command must be set already, because the wording for --out depends on it.
std::optional<std::string> ApplyOption(OptionId id, std::string_view value, CommandLine& commandLine) {
    switch (id) {
    case OptionId::Level:
        return ParseLevel(value, commandLine);
    case OptionId::Platform:
        if (value == "phone") {
            commandLine.platform = PlatformChoice::Phone;
        } else if (value == "editor") {
            commandLine.platform = PlatformChoice::Editor;
        } else {
            return ExpectsError("--platform", "phone or editor", value);
        }
        return std::nullopt;
    case OptionId::Save:
        return ParsePath("--save", "a file name or :memory:", value, commandLine.savePath);
    case OptionId::Size:
        return ParseSize(value, commandLine);
    case OptionId::Fullscreen:
        commandLine.fullscreen = true;
        return std::nullopt;
    case OptionId::FrameStats:
        commandLine.frameStats = true;
        return std::nullopt;
    case OptionId::Bot:
        if (value == "auto") {
            commandLine.bot = BotKind::Auto;
        } else if (value == "idle") {
            commandLine.bot = BotKind::Idle;
        } else if (value == "straight") {
            commandLine.bot = BotKind::Straight;
        } else {
            return ExpectsError("--bot", "auto, idle or straight", value);
        }
        return std::nullopt;
    case OptionId::Input:
        return ParsePath("--input", "a file name", value, commandLine.inputFile);
    case OptionId::Seconds:
        // The value lands in commandLine before the range is tested. That does no harm, since
        // Failure hands back a new result and not this one. Zero is refused, while --at below
        // accepts it.
        if (!ParseSeconds(value, commandLine.seconds) || commandLine.seconds <= 0.0 ||
            commandLine.seconds > MAX_GAME_SECONDS) {
            return ExpectsError("--seconds", "a number of seconds more than 0 and at most 86400 (a day)",
                                value);
        }
        return std::nullopt;
    case OptionId::Dt:
        if (!ParseSeconds(value, commandLine.dt) || commandLine.dt < MIN_DT || commandLine.dt > MAX_DT) {
            return ExpectsError("--dt", "a frame time in seconds from 0.001 to 0.1", value);
        }
        return std::nullopt;
    case OptionId::Seed:
        return ParseSeed(value, commandLine);
    case OptionId::Trace:
        return ParsePath("--trace", "a file name", value, commandLine.traceFile);
    case OptionId::Json:
        commandLine.json = true;
        return std::nullopt;
    case OptionId::NoStart:
        commandLine.noStart = true;
        return std::nullopt;
    case OptionId::Content: {
        // ParsePath fills an optional, but contentDir is a plain string that always has a default,
        // so the value passes through this local. On success it is set.
        std::optional<std::string> dir;
        if (auto error = ParsePath("--content", "a folder", value, dir)) {
            return error;
        }
        commandLine.contentDir = *dir;
        return std::nullopt;
    }
    case OptionId::At: {
        double at = 0.0;
        if (!ParseSeconds(value, at) || at < 0.0 || at > MAX_GAME_SECONDS) {
            return ExpectsError("--at", "a time in seconds from 0 to 86400 (a day)", value);
        }
        commandLine.at = at;
        return std::nullopt;
    }
    case OptionId::Out:
        return ParsePath("--out", commandLine.command == Command::Balance ? "a folder" : "a file name", value,
                         commandLine.outFile);
    case OptionId::Font:
        return ParsePath("--font", "a font file name", value, commandLine.fontPath);
    case OptionId::Skill: {
        double skill = 0.0;
        // Tested as a double, before narrowing to float, so the limits apply to the number as
        // typed.
        if (!ParseSeconds(value, skill) || skill < 0.0 || skill > 1.0) {
            return ExpectsError("--skill", "a number from 0 (late and shaky) to 1 (the auto bot at its best)",
                                value);
        }
        commandLine.skill = static_cast<float>(skill);
        return std::nullopt;
    }
    case OptionId::Runs: {
        long long runs = 0;
        if (ParseInteger(value, 1, MAX_RUNS, runs) != NumberStatus::Ok) {
            return ExpectsError("--runs", "a whole number from 1 to " + std::to_string(MAX_RUNS), value);
        }
        commandLine.runs = static_cast<int>(runs);
        return std::nullopt;
    }
    case OptionId::Levels:
        return ParseLevels(value, commandLine);
    case OptionId::Replay:
        return ParsePath("--replay", "a replay file name", value, commandLine.replayFile);
    case OptionId::Watch:
        commandLine.watch = true;
        return std::nullopt;
    case OptionId::NoReplays:
        commandLine.noReplays = true;
        return std::nullopt;
    }
    // Reached only when an id has no case above, so a forgotten parser shows up as an error and
    // not as an ignored option.
    return Error("internal error: an option without a parser");
}

std::string_view NameOf(OptionId id) {
    for (const OptionSpec& option : OPTIONS) {
        if (option.id == id) {
            return option.name;
        }
    }
    return "an option";
}

// Returns a row of the constant table, valid for the whole run, or null for an unknown name.
// Shortened names such as "--lev" do not match.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& desc : OPTIONS) {
        if (desc.name == name) {
            return &desc;
        }
    }
    return nullptr;
}

// Starts from a new result, so options stored before the error are dropped. The text must not be
// empty, because an empty error means success.
CommandLineResult Failure(std::string error) {
    CommandLineResult result;
    result.error = std::move(error);
    return result;
}

// Also starts afresh: "sim --json --help" gives the same result as "help".
CommandLineResult HelpResult() {
    CommandLineResult result;
    result.commandLine.command = Command::Help;
    return result;
}

} // namespace

CommandLine::CommandLine() : contentDir(ContentLocation::Default().string()) {}

// The part shared by sim, shot and play. The level, save path and seed stay optional, so the
// receiver can still tell "not given" from a value.
SessionOptions CommandLine::Session() const {
    SessionOptions session;
    session.level = level;
    session.platform = platform;
    session.savePath = savePath;
    session.size = size;
    session.dt = dt;
    session.seed = seed;
    session.contentDir = contentDir;
    return session;
}

// Also used for the play command when it falls back to a headless run, so options play does not
// accept then hold their defaults. The replay is not filled in here; the caller loads and sets it.
SimOptions CommandLine::Sim() const {
    SimOptions sim;
    // Assigns only the base part of the struct. The fields SimOptions adds are set one by one
    // below.
    static_cast<SessionOptions&>(sim) = Session();
    sim.bot = bot;
    sim.inputFile = inputFile;
    sim.seconds = seconds;
    sim.traceFile = traceFile;
    sim.json = json;
    sim.noStart = noStart;
    if (skill) {
        // The noise follows the run's seed, so a seeded weak run repeats too.
        sim.handicap = BotHandicap(*skill, seed.value_or(1) ^ 0x5eedu);
    }
    return sim;
}

ShotOptions CommandLine::Shot() const {
    ShotOptions shot;
    static_cast<SessionOptions&>(shot) = Session();
    shot.bot = bot;
    // After a successful parse of a shot command, both the time and the output file are set; the
    // fallbacks serve a CommandLine filled in another way.
    shot.at = at.value_or(0.0);
    shot.outFile = outFile.value_or("shot.png");
    shot.fontPath = fontPath.value_or("");
    return shot;
}

PlayOptions CommandLine::Play() const {
    PlayOptions play;
    static_cast<SessionOptions&>(play) = Session();
    play.fullscreen = fullscreen;
    play.fontPath = fontPath.value_or("");
    play.frameStats = frameStats;
    play.watch = watch;
    // The option is a negative and the field a positive: recording is on unless --no-replays was
    // given.
    play.record = !noReplays;
    play.traceFile = traceFile;
    return play;
}

// Does not start from Session, as balance takes just the content folder, runs, levels, seed and
// output. The seed is fixed at 1 when not given, so the default is the same each time.
BalanceOptions CommandLine::Balance() const {
    BalanceOptions balance;
    balance.contentDir = contentDir;
    balance.runs = runs;
    balance.levels = levels;
    balance.seed = seed.value_or(1);
    // Left alone when --out is absent, so the default folder set in BalanceOptions stays.
    if (outFile) {
        balance.outDir = *outFile;
    }
    return balance;
}

const char* CommandName(Command command) {
    switch (command) {
    case Command::Play:
        return "play";
    case Command::Sim:
        return "sim";
    case Command::Validate:
        return "validate";
    case Command::Shot:
        return "shot";
    case Command::Balance:
        return "balance";
    case Command::Help:
        return "help";
    }
    return "unknown";
}

// Fills a CommandLine step by step, or returns the first error found. Nothing is opened or
// printed, so a file named by an option is known here only by its text.
CommandLineResult ParseCommandLine(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty string, since a string_view may not be built from null.
        // The views point into argv; what is kept is copied into strings.
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }

    CommandLineResult result;
    CommandLine& commandLine = result.commandLine;
    size_t next = 0;
    // A first argument without a dash must be a command. With none, or an option first, the
    // default play stands and parsing starts at index 0.
    if (!args.empty() && !args[0].starts_with("-")) {
        std::optional<Command> command = CommandFromWord(args[0]);
        if (!command) {
            return Failure(Error("unknown command " + Quote(args[0])));
        }
        commandLine.command = *command;
        next = 1;
    }
    // Anything after "help" is ignored, valid or not.
    if (commandLine.command == Command::Help) {
        return HelpResult();
    }

    // Remembers what was actually typed. Fields with defaults cannot show this: bot is Auto both
    // by default and after "--bot auto".
    std::set<OptionId> seen;
    while (next < args.size()) {
        std::string_view arg = args[next++];
        if (arg == "--help" || arg == "-h") {
            return HelpResult();
        }
        // A lone "-" counts as a stray word, not an option. A command found here gets an extra
        // hint, so "--seed 5 sim" explains the order.
        if (!arg.starts_with("-") || arg == "-") {
            if (CommandFromWord(arg)) {
                return Failure(Error("unexpected argument " + Quote(arg) + " (the command comes first)"));
            }
            return Failure(Error("unexpected argument " + Quote(arg)));
        }

        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Splits at the first equals sign, so "--out=a=b.png" has the value "a=b.png". The
        // optional keeps "--save=", an empty value, apart from "--save", where the next argument
        // is the value.
        if (size_t equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        const OptionSpec* desc = FindOption(name);
        if (desc == nullptr) {
            return Failure(Error("unknown option " + Quote(name)));
        }
        // Comes before the value is read, so "play --bot auto" reports "--bot is not accepted by
        // play (only by sim and shot)" and not a stray "auto".
        if ((desc->commands & CommandBit(commandLine.command)) == 0) {
            return Failure(Error(std::string(name) + " is not accepted by " +
                                 CommandName(commandLine.command) + " (only by " +
                                 CommandList(desc->commands) + ")"));
        }
        // insert reports false when the id is already there, so a repeat is an error and the later
        // value never silently wins.
        if (!seen.insert(desc->id).second) {
            return Failure(Error(std::string(name) + " given twice"));
        }

        std::string_view value;
        if (desc->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (next < args.size() && !args[next].starts_with("--")) {
                // Taking the value also moves next past it. A single dash is let through, so
                // "--level -3" reaches ParseLevel and gets a message with the range.
                value = args[next++];
            } else {
                // A following option means the value was left out, not that it is "--json".
                return Failure(Error(std::string(name) + " needs a value"));
            }
        } else if (inlineValue) {
            return Failure(Error(std::string(name) + " takes no value, got " + Quote(*inlineValue)));
        }
        if (auto error = ApplyOption(desc->id, value, commandLine)) {
            return Failure(*error);
        }
    }

    // Runs after the loop so that the order of --replay and the other option makes no difference.
    // With several conflicts, the one listed first in DECIDED_BY_REPLAY is named.
    if (seen.contains(OptionId::Replay)) {
        for (OptionId id : DECIDED_BY_REPLAY) {
            if (seen.contains(id)) {
                return Failure(
                    Error(std::string(NameOf(id)) + " cannot be given with --replay: the replay decides it"));
            }
        }
    }
    // bot still holds Auto when --bot was not given, so "sim --skill 0.5" passes and "sim --bot
    // idle --skill 0.5" does not.
    if (seen.contains(OptionId::Skill) && commandLine.bot != BotKind::Auto) {
        return Failure(Error("--skill is for the auto bot only"));
    }
    // A script alone drives the finger; the bot would fight it.
    if (seen.contains(OptionId::Input) && !seen.contains(OptionId::Bot)) {
        commandLine.bot = BotKind::Idle;
    }

    if (commandLine.command == Command::Shot) {
        // Gathers everything that is missing before failing, so a bare "shot" is told "shot needs
        // --level, --at and --out" in one go. A replay stands in for the level.
        std::vector<std::string> missing;
        if (!commandLine.level && !commandLine.replayFile) {
            missing.emplace_back("--level");
        }
        if (!commandLine.at) {
            missing.emplace_back("--at");
        }
        if (!commandLine.outFile) {
            missing.emplace_back("--out");
        }
        if (!missing.empty()) {
            return Failure(Error("shot needs " + JoinWithAnd(missing)));
        }
    }
    return result;
}

// Written by hand, not built from OPTIONS, so options, defaults and limits changed above must be
// changed here too. It is a raw string: spaces and line breaks print exactly as they stand.
std::string UsageText() {
    return R"(Usage:
  dronerun [play] [--level N] [--platform phone|editor] [--save FILE] [--size WxH] [--fullscreen]
                  [--font FILE] [--seed N] [--watch] [--no-replays] [--trace FILE] [--frame-stats]
  dronerun play --replay FILE [--fullscreen] [--font FILE] [--frame-stats]
  dronerun sim [--level N] [--bot auto|idle|straight] [--input FILE] [--seconds S] [--dt S]
               [--seed N] [--save FILE] [--platform phone|editor] [--trace FILE] [--json] [--no-start]
               [--skill S]
  dronerun sim --replay FILE [--trace FILE] [--json]
  dronerun validate [--content DIR]
  dronerun shot --level N --at SECONDS --out FILE.png [--size WxH] [--bot auto|idle|straight]
                [--font FILE]
  dronerun shot --replay FILE --at SECONDS --out FILE.png [--font FILE]
  dronerun balance [--runs N] [--out DIR] [--levels LIST] [--seed N]
  dronerun help | --help | -h

Commands:
  play       play in a portrait window that behaves like a phone (the default command)
  sim        play headless, faster than real time, and print a summary
  validate   check all game content and list every fault found
  shot       render one frame of a level to a PNG file without a window
  balance    play every level many times with bots of several skills and chart the difficulty

Options (each also accepted as --option=VALUE):
  --level N          level number, 1 or more
  --platform KIND    phone or editor (default: phone)
  --save FILE        save file; :memory: keeps nothing
                     (default: $XDG_DATA_HOME/dronerun/save.db, else ~/.local/share/dronerun/save.db)
  --size WxH         window or image size in pixels (default: 1080x1920)
  --fullscreen       fill the screen
  --font FILE        font for the interface text
  --frame-stats      print frame-time statistics when the window closes
  --bot KIND         the built-in player: auto, idle or straight
                     (default: auto, or idle when --input is given)
  --input FILE       pointer events to play, one JSON object a line
  --seconds S        stop after S seconds of game time, at most 86400 (default: 600)
  --dt S             frame time in seconds, 0.001 to 0.1 (default: 1/60)
  --seed N           seed the random generator (0 to 4294967295; balance: default 1)
  --trace FILE       write one JSON line per frame (sim and play)
  --json             print the summary as JSON
  --no-start         do not press the start button
  --content DIR      content folder to play or check (default: the installed one, see README)
  --at SECONDS       game time of the frame to render, 0 to 86400
  --out FILE.png     image file to write (balance: the folder for its report, default: balance)
  --skill S          sim: the auto bot's skill, 0 (late and shaky) to 1 (its best, the default)
  --runs N           balance: plays of each level by each player (default: 20)
  --levels LIST      balance: level numbers, e.g. 3 or 1,4,7 or 2-5 (default: every level)
  --replay FILE      play a recorded run (see the README); it decides the level, seed and saves
  --watch            play: reload the content when a file in it changes, at the craft's distance
  --no-replays       play: record no replay of the run (by default each play is kept in
                     the data folder's replays/, the newest 20)

Exit codes: 0 success, 1 content fault or other error, 2 bad command line or replay file.
)";
}
