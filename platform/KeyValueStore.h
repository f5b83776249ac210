#pragma once
// The saved values of the game: 32-bit integers by string key, kept in one SQLite file. All
// reads come from an in-memory copy loaded when the store opens; SetInt and DeleteKey change the
// copy, and Save writes every key changed since the last good save in one transaction. Nothing is
// written unless Save is called, and the destructor does not save.
//
// A save file that misbehaves never stops the game. A file that cannot be opened or created
// leaves the store working in memory only; a corrupt file is moved aside to
// "<path>.corrupt-<UTC time>" and a fresh one takes its place; a file that can be read but not
// written (a read-only file or folder, a full disk, a file-size limit) is read, so its progress
// shows, and the store goes on in memory; a Save that fails keeps the values in memory and writes
// them at the next Save that works. Each of these says so once on the log.
//
// One process per save: a store holds an advisory lock (flock on "<path>.lock", or on the save
// itself where the lock file cannot be made) for its whole life; stores of one process share it.
// A store on a save that another process holds reads nothing, writes nothing and works in memory
// (inUse()). The kernel drops the lock of a process that dies, so a killed game never blocks the
// next.

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class KeyValueStore {
public:
    // ":memory:" keeps nothing on disk. Any other path is a file, created with its parent
    // folders when missing.
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int GetInt(std::string_view key, int defaultValue) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void Save();
    // Makes room now for `keys` (the keys a caller will set), so setting and saving them later
    // allocates nothing: entries for keys not held yet, and for marking each as changed.
    void ReserveKeys(std::initializer_list<std::string_view> keys);

    const std::string& path() const { return path_; }
    // Every value held now, by key (what a replay needs to start a run from the same save).
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    // False when the values live in memory only: ":memory:", or a file that could not be used.
    bool persistent() const { return database_ != nullptr; }
    // True when another process holds the save, so this store left it alone.
    bool inUse() const { return inUse_; }
    // Saves written to the file so far: a front end that keeps the file somewhere else too (the
    // browser's storage) copies it whenever this moves.
    int writes() const { return writes_; }

    // $XDG_DATA_HOME/dronerun/save.db when XDG_DATA_HOME is an absolute path, else
    // $HOME/.local/share/dronerun/save.db.
    static std::string DefaultPath();

private:
    class Database;

    void Open();
    // Takes the save's lock; false (said on the log) when another process holds it.
    bool Lock();
    void Unlock();
    void ReportBadRows(const std::vector<std::string>& badRows) const;
    // Marks `key` for the next Save, in a kept entry when there is one.
    void MarkChanged(std::string_view key);
    // Empties the changed marks into the kept entries.
    void ForgetChanges();

    std::string path_;
    std::unique_ptr<Database> database_;
    std::map<std::string, int, std::less<>> values_;
    // Keys set or deleted since the last good save; a key missing from values_ is a deletion.
    std::set<std::string, std::less<>> changed_;
    // Entries kept for reuse: of keys not yet held (each named for its key), and of changed
    // marks (a Save hands them back).
    std::vector<std::map<std::string, int, std::less<>>::node_type> spareValues_;
    std::vector<std::set<std::string, std::less<>>::node_type> spareChanged_;
    // The last Save failure reported, so a failure that repeats at every Save is told once.
    std::string lastSaveFailure_;
    // The held lock this store shares (see Lock), or "" when it holds none.
    std::string lockKey_;
    bool inUse_ = false;
    int writes_ = 0;
};
