/*
 * Stores typed settings in a SQLite table and answers reads from a cache filled when the file is
 * opened. Opening tries read-write access, moves a corrupt or foreign file aside for a fresh one,
 * falls back to loading the values read-only, and as a last resort works in memory. With a
 * database open, a write is committed first and reaches the cache only on success, so reads don't
 * show a value the disk refused. The connection, its prepared statements and the cache are torn
 * down together. The Prefs functions forward to one current store, which they don't own.
 */
#include "platform/core/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <cctype>
#include <tuple>
#include <utility>

#include "platform/core/Log.h"

namespace lip {

namespace fs = std::filesystem;

namespace {

// The transaction makes the table and its version number appear together or not at all. The column
// names and their order must match the check in TryOpen, or the store would reject its own file at
// the next start. The value column has no type, so SQLite keeps integers, floats and text as they
// were bound.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE settings ("
    " key   TEXT NOT NULL PRIMARY KEY,"
    " kind  TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB, 267, masks to 11,
// which is SQLITE_CORRUPT.
bool IsCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

// The message belongs to the connection's latest call, so take it before making another call on
// db.
std::string ErrorText(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " [code " + std::to_string(rc) + "]";
}

// Runs a statement that yields at most the one row we care about; `first` gets its first column as text.
int QueryFirst(sqlite3* db, const char* sql, std::string* first, std::string& problem) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement stmt(raw);
    if (rc == SQLITE_OK) rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        if (first) {
            // A NULL column becomes an empty string, which TryOpen relies on when it lists foreign
            // tables.
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            *first = text ? text : "";
        }
        return SQLITE_OK;
    }
    // No row at all is still a success, and first keeps what it held.
    if (rc == SQLITE_DONE) return SQLITE_OK;
    problem = ErrorText(db, rc);
    return rc;
}

int Exec(sqlite3* db, const char* sql, std::string& problem) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The text is saved before the ROLLBACK, which would replace it. Autocommit is off only
        // while a transaction is open, as when a script fails between its BEGIN and COMMIT.
        problem = ErrorText(db, rc);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

// Local time to the second. Two moves within one second get the same stamp, which is why MoveAside
// can add a number.
std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Appends without a separator: prefs.db becomes prefs.db-wal, the way SQLite names its side files.
fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

// Moves the database and its -wal/-shm files to one unused timestamped name. A stale -wal left beside a fresh
// file would be replayed into it, so failing to move it is a failure of the whole move.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& problem) {
    const std::string base = file.string() + ".corrupt-" + TimeStamp();
    std::error_code ec;
    // The first candidate has no number, the next ends in -2, and the search gives up once -1000
    // is taken too. Names in use are skipped because a rename would replace the file there.
    for (int n = 1;; ++n) {
        aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (!fs::exists(aside, ec) && !fs::exists(WithSuffix(aside, "-wal"), ec)) break;
        if (n == 1000) {
            problem = "no free name for the moved-aside copy";
            return false;
        }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = WithSuffix(file, suffix);
        // The side files exist only in some states, so an absent one is no error.
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, WithSuffix(aside, suffix), ec);
        if (ec) {
            problem = "cannot move " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool SameValue(const SettingsStore::Value& a, const SettingsStore::Value& b) {
    // Different kinds count as different values, so saving int 1 over float 1 is written and
    // changes the stored kind.
    if (a.index() != b.index()) return false;
    // Bitwise, so that writing -0 over 0 is not skipped.
    if (auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

// The cases are positions in the variant, so reordering the alternatives of Value would store
// wrong kinds. The names must be those the table's CHECK allows and LoadRows compares with.
const char* KindName(const SettingsStore::Value& v) {
    switch (v.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "string";
    }
}

// Not owned. Whoever calls Prefs::Use keeps the store alive, and a store that is destroyed while
// current removes itself.
SettingsStore* g_current = nullptr;
bool g_warnedNoStore = false;

// Returns false so that a Prefs setter can pass it on as its own failure. One warning is logged
// per Prefs::Use call, however many writes are dropped.
bool DropWithoutStore(const std::string& what) {
    if (!g_warnedNoStore) {
        g_warnedNoStore = true;
        Log::Warning("Prefs: no settings store is set; " + what + " and any later change is dropped");
    }
    return false;
}

}  // namespace

// ---- opening ----

std::unique_ptr<SettingsStore> SettingsStore::InMemory() { return std::unique_ptr<SettingsStore>(new SettingsStore()); }

// Returns a store in every case, so callers need no null check. How well it worked shows only in
// the log and in the store's state.
std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const fs::path& dbFile) {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    const std::string name = dbFile.string();
    std::string problem;
    Opened result = Opened::Failed;
    // Receives filesystem errors in place of exceptions. The comma expression below runs
    // create_directories first and then tests ec.
    std::error_code ec;
    if (dbFile.empty() || dbFile.filename().empty()) {
        problem = "not a file name";
    } else if (dbFile.has_parent_path() && (fs::create_directories(dbFile.parent_path(), ec), ec)) {
        problem = "cannot create its folder: " + ec.message();
    } else {
        result = store->TryOpen(dbFile, problem);
        // Only Corrupt moves the file. Failed, as for a database that stays locked, leaves it in
        // place because its contents may be fine.
        if (result == Opened::Corrupt) {
            fs::path aside;
            std::string moveProblem;
            if (MoveAside(dbFile, aside, moveProblem)) {
                Log::Warning("SettingsStore: " + name + " is not a usable settings store (" + problem + "); moved it to " +
                             aside.string() + " and started a fresh store");
                // The old name is free now, so this creates a new database. A second Corrupt is
                // not moved again and ends in the memory-only case.
                result = store->TryOpen(dbFile, problem);
            } else {
                // The result is still Corrupt here, which skips the read-only attempt and leads to
                // the memory-only store.
                problem += "; " + moveProblem;
            }
        }
    }
    if (result == Opened::Failed && fs::is_regular_file(dbFile, ec)) {
        // A read-only medium, or no room for the -shm index: the progress in the file should still show.
        std::string readProblem;
        if (store->TryOpenReadOnly(dbFile, readProblem) == Opened::Ok) {
            Log::Warning("SettingsStore: " + name + " cannot be written (" + problem +
                         "); its settings were read, but changes will not be saved");
            return store;
        }
        problem += "; reading it alone failed too: " + readProblem;
    }
    // A failed attempt leaves the connection closed, so the store returned here works like one
    // from InMemory.
    if (result != Opened::Ok)
        Log::Error("SettingsStore: cannot use " + name + " (" + problem +
                   "); settings are kept in memory only and will be lost on exit");
    return store;
}

namespace {
// A file: URI for the path, with the characters URIs reserve escaped.
std::string FileUri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    // The unsigned type keeps bytes above 127 valid for isalnum and for the shifts. A ? in the
    // path, 0x3F, becomes %3F and so can't start the query part early.
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            uri += '%';
            uri += kDigits[c >> 4];
            uri += kDigits[c & 0x0F];
        }
    }
    return uri + "?" + query;
}
}  // namespace

SettingsStore::Opened SettingsStore::TryOpenReadOnly(const fs::path& file, std::string& problem) {
    CloseDatabase();
    // Immutable: no locks and no -shm, which is what cannot be had here. The values are read into memory and the
    // file is closed again, so the session runs as an in-memory store seeded with them.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(FileUri(file, "immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        problem = ErrorText(db, rc);
        // SQLite can hand back a connection even when opening fails, and it still has to be
        // closed. Closing a null one does nothing.
        sqlite3_close(db);
        return Opened::Failed;
    }
    // LoadRows works on the members, so both must be set before it is called.
    db_ = db;
    path_ = file;
    sqlite3_extended_result_codes(db, 1);
    std::string verdict;
    Opened loaded = Opened::Failed;
    if ((rc = QueryFirst(db, "PRAGMA quick_check", &verdict, problem)) == SQLITE_OK) {
        if (verdict == "ok") loaded = LoadRows(problem);
        else problem = "integrity check: " + verdict;
    }
    if (loaded != Opened::Ok) {
        CloseDatabase(true);
        return Opened::Failed;
    }
    // CloseDatabase clears the cache, so the loaded values are moved out before it and put back
    // after. With db_ null, later writes change memory only.
    auto values = std::move(cache_);
    CloseDatabase(true);
    cache_ = std::move(values);
    // Remembers the source file, since the close has cleared path_.
    readOnlyFrom_ = file;
    return Opened::Ok;
}

SettingsStore::Opened SettingsStore::TryOpen(const fs::path& file, std::string& problem) {
    CloseDatabase();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem = ErrorText(db, rc);
        sqlite3_close(db);
        // The distinction matters to OpenFile: Corrupt lets it move the file away, Failed does
        // not.
        return IsCorruption(rc) ? Opened::Corrupt : Opened::Failed;
    }
    db_ = db;
    path_ = file;
    sqlite3_extended_result_codes(db, 1);
    // A lock held by another connection is waited for up to this long before SQLite reports busy.
    sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));

    // Closes without a checkpoint, so a rejected file's -wal is still there for MoveAside to take
    // along.
    auto fail = [&](int code) {
        CloseDatabase(/*leaveFilesAsTheyAre=*/true);
        return IsCorruption(code) ? Opened::Corrupt : Opened::Failed;
    };

    // Check before writing anything, so that a rejected file is moved aside exactly as it was found.
    std::string verdict;
    // SQLite opens files lazily, so something that is no database at all passes the open and is
    // first noticed here, as SQLITE_NOTADB.
    if ((rc = QueryFirst(db, "PRAGMA quick_check", &verdict, problem)) != SQLITE_OK) return fail(rc);
    if (verdict != "ok") {
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        problem = "integrity check: " + verdict;
        return fail(SQLITE_CORRUPT);
    }

    // The table must be exactly ours; anything else was not written by this store.
    std::vector<std::pair<std::string, int>> columns;
    {
        sqlite3_stmt* raw = nullptr;
        // A missing table yields no rows, so empty columns means a new file or another program's
        // database. The pk value is 1 for key because it is the first primary key column.
        rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings')", -1, &raw, nullptr);
        Statement stmt(raw);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
                auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
                columns.emplace_back(name ? name : "", sqlite3_column_int(raw, 1));
            }
        }
        if (rc != SQLITE_DONE) {
            problem = ErrorText(db, rc);
            return fail(rc);
        }
    }
    if (!columns.empty() && columns != decltype(columns){{"key", 1}, {"kind", 0}, {"value", 0}}) {
        problem = "its settings table has the wrong columns";
        return fail(SQLITE_CORRUPT);
    }
    if (columns.empty()) {
        // Another program's database: adopting it would add our table to it and switch its journal mode.
        std::string others;
        // The filter leaves out SQLite's own tables and indexes. If nothing remains, group_concat
        // gives NULL and others ends up empty.
        if ((rc = QueryFirst(db, "SELECT group_concat(name, ', ') FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'",
                             &others, problem)) != SQLITE_OK)
            return fail(rc);
        if (!others.empty()) {
            problem = "it is another program's database, with no settings table but " + others;
            return fail(SQLITE_CORRUPT);
        }
    }

    std::string mode;
    if ((rc = QueryFirst(db, "PRAGMA journal_mode = WAL", &mode, problem)) != SQLITE_OK) return fail(rc);
    // In WAL mode, FULL syncs the log at each commit, while NORMAL could lose the latest commits
    // in a power cut.
    if ((rc = Exec(db, "PRAGMA synchronous = FULL", problem)) != SQLITE_OK) return fail(rc);
    if (columns.empty()) {
        if ((rc = Exec(db, kCreateSchema, problem)) != SQLITE_OK) {
            // A plain SQL error here means some other object already holds the name.
            return fail((rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc);
        }
    }

    Opened loaded = LoadRows(problem);
    if (loaded != Opened::Ok) {
        // The files are left alone here too, because a Corrupt result makes OpenFile move them.
        CloseDatabase(true);
        return loaded;
    }
    if (mode != "wal")
        Log::Warning("SettingsStore: " + file.string() + " keeps journal mode " + mode +
                     " (WAL not available); writes are still committed one by one");
    // Opening read-write falls back to read-only access on a write-protected file without an
    // error, so it has to be asked for.
    if (sqlite3_db_readonly(db, "main") == 1)
        Log::Warning("SettingsStore: " + file.string() + " is read-only; changes will not be saved");
    return Opened::Ok;
}

// Prepares the three write statements, then fills the cache. The read-only path comes through here
// as well: preparing an INSERT writes nothing, but it fails if there is no settings table, and the
// load fails with it.
SettingsStore::Opened SettingsStore::LoadRows(std::string& problem) {
    auto prepare = [&](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    };
    int rc = prepare("INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)", &upsert_);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM settings WHERE key = ?1", &delete_);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM settings", &deleteAll_);
    std::string maxPages;
    if (rc == SQLITE_OK && (rc = QueryFirst(db_, "PRAGMA max_page_count", &maxPages, problem)) == SQLITE_OK)
        defaultMaxPages_ = std::strtoll(maxPages.c_str(), nullptr, 10);

    sqlite3_stmt* raw = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &raw, nullptr);
    Statement select(raw);
    // Each row sets rc back to SQLITE_OK so that the condition steps again. The loop ends on
    // SQLITE_DONE, the one successful outcome, or on an error.
    while (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        // The explicit length keeps a key with zero bytes inside whole. The text is fetched first
        // so that the byte count refers to its UTF-8 form.
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        const std::string kind = kindText ? kindText : "";
        const int type = sqlite3_column_type(raw, 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            sqlite3_int64 whole = sqlite3_column_int64(raw, 2);
            // A number such as 3000000000 doesn't fit an int and falls through to the warning
            // instead of wrapping. The key is moved only on paths that continue, so the warning
            // can still print it.
            if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()) {
                cache_.insert_or_assign(std::move(key), static_cast<int>(whole));
                continue;
            }
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            // An integer stored under kind float is accepted, so 2 loads as 2.0f.
            cache_.insert_or_assign(std::move(key), static_cast<float>(sqlite3_column_double(raw, 2)));
            continue;
        } else if (kind == "string" && type == SQLITE_TEXT) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
            cache_.insert_or_assign(std::move(key),
                                    std::string(text, static_cast<size_t>(sqlite3_column_bytes(raw, 2))));
            continue;
        }
        Log::Warning("SettingsStore: ignoring \"" + key + "\" in " + path_.string() + ": kind '" + kind +
                     "' does not fit its stored value");
    }
    if (rc == SQLITE_DONE) return Opened::Ok;
    problem = ErrorText(db_, rc);
    return IsCorruption(rc) ? Opened::Corrupt : Opened::Failed;
}

// Also runs on a store without a connection, where it only clears the path and the cache.
void SettingsStore::CloseDatabase(bool leaveFilesAsTheyAre) {
    // Closing the last connection normally checkpoints and removes the -wal file, which would destroy what a
    // rejected file's -wal held.
    if (db_ && leaveFilesAsTheyAre) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Statements go first, because sqlite3_close refuses a connection that still has any.
    for (sqlite3_stmt** s : {&upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
    cache_.clear();
}

SettingsStore::~SettingsStore() {
    // Without this, Prefs would go on forwarding calls to a destroyed store.
    if (g_current == this) Prefs::Use(nullptr);
    CloseDatabase();
}

// ---- reading ----

const SettingsStore::Value* SettingsStore::Find(const std::string& key) const {
    // The pointer leads into the cache, so use it before the next write or delete.
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
    const Value* v = Find(key);
    // A key saved as another kind counts as missing: an int 5 read through GetFloat gives the
    // default, not 5.0. The other getters do the same.
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
    const Value* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const Value* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : defaultValue;
}

// Ignores the kind, so a typed getter may still return its default for a key reported here.
bool SettingsStore::HasKey(const std::string& key) const { return Find(key) != nullptr; }

std::vector<SettingsStore::Entry> SettingsStore::All() const {
    std::vector<Entry> entries;
    entries.reserve(cache_.size());
    for (const auto& [key, value] : cache_) entries.push_back({key, value});
    return entries;
}

// ---- writing ----

bool SettingsStore::Commit(sqlite3_stmt* statement, int bindResult, std::string_view what) {
    auto run = [&] {
        // An earlier bind error takes the place of the step, so it goes through the same reporting
        // as a failed write.
        int rc = bindResult == SQLITE_OK ? sqlite3_step(statement) : bindResult;
        // Copied before the reset and the ROLLBACK, either of which can change the connection's
        // error text.
        std::string message = rc == SQLITE_DONE ? "" : ErrorText(db_, rc);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE && !sqlite3_get_autocommit(db_)) {
            // An autocommit statement normally rolls itself back; make sure nothing is left open for the next write.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return std::pair{rc, message};
    };
    auto [rc, message] = run();
    const int primary = rc & 0xff;
    // The mask catches extended codes: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR. Other
    // errors are not retried, and these only once. Bindings survive a reset, so the second run
    // writes the same values.
    if (rc != SQLITE_DONE && bindResult == SQLITE_OK && (primary == SQLITE_FULL || primary == SQLITE_IOERR)) {
        // The -wal grows with every commit until a checkpoint copies it back; on a nearly full disk it is what
        // runs out of room. Checkpointing lets the next commit start the -wal over in the space it already has.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        std::tie(rc, message) = run();
    }
    // Text is bound without copying, so the statement would otherwise keep pointers to strings the
    // caller may free.
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) {
        // Reports recovery only if warnings had been silenced. With a limit of 3, failures 1 to 3
        // are logged, the third announces the silence, and a success after the fourth logs this
        // line.
        if (failedInARow_ > kLoggedFailures)
            Log::Info("SettingsStore: saving to " + path_.string() + " works again after " +
                      std::to_string(failedInARow_) + " failed saves");
        failedInARow_ = 0;
        return true;
    }
    ++failedInARow_;
    if (failedInARow_ <= kLoggedFailures) {
        Log::Warning("SettingsStore: could not " + std::string(what) + " in " + path_.string() + " (" + message +
                     "); the earlier value stays" +
                     (failedInARow_ == kLoggedFailures ? "; further failed saves are not logged until one succeeds"
                                                        : ""));
    }
    return false;
}

bool SettingsStore::Put(const std::string& key, Value value) {
    // The cache holds only committed values, so an equal one is already on disk.
    if (const Value* old = Find(key); old && SameValue(*old, value)) return true;
    if (db_) {
        // SQLITE_STATIC makes no copy. That works because key and value outlive the Commit call,
        // which clears the bindings.
        int rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert_, 2, KindName(value), -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) {
            // Widening a float to double loses nothing, so LoadRows gets the same number back.
            if (auto* i = std::get_if<int>(&value)) rc = sqlite3_bind_int(upsert_, 3, *i);
            else if (auto* f = std::get_if<float>(&value)) rc = sqlite3_bind_double(upsert_, 3, *f);
            else {
                auto& s = std::get<std::string>(value);
                rc = sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        // Leaving before the cache changes keeps reads in step with the disk.
        if (!Commit(upsert_, rc, "save \"" + key + "\"")) return false;
    }
    cache_.insert_or_assign(key, std::move(value));
    return true;
}

bool SettingsStore::SetInt(const std::string& key, int value) { return Put(key, value); }

bool SettingsStore::SetFloat(const std::string& key, float value) {
    // SQLite turns NaN into NULL, which the NOT NULL column rejects. Testing here gives in-memory
    // stores the same rule; infinities pass.
    if (std::isnan(value)) {
        Log::Warning("SettingsStore: refusing to save NaN as \"" + key + "\"; the earlier value stays");
        return false;
    }
    return Put(key, value);
}

bool SettingsStore::SetString(const std::string& key, const std::string& value) { return Put(key, value); }

bool SettingsStore::DeleteKey(const std::string& key) {
    auto it = cache_.find(key);
    // A missing key counts as deleted and costs no disk write.
    if (it == cache_.end()) return true;
    if (db_) {
        int rc = sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (!Commit(delete_, rc, "delete \"" + key + "\"")) return false;
    }
    cache_.erase(it);
    return true;
}

bool SettingsStore::DeleteAll() {
    // Nothing is bound, hence the fixed SQLITE_OK. One statement removes all rows, so a failure
    // leaves both table and cache complete.
    if (db_ && !Commit(deleteAll_, SQLITE_OK, "delete all keys")) return false;
    cache_.clear();
    return true;
}

void SettingsStore::InjectWriteFault(WriteFault fault) {
    if (!db_) return;
    std::string problem, pages = std::to_string(defaultMaxPages_);
    if (fault == WriteFault::DiskFull) QueryFirst(db_, "PRAGMA page_count", &pages, problem);
    Exec(db_, fault == WriteFault::ReadOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0", problem);
    // Lowering the cap to the current size lets rewrites of existing pages through but fails any growth.
    QueryFirst(db_, ("PRAGMA max_page_count = " + pages).c_str(), nullptr, problem);
}

// ---- facade ----

void Prefs::Use(SettingsStore* store) {
    // Null is allowed: getters then return their defaults and setters fail. Resetting the flag
    // lets the next spell without a store warn again.
    g_current = store;
    g_warnedNoStore = false;
}

SettingsStore* Prefs::Current() { return g_current; }

int Prefs::GetInt(const std::string& key, int defaultValue) {
    return g_current ? g_current->GetInt(key, defaultValue) : defaultValue;
}
float Prefs::GetFloat(const std::string& key, float defaultValue) {
    return g_current ? g_current->GetFloat(key, defaultValue) : defaultValue;
}
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    return g_current ? g_current->GetString(key, defaultValue) : defaultValue;
}
bool Prefs::SetInt(const std::string& key, int value) {
    return g_current ? g_current->SetInt(key, value) : DropWithoutStore("saving \"" + key + "\"");
}
bool Prefs::SetFloat(const std::string& key, float value) {
    return g_current ? g_current->SetFloat(key, value) : DropWithoutStore("saving \"" + key + "\"");
}
bool Prefs::SetString(const std::string& key, const std::string& value) {
    return g_current ? g_current->SetString(key, value) : DropWithoutStore("saving \"" + key + "\"");
}
bool Prefs::HasKey(const std::string& key) { return g_current && g_current->HasKey(key); }
// Without a store this reports failure, whereas a store asked to delete a missing key reports
// success.
bool Prefs::DeleteKey(const std::string& key) {
    return g_current ? g_current->DeleteKey(key) : DropWithoutStore("deleting \"" + key + "\"");
}
bool Prefs::DeleteAll() { return g_current ? g_current->DeleteAll() : DropWithoutStore("deleting all keys"); }

}  // namespace lip
