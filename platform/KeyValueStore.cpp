#include "platform/KeyValueStore.h"

#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view MEMORY_PATH = ":memory:";
// Long enough to ride out another copy of the game finishing its own save, short enough that a
// stuck lock costs the player no visible stall.
constexpr int BUSY_TIMEOUT_MS = 100;
// The files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* SIDE_FILES[] = {"-wal", "-shm", "-journal"};

enum class Fault { None, ReadOnly, CannotOpen, Corrupt };

struct Outcome {
    Fault fault = Fault::None;
    std::string reason;

    bool ok() const { return fault == Fault::None; }
};

std::string Quote(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// "20261223T042552Z": sorts by time and has no characters a file system might refuse.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool AnyExists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) {
        return true;
    }
    for (const char* suffix : SIDE_FILES) {
        if (fs::exists(fs::symlink_status(base + suffix, ec))) {
            return true;
        }
    }
    return false;
}

// Renames the database and its side files to "<path>.corrupt-<stamp>", so the broken file can
// still be examined (SQLite finds "<name>-wal" beside "<name>"). A side file left behind would be
// replayed into the fresh database, so one that cannot be moved is removed.
bool MoveAside(const std::string& path, std::string& movedTo, std::string& error) {
    std::string target = path + ".corrupt-" + UtcStamp();
    for (int copy = 2; AnyExists(target); ++copy) {
        target = path + ".corrupt-" + UtcStamp() + "-" + std::to_string(copy);
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : SIDE_FILES) {
        std::string side = path + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) {
            continue;
        }
        fs::rename(side, target + suffix, ec);
        if (ec && !fs::remove(side, ec)) {
            error = "could not move or remove " + Quote(side) + ": " + ec.message();
            return false;
        }
    }
    movedTo = target;
    return true;
}

std::string DescribeKey(sqlite3_stmt* statement) {
    switch (sqlite3_column_type(statement, 0)) {
    case SQLITE_TEXT:
        return Quote(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    case SQLITE_NULL:
        return "a null key";
    default:
        return "a key that is not text";
    }
}

} // namespace

// One open save file with the statements that write it. Every value reaches SQLite through a
// bound parameter; no SQL text is ever built from a key.
class KeyValueStore::Database {
public:
    ~Database() {
        for (sqlite3_stmt* statement : {begin_, commit_, rollback_, upsert_, erase_}) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(handle_);
    }

    // Opens (or creates) the file, checks it and loads its rows. Rows that are not a text key
    // with a 32-bit value are left out and listed in `badRows`.
    Outcome Open(const std::string& path, std::map<std::string, int, std::less<>>& values,
                 std::vector<std::string>& badRows) {
        // SQLite would read a name starting with "file:" as a URI when built to allow that.
        std::string name = path.starts_with("file:") ? "./" + path : path;
        if (sqlite3_open_v2(name.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            return Failed();
        }
        sqlite3_busy_timeout(handle_, BUSY_TIMEOUT_MS);
        // Closing the last connection would fold the log into a file that is about to be found
        // corrupt, and delete the log; hold that back until the file has passed the checks.
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The checks only read, so a file found wrong is moved aside exactly as it was. The first
        // of them reads the header, which is where a file of garbage shows.
        if (Outcome outcome = CheckIntegrity(); !outcome.ok()) {
            return outcome;
        }
        bool empty = false;
        if (Outcome outcome = CheckTable(empty); !outcome.ok()) {
            return outcome;
        }
        if (sqlite3_db_readonly(handle_, "main") == 1) {
            // Still worth reading: the player sees their progress even if it cannot grow.
            if (Outcome outcome = empty ? Outcome{} : Load(values, badRows); !outcome.ok()) {
                return outcome;
            }
            return {Fault::ReadOnly, "the file is read-only"};
        }
        sqlite3_db_config(handle_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        if (Outcome outcome = Execute("PRAGMA journal_mode=WAL"); !outcome.ok()) {
            return outcome;
        }
        if (empty) {
            if (Outcome outcome = Execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
                !outcome.ok()) {
                return outcome;
            }
        }
        if (Outcome outcome = Load(values, badRows); !outcome.ok()) {
            return outcome;
        }
        if (!Prepare("BEGIN IMMEDIATE", begin_) || !Prepare("COMMIT", commit_) ||
            !Prepare("ROLLBACK", rollback_) ||
            !Prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     upsert_) ||
            !Prepare("DELETE FROM kv WHERE key = ?1", erase_)) {
            return Failed();
        }
        return {};
    }

    // Opens the file for reading only and loads its rows, for a save that can be read but not
    // written (a read-only folder, a full disk, a file-size limit). When even a plain read-only
    // open needs a side file it cannot make, the file is read as immutable: no locks, no log.
    Outcome OpenToRead(const std::string& path, std::map<std::string, int, std::less<>>& values,
                       std::vector<std::string>& badRows) {
        Outcome outcome =
            ReadAll(path.starts_with("file:") ? "./" + path : path, SQLITE_OPEN_READONLY, values, badRows);
        if (outcome.fault == Fault::CannotOpen) {
            values.clear();
            badRows.clear();
            outcome = ReadAll(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, values, badRows);
        }
        return outcome;
    }

    // Writes the changed keys in one transaction; returns why it failed, or "" when it worked.
    // On failure nothing of it is in the file.
    std::string Write(const std::map<std::string, int, std::less<>>& values,
                      const std::set<std::string, std::less<>>& changed) {
        if (!Run(begin_)) {
            return Failure();
        }
        for (const std::string& key : changed) {
            auto found = values.find(key);
            sqlite3_stmt* statement = found != values.end() ? upsert_ : erase_;
            sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (found != values.end()) {
                sqlite3_bind_int(statement, 2, found->second);
            }
            if (!Run(statement)) {
                return Abandon();
            }
        }
        if (!Run(commit_)) {
            return Abandon();
        }
        return "";
    }

private:
    Outcome ReadAll(const std::string& name, int flags, std::map<std::string, int, std::less<>>& values,
                    std::vector<std::string>& badRows) {
        sqlite3_close(handle_);
        handle_ = nullptr;
        if (sqlite3_open_v2(name.c_str(), &handle_, flags, nullptr) != SQLITE_OK) {
            return Failed();
        }
        sqlite3_busy_timeout(handle_, BUSY_TIMEOUT_MS);
        bool empty = false;
        if (Outcome outcome = CheckIntegrity(); !outcome.ok()) {
            return outcome;
        }
        if (Outcome outcome = CheckTable(empty); !outcome.ok()) {
            return outcome;
        }
        return empty ? Outcome{} : Load(values, badRows);
    }

    // "file:<path>?immutable=1", the path made absolute and its URI characters escaped.
    static std::string ImmutableUri(const std::string& path) {
        std::error_code ec;
        std::string absolute = fs::absolute(path, ec).string();
        std::string uri = "file:";
        for (unsigned char c : ec ? path : absolute) {
            if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
                const char* digits = "0123456789ABCDEF";
                uri += '%';
                uri += digits[c >> 4];
                uri += digits[c & 15];
            } else {
                uri += static_cast<char>(c);
            }
        }
        return uri + "?immutable=1";
    }

    Outcome Failed() const {
        int code = handle_ != nullptr ? sqlite3_errcode(handle_) & 0xff : SQLITE_NOMEM;
        Fault fault = (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) ? Fault::Corrupt : Fault::CannotOpen;
        return {fault, Failure()};
    }

    std::string Failure() const {
        if (handle_ == nullptr) {
            return "out of memory";
        }
        std::string reason = sqlite3_errmsg(handle_);
        if (int error = sqlite3_system_errno(handle_); error != 0) {
            reason += " (" + std::string(std::strerror(error)) + ")";
        }
        return reason;
    }

    // Takes the failure message before rolling back, which would replace it.
    std::string Abandon() {
        std::string reason = Failure();
        if (sqlite3_get_autocommit(handle_) == 0) {
            Run(rollback_);
        }
        return reason;
    }

    bool Prepare(const char* sql, sqlite3_stmt*& statement) {
        return sqlite3_prepare_v3(handle_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) ==
               SQLITE_OK;
    }

    // Steps a statement to its end and makes it ready for the next use.
    bool Run(sqlite3_stmt* statement) {
        int result = sqlite3_step(statement);
        while (result == SQLITE_ROW) {
            result = sqlite3_step(statement);
        }
        // A reset after a failed step keeps the connection's error message for Failure().
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result == SQLITE_DONE;
    }

    Outcome Execute(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (!Prepare(sql, statement)) {
            return Failed();
        }
        int result = sqlite3_step(statement);
        while (result == SQLITE_ROW) {
            result = sqlite3_step(statement);
        }
        Outcome outcome = result == SQLITE_DONE ? Outcome{} : Failed();
        sqlite3_finalize(statement);
        return outcome;
    }

    Outcome CheckIntegrity() {
        sqlite3_stmt* statement = nullptr;
        if (!Prepare("PRAGMA integrity_check", statement)) {
            return Failed();
        }
        Outcome outcome;
        int result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            const char* first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            if (first == nullptr || std::strcmp(first, "ok") != 0) {
                outcome = {Fault::Corrupt, "integrity check failed: " + std::string(first ? first : "?")};
            }
        } else {
            outcome = Failed();
        }
        sqlite3_finalize(statement);
        return outcome;
    }

    // A file with no tables is new (`empty`, to be given the kv table); a file with a kv table
    // must have exactly its two columns; anything else is not a save file of ours.
    Outcome CheckTable(bool& empty) {
        std::vector<std::string> tables;
        sqlite3_stmt* statement = nullptr;
        if (!Prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                     statement)) {
            return Failed();
        }
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE) {
            return Failed();
        }
        empty = tables.empty();
        if (empty) {
            return {};
        }
        if (std::find(tables.begin(), tables.end(), "kv") == tables.end()) {
            std::string list;
            for (const std::string& table : tables) {
                list += (list.empty() ? "" : ", ") + table;
            }
            return {Fault::Corrupt, "it has no kv table (its tables: " + list + ")"};
        }
        return CheckColumns();
    }

    Outcome CheckColumns() {
        struct Column {
            std::string name;
            std::string type;
            bool notNull;
            int primaryKey;
            bool operator==(const Column&) const = default;
        };
        const std::vector<Column> expected = {{"key", "TEXT", false, 1}, {"value", "INTEGER", true, 0}};
        std::vector<Column> columns;
        std::string found;
        sqlite3_stmt* statement = nullptr;
        if (!Prepare("PRAGMA table_info(kv)", statement)) {
            return Failed();
        }
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            auto text = [&](int column) {
                const unsigned char* value = sqlite3_column_text(statement, column);
                return std::string(value ? reinterpret_cast<const char*>(value) : "");
            };
            Column column{text(1), text(2), sqlite3_column_int(statement, 3) != 0,
                          sqlite3_column_int(statement, 5)};
            for (char& c : column.type) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            found += (found.empty() ? "" : ", ") + column.name + " " + column.type;
            columns.push_back(std::move(column));
        }
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE) {
            return Failed();
        }
        // A NOT NULL on the key changes nothing we rely on; everything else must match.
        if (columns.size() == expected.size()) {
            columns[0].notNull = false;
        }
        if (columns != expected) {
            return {Fault::Corrupt, "the kv table has columns (" + found +
                                        "), not (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"};
        }
        return {};
    }

    Outcome Load(std::map<std::string, int, std::less<>>& values, std::vector<std::string>& badRows) {
        sqlite3_stmt* statement = nullptr;
        if (!Prepare("SELECT key, value FROM kv", statement)) {
            return Failed();
        }
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            std::string key = DescribeKey(statement);
            if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) {
                badRows.push_back(key);
                continue;
            }
            if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER) {
                badRows.push_back(key + " (not an integer)");
                continue;
            }
            int64_t value = sqlite3_column_int64(statement, 1);
            if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
                badRows.push_back(key + " (" + std::to_string(value) + " is outside the 32-bit range)");
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values[std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, 0)))] =
                static_cast<int>(value);
        }
        Outcome outcome = result == SQLITE_DONE ? Outcome{} : Failed();
        sqlite3_finalize(statement);
        return outcome;
    }

    sqlite3* handle_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
};

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    if (path_ != MEMORY_PATH) {
        Open();
    }
}

KeyValueStore::~KeyValueStore() {
    // The database closes before the lock goes, so no other copy writes while this one still may.
    database_.reset();
    Unlock();
}

void KeyValueStore::Open() {
    const std::string memoryOnly = "; progress is kept in memory only";
    if (path_.empty()) {
        Log::Warning("no save file named" + memoryOnly);
        return;
    }
    std::error_code ec;
    fs::path folder = fs::path(path_).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            Log::Warning("cannot create the folder of save file " + Quote(path_) + ": " + ec.message() +
                         memoryOnly);
            return;
        }
    }

    if (!Lock()) {
        return;
    }

    std::vector<std::string> badRows;
    auto database = std::make_unique<Database>();
    Outcome outcome = database->Open(path_, values_, badRows);
    if (outcome.fault == Fault::CannotOpen) {
        // A file that can be read but not written (no room for its side files, a read-only
        // folder, a file-size limit) still shows the player's progress.
        values_.clear();
        badRows.clear();
        auto reader = std::make_unique<Database>();
        if (Outcome read = reader->OpenToRead(path_, values_, badRows); read.ok()) {
            ReportBadRows(badRows);
            Log::Warning("cannot write save file " + Quote(path_) + ": " + outcome.reason +
                         "; its progress is shown, but new progress is kept in memory only");
            return;
        }
        values_.clear();
    }
    if (outcome.fault == Fault::ReadOnly || outcome.fault == Fault::CannotOpen) {
        // A read-only file still shows the player's progress; any other failure leaves nothing
        // worth trusting.
        if (outcome.fault == Fault::ReadOnly) {
            ReportBadRows(badRows);
        }
        Log::Warning("cannot open save file " + Quote(path_) + ": " + outcome.reason + memoryOnly);
        return;
    }
    if (outcome.fault == Fault::Corrupt) {
        database.reset();
        values_.clear();
        badRows.clear();
        std::string movedTo;
        std::string error;
        std::string what = "save file " + Quote(path_) + " is corrupt (" + outcome.reason + ")";
        if (!MoveAside(path_, movedTo, error)) {
            Log::Warning(what + " and could not be moved aside: " + error + memoryOnly);
            return;
        }
        database = std::make_unique<Database>();
        Outcome fresh = database->Open(path_, values_, badRows);
        if (!fresh.ok()) {
            values_.clear();
            Log::Warning(what + "; moved it to " + Quote(movedTo) +
                         " but could not start a fresh one: " + fresh.reason + memoryOnly);
            return;
        }
        Log::Warning(what + "; moved it to " + Quote(movedTo) + " and started a fresh one");
    }
    database_ = std::move(database);
    ReportBadRows(badRows);
}

void KeyValueStore::ReportBadRows(const std::vector<std::string>& badRows) const {
    if (badRows.empty()) {
        return;
    }
    std::string list;
    for (const std::string& row : badRows) {
        list += (list.empty() ? "" : ", ") + row;
    }
    Log::Warning("save file " + Quote(path_) + ": skipped " + std::to_string(badRows.size()) +
                 " bad row(s): " + list);
}

namespace {

// The saves this process holds, by the lock's file, with the number of stores sharing each: the
// lock keeps other processes out, while stores of one process (a test's reader, a tool) share it.
struct HeldLock {
    int fd = -1;
    int stores = 0;
};
std::mutex heldLocksMutex;
std::map<std::string, HeldLock> heldLocks;

std::string LockKey(const std::string& name) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(name, ec);
    return ec ? name : canonical.string();
}

} // namespace

bool KeyValueStore::Lock() {
    // The lock file never moves (a corrupt save does), so every copy of the game agrees on it.
    // Where it cannot be made (a read-only folder) the save itself carries the lock; where
    // neither can be opened there is nothing this process could write anyway.
    std::lock_guard<std::mutex> guard(heldLocksMutex);
    for (const bool lockFile : {true, false}) {
        const std::string name = lockFile ? path_ + ".lock" : path_;
        const std::string key = LockKey(name);
        if (auto held = heldLocks.find(key); held != heldLocks.end()) {
            ++held->second.stores;
            lockKey_ = key;
            return true;
        }
        int fd =
            ::open(name.c_str(), (lockFile ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            continue;
        }
        // flock, not fcntl: closing some other descriptor of the file (SQLite opens its own)
        // never drops it, and the kernel drops it when the process dies, however it dies.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            heldLocks[key] = HeldLock{fd, 1};
            lockKey_ = key;
            return true;
        }
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            inUse_ = true;
            Log::Warning("save file " + Quote(path_) +
                         " is in use by another running copy of the game; this one leaves it alone and keeps "
                         "its progress in memory only");
            return false;
        }
    }
    return true;
}

void KeyValueStore::Unlock() {
    if (lockKey_.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(heldLocksMutex);
    auto held = heldLocks.find(lockKey_);
    if (held != heldLocks.end() && --held->second.stores == 0) {
        ::close(held->second.fd);
        heldLocks.erase(held);
    }
    lockKey_.clear();
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    auto found = values_.find(key);
    return found != values_.end() ? found->second : defaultValue;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    auto found = values_.find(key);
    if (found != values_.end()) {
        if (found->second == value) {
            return;
        }
        found->second = value;
    } else {
        auto spare = std::find_if(spareValues_.begin(), spareValues_.end(),
                                  [key](const auto& node) { return node.key() == key; });
        if (spare != spareValues_.end()) {
            spare->mapped() = value;
            values_.insert(std::move(*spare));
            spareValues_.erase(spare);
        } else {
            values_.emplace(std::string(key), value);
        }
    }
    MarkChanged(key);
}

void KeyValueStore::MarkChanged(std::string_view key) {
    if (changed_.find(key) != changed_.end()) {
        return;
    }
    if (spareChanged_.empty()) {
        changed_.emplace(key);
        return;
    }
    auto node = std::move(spareChanged_.back());
    spareChanged_.pop_back();
    node.value().assign(key);
    changed_.insert(std::move(node));
}

void KeyValueStore::ForgetChanges() {
    while (!changed_.empty()) {
        spareChanged_.push_back(changed_.extract(changed_.begin()));
    }
}

void KeyValueStore::ReserveKeys(std::initializer_list<std::string_view> keys) {
    spareChanged_.reserve(changed_.size() + std::max(spareChanged_.size(), keys.size()));
    for (std::string_view key : keys) {
        if (values_.find(key) == values_.end() &&
            std::none_of(spareValues_.begin(), spareValues_.end(),
                         [key](const auto& node) { return node.key() == key; })) {
            std::map<std::string, int, std::less<>> made;
            made.emplace(std::string(key), 0);
            spareValues_.push_back(made.extract(made.begin()));
        }
    }
    // A mark for each key, all of them changed at once; named for the keys, so renaming one for
    // its next key stays within its room.
    for (auto key = keys.begin(); spareChanged_.size() < keys.size(); ++key) {
        std::set<std::string, std::less<>> mark;
        mark.emplace(*key);
        spareChanged_.push_back(mark.extract(mark.begin()));
    }
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    // Marked even when absent from the copy: a row skipped as bad at load is still in the file.
    if (auto found = values_.find(key); found != values_.end()) {
        values_.erase(found);
    }
    MarkChanged(key);
}

void KeyValueStore::Save() {
    if (database_ == nullptr) {
        ForgetChanges();
        return;
    }
    if (changed_.empty()) {
        return;
    }
    std::string failure = database_->Write(values_, changed_);
    if (failure.empty()) {
        ForgetChanges();
        lastSaveFailure_.clear();
        ++writes_;
        return;
    }
    if (failure != lastSaveFailure_) {
        Log::Warning("cannot save to " + Quote(path_) + ": " + failure +
                     "; the values are kept and written at the next save");
        lastSaveFailure_ = failure;
    }
}

std::string KeyValueStore::DefaultPath() {
    const fs::path inside = fs::path("dronerun") / "save.db";
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && fs::path(data).is_absolute()) {
        return (fs::path(data) / inside).string();
    }
    fs::path home;
    if (const char* value = std::getenv("HOME"); value != nullptr && fs::path(value).is_absolute()) {
        home = value;
    } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
        home = user->pw_dir;
    }
    // With no home at all the save sits in the working folder rather than nowhere.
    return (home / ".local" / "share" / inside).string();
}
