/*
 * Tests an integer store kept in a database file: what Save makes durable, what reads give, and
 * what happens when the file is damaged, partly bad, not writable or held by another process. Each
 * test works in a temporary folder of its own. The usual course is to write through one store, let
 * it go out of scope, open a second one on the same path and compare its values, the captured
 * warnings and the files in the folder. The helpers on top count commits in the log and imitate a
 * full disk or another environment.
 */
#include "platform/KeyValueStore.h"

#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The databases here are copied into a test's own folder before a store opens them, so the
// originals stay unchanged.
const fs::path FIXTURES = fs::path(DRONERUN_SOURCE_DIR) / "tests" / "platform" / "data";

// A missing file reads as an empty string, which CountWalCommits relies on when there is no log
// yet.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files in the folder whose names start with `prefix`, sorted.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Committed transactions in a write-ahead log: frames of the log's current generation (their
// salts match the header) that carry a database size, which only a commit frame does.
int CountWalCommits(const fs::path& wal) {
    std::string bytes = ReadBytes(wal);
    // Reads four bytes, highest first. Going through unsigned char keeps a byte above 0x7F from
    // being sign-extended and flooding the upper bits.
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    // Too short to hold the log's header, or no file at all: nothing has been committed to it.
    if (bytes.size() < 32) {
        return 0;
    }
    // The header names the page size, and each frame is a 24-byte header plus one page. With pages
    // of 4096 a frame takes 4120 bytes, so the first starts at 32 and the second at 4152.
    const size_t frameSize = 24 + word(8);
    int commits = 0;
    for (size_t at = 32; at + frameSize <= bytes.size(); at += frameSize) {
        // The first frame with other salts is left over from before the log was restarted.
        // Everything after it is old too, so counting stops here.
        if (word(at + 8) != word(16) || word(at + 12) != word(20)) {
            break;
        }
        if (word(at + 4) != 0) {
            ++commits;
        }
    }
    return commits;
}

// Sets an environment variable for the length of a scope, or removes it when given no value, and
// then restores the earlier state, including having been unset.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, since the memory getenv points to may change once the variable
            // is set again.
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Makes every write to a regular file past `bytes` fail as a full disk would, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write just returns an error. This has to be in place before the limit
        // drops.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Lowers the soft limit only. The hard limit stays, so the destructor may raise the soft
        // one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler, so at no moment is the low limit in force
        // with the deadly default action. Both apply to the whole process, not just to the store.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

class KeyValueStoreTest : public ::testing::Test {
protected:
    KeyValueStoreTest() {
        static std::atomic<int> counter = 0;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash, which would otherwise turn into another
        // folder level.
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // fixtures within one process apart.
        folder_ = fs::temp_directory_path() /
                  ("dronerun-kv-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + name);
        // Process ids are used again over time, so a folder left by an earlier, interrupted run
        // may still be there.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~KeyValueStoreTest() override { fs::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

TEST_F(KeyValueStoreTest, SavedValuesSurviveReopeningAndUnsavedOnesDoNot) {
    LogCapture log;
    // The store makes the folders it needs, as it does for the default path on a first run.
    const std::string path = PathOf("nested/deeper/save.db");
    // Quotes and SQL inside a key must be stored as plain data; the key is read back below with
    // its value -7.
    const std::string awkward = "it's \"quoted\"; DROP TABLE kv; --";
    {
        KeyValueStore store(path);
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.path(), path);
        store.SetInt("level", 4);
        store.SetInt("money", 125);
        store.SetInt("lowest", INT_MIN);
        store.SetInt("highest", INT_MAX);
        store.SetInt(awkward, -7);
        store.SetInt("doomed", 1);
        store.Save();
        store.SetInt("money", 130);
        store.DeleteKey("doomed");
        store.Save();
        // Set after the last Save. Destroying the store must not write these, so level comes back
        // as 4 and unsaved stays absent.
        store.SetInt("level", 5);
        store.SetInt("unsaved", 9);
    }
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.GetInt("level", 1), 4);
    EXPECT_EQ(reopened.GetInt("money", 0), 130);
    EXPECT_EQ(reopened.GetInt("lowest", 0), INT_MIN);
    EXPECT_EQ(reopened.GetInt("highest", 0), INT_MAX);
    EXPECT_EQ(reopened.GetInt(awkward, 0), -7);
    EXPECT_FALSE(reopened.HasKey("doomed"));
    EXPECT_FALSE(reopened.HasKey("unsaved"));
    EXPECT_EQ(reopened.GetInt("unsaved", 33), 33);
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

TEST_F(KeyValueStoreTest, ReadsGiveTheDefaultOnlyForAbsentKeys) {
    LogCapture log;
    KeyValueStore store(":memory:");
    EXPECT_FALSE(store.persistent());
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(store.GetInt("level", 1), 1);
    EXPECT_EQ(store.GetInt("vibration", 1), 1);

    // A stored zero is a value, not an absence.
    store.SetInt("vibration", 0);
    EXPECT_TRUE(store.HasKey("vibration"));
    EXPECT_EQ(store.GetInt("vibration", 1), 0);
    store.Save();
    EXPECT_EQ(store.GetInt("vibration", 1), 0);

    store.DeleteKey("vibration");
    // Deleting a key that was never there does nothing and must not lead to a warning.
    store.DeleteKey("never-set");
    EXPECT_FALSE(store.HasKey("vibration"));
    EXPECT_EQ(store.GetInt("vibration", 1), 1);
    store.Save();
    EXPECT_TRUE(log.warnings().empty());
    // The name stands for a store without a file; it must not turn into a file of that name in the
    // working directory.
    EXPECT_FALSE(fs::exists(":memory:"));
}

TEST_F(KeyValueStoreTest, SaveWritesAllChangedKeysInOneTransaction) {
    const std::string path = PathOf("save.db");
    KeyValueStore store(path);
    // Opening the store may commit something of its own, so the checks below count from here and
    // not from zero.
    const int before = CountWalCommits(path + "-wal");
    for (int i = 0; i < 200; ++i) {
        store.SetInt("key-" + std::to_string(i), i);
    }
    // This key was set but not yet saved, so setting and deleting meet in the same pending batch,
    // which must still be a single commit.
    store.DeleteKey("key-7");
    store.Save();
    EXPECT_EQ(CountWalCommits(path + "-wal"), before + 1);

    // Nothing changed, nothing written.
    store.SetInt("key-3", 3);
    store.Save();
    EXPECT_EQ(CountWalCommits(path + "-wal"), before + 1);

    store.SetInt("key-3", 33);
    store.Save();
    EXPECT_EQ(CountWalCommits(path + "-wal"), before + 2);
}

// One way of damaging a file. The break function is a plain pointer, so its lambdas cannot capture
// anything. The name becomes part of the test's name, where GoogleTest allows only letters, digits
// and underscores.
struct Corruption {
    const char* name;
    // Breaks the file at `path`, which holds a good store with many keys.
    void (*Break)(const fs::path& path);
};

const Corruption CORRUPTIONS[] = {
    {"Garbage",
     [](const fs::path& path) {
         std::string garbage;
         // A fixed formula, so the garbage is the same on every run: the first byte is 13.
         for (int i = 0; i < 5000; ++i) {
             garbage += static_cast<char>((i * 7919 + 13) % 251);
         }
         WriteBytes(path, garbage);
         WriteBytes(path.string() + "-wal", "not a log either");
     }},
    {"Truncated", [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2 + 100); }},
    {"ScrambledPage",
     [](const fs::path& path) {
         std::string bytes = ReadBytes(path);
         // Keep the header page; wreck the middle of the second one, a page of the table.
         for (size_t i = 4096 + 8; i < 4096 + 2048; ++i) {
             bytes[i] = static_cast<char>(0xA5);
         }
         WriteBytes(path, bytes);
     }},
    {"WrongTableShape",
     [](const fs::path& path) {
         fs::copy_file(FIXTURES / "wrong-shape.db", path, fs::copy_options::overwrite_existing);
     }},
    {"SomeOtherDatabase",
     [](const fs::path& path) {
         fs::copy_file(FIXTURES / "foreign.db", path, fs::copy_options::overwrite_existing);
     }},
};

// GoogleTest finds this by argument type and prints the name in reports, where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const Corruption& corruption, std::ostream* out) {
    *out << corruption.name;
}

class KeyValueStoreCorruptionTest : public KeyValueStoreTest,
                                    public ::testing::WithParamInterface<Corruption> {};

TEST_P(KeyValueStoreCorruptionTest, CorruptFileIsMovedAsideAndAFreshStoreTakesItsPlace) {
    const std::string path = PathOf("save.db");
    {
        KeyValueStore store(path);
        // Many long keys make the table fill several pages; halving the file or wrecking its
        // second page needs that much content to damage.
        for (int i = 0; i < 500; ++i) {
            store.SetInt("padding-key-to-fill-several-pages-" + std::to_string(i), i);
        }
        store.Save();
    }
    // Runs after the store has closed. The damaged bytes are then read before the next store
    // opens, because they are what the moved file must still contain.
    GetParam().Break(path);
    const std::string broken = ReadBytes(path);
    // Whether a log lies beside the file depends on the kind of damage, so it is compared further
    // down only if it was there.
    const std::optional<std::string> brokenWal =
        fs::exists(path + "-wal") ? std::optional(ReadBytes(path + "-wal")) : std::nullopt;

    LogCapture log;
    {
        KeyValueStore store(path);
        // Exactly one warning, which has to carry the original path, the word corrupt and the new
        // place of the file.
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_TRUE(log.Contains(path));
        EXPECT_TRUE(log.Contains("corrupt"));
        EXPECT_TRUE(store.persistent());
        EXPECT_FALSE(store.HasKey("padding-key-to-fill-several-pages-1"));

        std::vector<fs::path> moved = FilesStartingWith(folder_, "save.db.corrupt-");
        ASSERT_FALSE(moved.empty());
        // The list is sorted, and the name of a moved log is the file's name plus a suffix, so the
        // database itself comes before its log.
        const fs::path aside = moved.front();
        EXPECT_TRUE(log.Contains(aside.string()));
        EXPECT_TRUE(ReadBytes(aside) == broken) << "the moved file was changed";
        // The log goes with its file, or it would be replayed into the fresh one.
        if (brokenWal) {
            EXPECT_TRUE(ReadBytes(aside.string() + "-wal") == *brokenWal) << "the moved log was changed";
        }

        store.SetInt("level", 2);
        store.Save();
    }
    log.Clear();
    // Opened again to show that the replacement is a sound file on disk: the value saved after the
    // recovery is there and no second warning appears.
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.GetInt("level", 1), 2);
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

INSTANTIATE_TEST_SUITE_P(Files, KeyValueStoreCorruptionTest, ::testing::ValuesIn(CORRUPTIONS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, BadRowsAreSkippedWithOneWarningAndTheRestLoads) {
    const std::string path = PathOf("save.db");
    fs::copy_file(FIXTURES / "bad-rows.db", path);
    LogCapture log;
    KeyValueStore store(path);
    ASSERT_EQ(log.warnings().size(), 1u) << log.warnings().back();
    EXPECT_TRUE(log.Contains(path));
    // The largest 32-bit integer is 2147483647, so this value must be refused and named, not cut
    // down to fit.
    EXPECT_TRUE(log.Contains("'money' (5000000000 is outside the 32-bit range)"));
    EXPECT_TRUE(log.Contains("'sound' (not an integer)"));
    EXPECT_TRUE(log.Contains("'vibration' (not an integer)"));
    EXPECT_TRUE(log.Contains("a null key"));

    EXPECT_EQ(store.GetInt("level", 1), 7);
    // The lowest 32-bit value is still within the range and has to load.
    EXPECT_EQ(store.GetInt("tutorial-sample", 0), INT_MIN);
    // A skipped row reads like an absent key, so each of these checks gets the default it passed
    // in.
    EXPECT_EQ(store.GetInt("money", 0), 0);
    EXPECT_EQ(store.GetInt("sound", 1), 1);
    // Bad rows do not make the file corrupt, so it stays where it is.
    EXPECT_TRUE(FilesStartingWith(folder_, "save.db.corrupt-").empty());

    // Writing a skipped key replaces the bad row.
    store.SetInt("money", 40);
    store.Save();
    log.Clear();
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.GetInt("money", 0), 40);
    // The other bad rows are still in the file and may be warned about again, so this looks only
    // for the repaired key.
    EXPECT_FALSE(log.Contains("'money'"));
}

TEST_F(KeyValueStoreTest, UnusableLocationFallsBackToMemoryWithOneWarning) {
    WriteBytes(folder_ / "plain-file", "in the way");
    fs::create_directories(folder_ / "a-folder");
    // Two ways to fail: in the first path a plain file stands where a folder is needed, and the
    // second path is itself a folder.
    for (const std::string& path : {PathOf("plain-file/save.db"), PathOf("a-folder")}) {
        SCOPED_TRACE(path);
        LogCapture log;
        KeyValueStore store(path);
        EXPECT_FALSE(store.persistent());
        store.SetInt("money", 12);
        store.Save();
        store.SetInt("money", 13);
        // A second save in memory mode must not repeat the warning, which the count below checks.
        store.Save();
        EXPECT_EQ(store.GetInt("money", 0), 13);
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_TRUE(log.Contains(path));
        EXPECT_TRUE(log.Contains("memory"));
    }
    EXPECT_EQ(ReadBytes(folder_ / "plain-file"), "in the way");
}

TEST_F(KeyValueStoreTest, FailedSaveWarnsOnceKeepsTheValuesAndRetries) {
    const std::string path = PathOf("save.db");
    LogCapture log;
    {
        KeyValueStore store(path);
        store.SetInt("level", 1);
        store.Save();
        // Only saves that reach the file count as written (a front end copies the file then).
        EXPECT_EQ(store.writes(), 1);
        {
            // With a limit of one byte no file can grow, so the saves in this block cannot reach
            // the disk.
            FileSizeLimit full(1);
            store.SetInt("level", 2);
            store.SetInt("money", 50);
            store.Save();
            store.Save();
            store.SetInt("money", 60);
            store.Save();
            ASSERT_EQ(log.warnings().size(), 1u);
            EXPECT_TRUE(log.Contains(path));
            EXPECT_EQ(store.writes(), 1);
        }
        EXPECT_EQ(store.GetInt("money", 0), 60);
        // The limit ended with the block above. Nothing has been set since, so this save succeeds
        // only if the failed changes were still pending, and it writes level 2 and money 60
        // together.
        store.Save();
        EXPECT_EQ(log.warnings().size(), 1u);
        EXPECT_EQ(store.writes(), 2);
        store.Save(); // nothing changed: nothing written
        EXPECT_EQ(store.writes(), 2);

        // A failure after a good save is news again.
        {
            FileSizeLimit full(1);
            store.SetInt("level", 3);
            store.Save();
        }
        EXPECT_EQ(log.warnings().size(), 2u);
    }
    KeyValueStore reopened(path);
    // The save of level 3 failed and was not tried again before the store went, so the file still
    // holds 2 from the last good save.
    EXPECT_EQ(reopened.GetInt("level", 0), 2);
    EXPECT_EQ(reopened.GetInt("money", 0), 60);
}

TEST_F(KeyValueStoreTest, DefaultPathFollowsXdgDataHomeWhenAbsolute) {
    struct Case {
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/player", "/data/player/dronerun/save.db"},
        {"/data/player/", "/data/player/dronerun/save.db"},
        {"relative/data", "/home/player/.local/share/dronerun/save.db"},
        {"", "/home/player/.local/share/dronerun/save.db"},
        {std::nullopt, "/home/player/.local/share/dronerun/save.db"},
    };
    // Fixed for the whole test, so the fallback path does not depend on who runs it.
    ScopedEnv home("HOME", "/home/player");
    // An absolute value is used, with or without a trailing slash. A relative, empty or unset one
    // falls back to the folder below HOME.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgDataHome.value_or("(unset)"));
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(KeyValueStore::DefaultPath(), c.expected);
    }
}

} // namespace

TEST_F(KeyValueStoreTest, ASaveThatCanBeReadButNotWrittenShowsItsProgressAndSaysSoOnce) {
    const std::string path = PathOf("save.db");
    {
        KeyValueStore writer(path);
        writer.SetInt("level", 5);
        writer.SetInt("money", 30);
        writer.Save();
    }
    // Taken after the writer has closed, so that its own closing work is not mistaken for a change
    // by the second store.
    const std::string before = ReadBytes(path);
    LogCapture log;
    {
        // Past one byte nothing can grow: not the log, not the shared-memory index.
        FileSizeLimit full(1);
        KeyValueStore store(path);
        // Not persistent and yet not in use: this tells a file that cannot be written from one
        // that another process holds.
        EXPECT_FALSE(store.persistent());
        EXPECT_FALSE(store.inUse());
        EXPECT_EQ(store.GetInt("level", 1), 5);
        EXPECT_EQ(store.GetInt("money", 0), 30);
        store.SetInt("money", 31);
        store.Save();
        // Opening and both saves together may give one warning only, as counted after the block.
        store.Save();
        EXPECT_EQ(store.GetInt("money", 0), 31) << "play goes on in memory";
    }
    ASSERT_EQ(log.warnings().size(), 1u) << log.warnings().back();
    EXPECT_TRUE(log.Contains("kept in memory only"));
    EXPECT_EQ(ReadBytes(path), before) << "the file is left as it was";
    EXPECT_TRUE(FilesStartingWith(folder_, "save.db.corrupt-").empty());
}

// A second process on a save finds it in use, leaves it alone and plays in memory; once the
// first is killed the save is free again, with nothing of the second in it.
TEST_F(KeyValueStoreTest, OneProcessPerSaveAndAKilledHolderNeverBlocks) {
    const std::string path = PathOf("save.db");
    int ready[2];
    // Made before the fork so that both processes share it. The parent's read waits for the
    // child's byte, which comes after the child's save, so the file is certainly held before the
    // second store opens.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        KeyValueStore store(path);
        store.SetInt("money", 7);
        store.Save();
        const char byte = store.persistent() ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        // Keeps the child's store alive, and with it the hold on the file, until the signal comes.
        pause(); // until killed
        // Would leave at once, so the child could not run on into the rest of the test.
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(byte, 'y');
    {
        LogCapture log;
        KeyValueStore second(path);
        EXPECT_TRUE(second.inUse());
        EXPECT_FALSE(second.persistent());
        // The default of -1 cannot be confused with the holder's 7 and shows that the key is
        // absent here.
        EXPECT_EQ(second.GetInt("money", -1), -1) << "nothing is read from a save another process holds";
        second.SetInt("money", 99);
        second.Save();
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_TRUE(log.Contains("in use by another running copy of the game"));
        EXPECT_TRUE(log.Contains(path));
    }
    kill(holder, SIGKILL);
    // Returns only once the child has ended, so its hold on the file is gone before the next store
    // opens.
    waitpid(holder, nullptr, 0);
    LogCapture log;
    KeyValueStore after(path);
    EXPECT_FALSE(after.inUse()) << "the kernel dropped the killed holder's lock";
    EXPECT_TRUE(after.persistent());
    // The holder's saved 7 survived the kill, and the 99 set by the second store never reached the
    // file.
    EXPECT_EQ(after.GetInt("money", -1), 7);
    EXPECT_TRUE(log.warnings().empty());
}
