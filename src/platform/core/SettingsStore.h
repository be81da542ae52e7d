#pragma once
// Persistent key-value settings: one int, float or string per key, kept in a SQLite file and mirrored in memory.
// Every Set is committed to disk before it returns; the mirror only ever holds committed values, so reads never
// touch SQLite. Format and failure behaviour: docs/settings-store.md.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lip {

class SettingsStore {
public:
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
        bool operator==(const Entry&) const = default;
    };

    // How long a write waits for another connection's lock before it counts as failed.
    static constexpr std::chrono::milliseconds kBusyTimeout{1000};

    // Creates missing folders. Never returns null: a file that cannot be used at all leaves an in-memory store
    // (logged as an error); a corrupt one is moved aside and replaced by a fresh file (logged as a warning).
    static std::unique_ptr<SettingsStore> OpenFile(const std::filesystem::path& dbFile);
    static std::unique_ptr<SettingsStore> InMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key that is absent or holds another kind reads as the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    // False when the value could not be committed; the earlier value then stays. A key may change kind.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);  // NaN is refused: SQLite cannot store it
    bool SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    // False only when the change could not be committed; removing an absent key succeeds.
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    // Every entry, sorted by key (byte order).
    std::vector<Entry> All() const;

    bool IsPersistent() const { return db_ != nullptr; }
    // The database file; empty for an in-memory store.
    std::filesystem::path Path() const { return path_; }
    // The file whose values an otherwise in-memory store started with, because it could be read but not written
    // (a read-only medium, no room for the -shm index); empty otherwise. Changes are kept for the session only.
    const std::filesystem::path& ReadOnlyFrom() const { return readOnlyFrom_; }

    // Test hook: makes later writes fail the way a read-only medium or a full disk does. No effect in memory.
    enum class WriteFault { None, ReadOnly, DiskFull };
    void InjectWriteFault(WriteFault fault);

private:
    enum class Opened { Ok, Corrupt, Failed };

    SettingsStore() = default;
    Opened TryOpen(const std::filesystem::path& file, std::string& problem);
    Opened TryOpenReadOnly(const std::filesystem::path& file, std::string& problem);
    Opened LoadRows(std::string& problem);
    void CloseDatabase(bool leaveFilesAsTheyAre = false);
    const Value* Find(const std::string& key) const;
    bool Put(const std::string& key, Value value);
    // Runs a bound statement as its own transaction; bindResult carries the first failed bind, if any.
    bool Commit(sqlite3_stmt* statement, int bindResult, std::string_view what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    long long defaultMaxPages_ = 0;
    std::filesystem::path path_;
    std::filesystem::path readOnlyFrom_;
    std::map<std::string, Value, std::less<>> cache_;
    // Failed saves in a row; only the first few are logged, so a full disk does not flood the log.
    static constexpr int kLoggedFailures = 3;
    int failedInARow_ = 0;
};

// Static entry point for game code. The engine points it at its store; with none set, reads give the defaults
// and writes are dropped with one warning.
class Prefs {
public:
    static void Use(SettingsStore* store);
    static SettingsStore* Current();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static bool DeleteKey(const std::string& key);
    static bool DeleteAll();
};

}  // namespace lip
