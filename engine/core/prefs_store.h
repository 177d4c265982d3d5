#pragma once
// The game's saved progress: signed 32-bit integers under text keys, kept in
// memory and written to one small JSON file ({"Total_Coin": 50, ...}).
//
// Reads and writes touch memory only; flush() persists the whole store:
//   1. write it to "<file>.tmp" in the same directory, fsync it,
//   2. rename the temporary over the file (the only way the file changes),
//   3. fsync the directory so the rename itself is durable.
// A crash at any moment therefore leaves either the old or the new file.
//
// A bad file never stops the game, and what it held is never thrown away:
//  - not a JSON object: start from defaults; the bytes are copied to
//    "<file>.corrupt" and the next flush writes a sound file;
//  - some values not integers in the 32-bit range: those keys are dropped,
//    the good ones kept, the file copied to "<file>.corrupt" likewise;
//  - cannot be read at all (too large, I/O error): it is moved to
//    "<file>.corrupt" and the store starts from defaults.
// Each case logs one error line naming the file and the fault. A missing
// file is simply a fresh store. A "<file>.tmp" left by a crash is removed.
//
// Frame-loop thread only; no locking.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore {
public:
    using Entries = std::map<std::string, int, std::less<>>;

    // A store that never touches disk.
    PrefsStore() = default;
    static PrefsStore inMemory() { return PrefsStore(); }

    // Loads `file` if it exists; a missing file is a fresh store.
    explicit PrefsStore(std::filesystem::path file);

    // Persists pending writes, and uninstalls itself from Prefs if installed.
    ~PrefsStore();

    // Pinned in place: Prefs may hold its address, and two live copies of one
    // file would overwrite each other's writes.
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    // Keys must be valid UTF-8 (the file is JSON); any other key is refused
    // with an error line rather than being stored under a mangled name.
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;

    // Every key and value, sorted by key.
    const Entries& entries() const { return entries_; }

    // Writes the whole store to disk. True when it is on disk now (always
    // true for an in-memory store). On failure the values stay in memory, the
    // store stays dirty, and one error is logged until a flush succeeds again.
    bool flush();
    // flush() only when something changed since the last good flush; for the
    // end of every frame. True when nothing is left unsaved.
    bool flushIfDirty();

    bool dirty() const { return dirty_; }
    bool isFileBacked() const { return !file_.empty(); }
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    bool writeFile(std::string& failure) const;

    std::filesystem::path file_;  // empty for an in-memory store
    Entries entries_;
    bool dirty_ = false;
    bool failing_ = false;  // the last flush failed and was already reported
};

}  // namespace engine
