#pragma once
// The key-value settings store: a flat map from text keys to booleans,
// numbers and texts that survives restarts. It is one JSON file in the
// user's data folder (one file per profile).
//
// Commits are all-or-nothing: flush() writes the whole map to a new file,
// syncs it, renames it over the old one and syncs the folder, so a crash or
// a kill at any moment leaves either the previous or the new state on disk,
// never a torn or empty file.
//
// A file that does not parse is moved aside ("settings.json.corrupt-<time>"),
// the store starts empty (every read answers its default) and says so in the
// log; the bad file is never overwritten. A file that exists but cannot be
// read at all is left alone and the store refuses to flush, so a passing I/O
// problem can never replace the player's progress with defaults.
//
// Each writer stages its commit in a temporary of its own
// ("settings.json.tmp-<pid>-<n>"), so two processes on one file can never
// write into each other's half-made file; temporaries left by a killed
// writer are removed when the store opens. (One game per profile is still
// the rule: see ProfileLock.)
//
// The disk's wait stays off the game's frame with flushInBackground(): the
// store hands a copy of the map to the process's one writer thread, which
// commits it the same all-or-nothing way, newest copy only (copies that
// pile up behind a slow disk are merged into the last). flush() waits for
// that writer before it commits, so a flush at exit or when the game goes
// to the background leaves everything on disk; opening a store on a file,
// in any store object of the process, waits for the writes queued for it.

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";

    enum class LoadState {
        Fresh,      // no file yet: every key reads as its default
        Loaded,     // the file was read
        Recovered,  // the file did not parse and was moved aside
        Unreadable, // the file exists but could not be read; flush refused
    };

    // An empty store that is not backed by a file until open() is called.
    SettingsStore() = default;
    // Opens (and loads) the store at `filePath`.
    explicit SettingsStore(const std::string& filePath);
    // Waits for this store's writes still queued for the writer thread.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The process-wide store, "settings.json" in DataDir::path(), opened on
    // first use.
    static SettingsStore& shared();
    // Re-opens the shared store at DataDir::path() (after the data folder
    // changed: tests, a second profile). Unflushed changes are dropped.
    static void reopenShared();

    // Loads the file at `filePath`, replacing whatever the store held.
    LoadState open(const std::string& filePath);
    const std::string& path() const { return path_; }
    LoadState loadState() const;
    // Where a corrupt file was moved (empty unless loadState() is Recovered).
    std::string movedAsidePath() const;

    // Typed reads. A missing key, or a value that does not fit the asked
    // type, answers `def`. Numbers convert between int, float and double
    // when they fit; booleans read from 0/1 numbers too.
    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    int64_t getInt64(const std::string& key, int64_t def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    double getDouble(const std::string& key, double def = 0.0) const;
    std::string getString(const std::string& key, const std::string& def = std::string()) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setInt64(const std::string& key, int64_t value);
    // Non-finite numbers cannot be written as JSON; they are refused.
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);

    bool has(const std::string& key) const;
    void erase(const std::string& key);
    size_t size() const;
    bool isDirty() const;

    // Commits the map to disk. Returns true when the file on disk now holds
    // exactly the map (also when nothing changed since the last flush).
    // Waits for the writer thread first, so it never races a queued write.
    bool flush();

    // Hands the map to the writer thread and returns at once. False when
    // saving is refused, the file could not be read at start, or the last
    // write failed (savingProblem() says why; the next flush tries again).
    // What a write that fails leaves on disk is the previous file, whole.
    // Without background writes (the default) it is flush() itself.
    bool flushInBackground();
    // The game turns background writes on for its store; tests and tools
    // that read the disk right after a flush leave them off.
    void setBackgroundWrites(bool on);
    bool backgroundWrites() const;
    // Waits until every write handed to the writer thread for this file is
    // done (it does not commit anything itself).
    void waitForWrites() const;

    // Why progress cannot be saved, in words for the player; empty while
    // saving works. Set by a file that cannot be read at start, by
    // refuseSaving(), and by a flush that failed (until one succeeds).
    std::string savingProblem() const;
    // From now on every flush is refused and answers false (another copy of
    // the game holds the profile, the data folder cannot be written).
    // Re-opening the store lifts it.
    void refuseSaving(const std::string& why);

private:
    // Whether a flush may write the file now (with the lock held); logs why
    // not when there is no file or it could not be read at start.
    bool mayWrite() const;
    friend class SettingsWriter;
    // Commits `text` to `path` (temporary, sync, rename, sync the folder).
    // Empty on success, else why it failed, in words for the player.
    static std::string writeFile(const std::string& path, const std::string& text);
    void markDirty() { ++version_; }
    // The writer thread's answer for the copy numbered `version`.
    void writeDone(uint64_t version, const std::string& failure);

    mutable std::mutex mutex_;
    std::string path_;
    Json::Value values_{Json::objectValue};
    LoadState state_ = LoadState::Fresh;
    std::string movedAside_;
    // Every change numbers a new version of the map; the disk holds
    // `written_`, and `queued_` is the newest handed to the writer.
    uint64_t version_ = 0, written_ = 0, queued_ = 0;
    bool background_ = false;
    std::string refused_; // why flushes are refused; empty when they are not
    std::string failed_;  // why the last flush failed; empty after a good one
};

} // namespace engine
