/*
 * Exercises SettingsStore and its static front Prefs through their public calls and checks the
 * outcome against the database file itself. One group runs the same expectations on an in-memory
 * and a file-backed store; later fixtures give a test a fresh folder with one database path,
 * damage or block that file, and open it again. RawDb looks at the file through a connection of
 * its own, MovedAside finds the copies that were set aside, and LogCapture shows what was logged.
 * The crash test spawns a writer process, kills it repeatedly on one database, and compares the
 * surviving store with the writer's log.
 */
#include "platform/core/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "platform/core/Log.h"

namespace lip {
namespace {

namespace fs = std::filesystem;
using Entry = SettingsStore::Entry;

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    // The process id keeps test processes running side by side apart, and the counter does so
    // within one process. Ids get reused, so a folder left by an earlier run under the same name
    // is cleared first.
    TempDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("lipstick-settings-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The error_code overload reports a failed removal instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// These tests provoke warnings on purpose; keep them off the console but still capturable.
class QuietLog {
public:
    // The initializer runs before the body, so was_ holds the setting from before the switch and
    // the destructor puts back exactly that.
    QuietLog() : was_(Log::EchoToStderr()) { Log::SetEchoToStderr(false); }
    ~QuietLog() { Log::SetEchoToStderr(was_); }

private:
    bool was_;
};

// A second, independent connection: shows what really reached the file.
class RawDb {
public:
    // SQLITE_OPEN_CREATE is left out on purpose of the flags: a missing file is not created here,
    // so the store must have made the file before a query can succeed.
    explicit RawDb(const fs::path& file) { sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
    ~RawDb() { sqlite3_close(db_); }
    // First column of the first row as text; "<none>" for no row, "<error ...>" when the query fails.
    std::string One(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::string out = "<none>";
        // rc runs through both calls: the step happens only after a successful prepare, so the
        // last branch reports a failure of either one.
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            // A SQL NULL comes back as a null pointer, which std::string must not be built from.
            // The text belongs to the statement, so it is copied before sqlite3_finalize frees it.
            out = t ? t : "<null>";
        } else if (rc != SQLITE_DONE) {
            out = std::string("<error ") + sqlite3_errmsg(db_) + ">";
        }
        sqlite3_finalize(s);
        return out;
    }
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened yields an empty
// string rather than an error.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are in the file when this returns.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The standard fixes the output of mt19937 for a given seed, so the same seed gives the same
// damage on every run.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// "settings.db.corrupt-YYYYMMDD-HHMMSS"
bool IsTimestampedAsideName(const std::string& name) {
    const std::string prefix = "settings.db.corrupt-";
    // The 15 characters after the prefix are eight digits, a dash and six digits.
    if (name.size() != prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0) return false;
    // Offset 8 after the prefix has to be the dash and the others digits; whether they form a real
    // date is not checked. The cast is needed because isdigit is undefined for negative char
    // values.
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (i == prefix.size() + 8 ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Lists the databases that were set aside, counting one per incident by leaving out their -wal and
// -shm companions. Directory order is unspecified, hence the sort.
std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// ---- behaviour shared by the in-memory and the file store ----

class SettingsStoreBehaviour : public ::testing::TestWithParam<bool> {
protected:
    // With the file parameter a second call opens the same path again, which is how a test gets at
    // what was saved.
    std::unique_ptr<SettingsStore> Open() {
        return GetParam() ? SettingsStore::OpenFile(dir / "settings.db") : SettingsStore::InMemory();
    }
    // Declaration order matters: Open() uses dir while store is being initialized, and destruction
    // in reverse closes the store before its folder is removed.
    TempDir dir;
    QuietLog quiet;
    std::unique_ptr<SettingsStore> store = Open();
};

// The parameter says whether the store is file-backed, so the tests run as Stores/.../Memory and
// Stores/.../File.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreBehaviour, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// Without a default argument the reads give 0, 0.0f and the empty string. Reading must not create
// the key, so All() is still empty at the end.
TEST_P(SettingsStoreBehaviour, AbsentKeysReadTheCallersDefault) {
    EXPECT_EQ(store->IsPersistent(), GetParam());
    EXPECT_EQ(store->GetInt("Level"), 0);
    EXPECT_EQ(store->GetInt("Level", 1), 1);
    EXPECT_EQ(store->GetFloat("GiftValue"), 0.0f);
    EXPECT_EQ(store->GetFloat("GiftValue", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("Sound"), "");
    EXPECT_EQ(store->GetString("Sound", "ON"), "ON");
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_TRUE(store->All().empty());
}

TEST_P(SettingsStoreBehaviour, EveryKindRoundTripsExactlyAndSurvivesReopening) {
    // Values at the edges of their type, where a detour through short decimal text or a C string
    // would lose something: 1/3 needs all its bits, and "a\0b" needs the explicit length 3 or it
    // would stop at "a". The key with the quote would break a statement that had the key pasted
    // into it.
    const std::vector<Entry> written = {
        {"int.max", std::numeric_limits<int>::max()},
        {"int.min", std::numeric_limits<int>::min()},
        {"float.tiny", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.inf", -std::numeric_limits<float>::infinity()},
        {"float.negzero", -0.0f},
        {"float.third", 1.0f / 3.0f},
        {"text.utf8", std::string("rouge \xc3\xa9t\xc3\xa9 \xe2\x9c\x93")},
        {"text.nul", std::string("a\0b", 3)},
        {"text.empty", std::string()},
        {"", std::string("empty key")},
        {"quote'; DROP TABLE settings; --", 7},
    };
    for (const Entry& e : written) {
        // Picks the setter by the exact type the entry holds, so an int never reaches SetFloat
        // through a conversion.
        bool ok = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) return store->SetInt(e.key, v);
                else if constexpr (std::is_same_v<T, float>) return store->SetFloat(e.key, v);
                else return store->SetString(e.key, v);
            },
            e.value);
        ASSERT_TRUE(ok) << e.key;
    }
    std::vector<Entry> expected = written;
    // All() has to return entries in the byte order of their keys, so the empty key comes first
    // and "float.inf" before "int.max".
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.key < b.key; });

    // The file store gets a second pass on the reopened file; a memory store has nothing to
    // reopen, so one pass is enough.
    for (int pass = 0; pass < (GetParam() ? 2 : 1); ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
        EXPECT_EQ(store->All(), expected);
        EXPECT_EQ(store->GetInt("int.min", 1), std::numeric_limits<int>::min());
        EXPECT_EQ(store->GetFloat("float.tiny", 1.0f), std::numeric_limits<float>::denorm_min());
        // -0.0f == 0.0f is true, so the comparison of entries above cannot notice a lost sign;
        // only signbit can.
        EXPECT_TRUE(std::signbit(store->GetFloat("float.negzero", 1.0f)));
        EXPECT_EQ(store->GetString("text.nul"), std::string("a\0b", 3));
        EXPECT_EQ(store->GetString(""), "empty key");
        // Closing comes first because the assignment alone would run Open() while the old store
        // still had the file open.
        store.reset();
        store = Open();
    }
}

TEST_P(SettingsStoreBehaviour, WrongKindReadsDefaultAndKeysAreCaseSensitive) {
    ASSERT_TRUE(store->SetInt("Coins", 5));
    ASSERT_TRUE(store->SetString("Sound", "OFF"));
    ASSERT_TRUE(store->SetFloat("GiftValue", 0.5f));

    // A stored kind is not converted on reading: the int 5 is neither 5.0f nor "5", and the float
    // 0.5 does not become the int 0.
    EXPECT_EQ(store->GetFloat("Coins", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("Coins", "none"), "none");
    EXPECT_EQ(store->GetInt("Sound", -1), -1);
    EXPECT_EQ(store->GetInt("GiftValue", -1), -1);

    EXPECT_EQ(store->GetString("sound"), "");
    EXPECT_FALSE(store->HasKey("coins"));
    // The two spellings are separate keys, so this write must leave "Coins" at 5.
    ASSERT_TRUE(store->SetInt("coins", 9));
    EXPECT_EQ(store->GetInt("Coins"), 5);
    EXPECT_EQ(store->GetInt("coins"), 9);

    // Writing another kind replaces the value and its kind.
    ASSERT_TRUE(store->SetString("Coins", "rich"));
    EXPECT_EQ(store->GetInt("Coins", -1), -1);
    EXPECT_EQ(store->GetString("Coins"), "rich");
}

TEST_P(SettingsStoreBehaviour, DeleteKeyAndDeleteAll) {
    ASSERT_TRUE(store->SetInt("a", 1));
    ASSERT_TRUE(store->SetInt("b", 2));
    ASSERT_TRUE(store->SetInt("c", 3));
    EXPECT_TRUE(store->DeleteKey("b"));
    // Deleting a key that does not exist counts as success, because the wanted state is already
    // reached.
    EXPECT_TRUE(store->DeleteKey("never-written"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("b", -1), -1);
    EXPECT_EQ(store->All(), (std::vector<Entry>{{"a", 1}, {"c", 3}}));
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_TRUE(store->All().empty());
    // After DeleteAll the store must still take writes, including to a key that was deleted
    // before.
    EXPECT_TRUE(store->SetInt("b", 4));
    EXPECT_EQ(store->GetInt("b"), 4);
}

TEST_P(SettingsStoreBehaviour, NanIsRefusedAndTheEarlierValueStays) {
    ASSERT_TRUE(store->SetFloat("GiftValue", 0.25f));
    LogCapture log;
    // The refusal has to show in the return value and in a warning that names the key, and it must
    // not disturb the 0.25 already stored.
    EXPECT_FALSE(store->SetFloat("GiftValue", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(store->GetFloat("GiftValue"), 0.25f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"GiftValue\""));
}

// ---- the file ----

class SettingsStoreFile : public ::testing::Test {
protected:
    // No store is opened here, since many tests prepare or spoil the file first. db is built from
    // dir and so has to be declared after it.
    TempDir dir;
    QuietLog quiet;
    fs::path db = dir / "settings.db";
};

TEST_F(SettingsStoreFile, EveryChangeIsInTheFileBeforeTheCallReturns) {
    auto store = SettingsStore::OpenFile(db);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Path(), db);
    // Opened after the store, which has created the file by then. A second connection sees only
    // committed data, so what it reads is proof that the change has left the store's own
    // transaction.
    RawDb raw(db);
    // Joins kind and value into one text such as "int:42", so a single comparison covers both
    // columns.
    const std::string coins = "SELECT kind || ':' || value FROM settings WHERE key = 'Coins'";

    ASSERT_TRUE(store->SetInt("Coins", 42));
    EXPECT_EQ(raw.One(coins), "int:42");
    ASSERT_TRUE(store->SetString("Coins", "many"));
    EXPECT_EQ(raw.One(coins), "string:many");
    ASSERT_TRUE(store->DeleteKey("Coins"));
    EXPECT_EQ(raw.One(coins), "<none>");

    ASSERT_TRUE(store->SetInt("Level", 3));
    store.reset();
    store = SettingsStore::OpenFile(db);
    EXPECT_EQ(store->All(), (std::vector<Entry>{{"Level", 3}}));
    ASSERT_TRUE(store->DeleteAll());
    // raw has stayed open across the reopening above, so it also shows that the store went on with
    // the same file instead of replacing it.
    EXPECT_EQ(raw.One("SELECT count(*) FROM settings"), "0");
}

TEST_F(SettingsStoreFile, CreatesMissingFolders) {
    // None of the three folders a, b and c exists yet, so OpenFile has to create the whole chain.
    fs::path nested = dir / "a/b/c/settings.db";
    auto store = SettingsStore::OpenFile(nested);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Path(), nested);
    ASSERT_TRUE(store->SetInt("Level", 2));
    EXPECT_EQ(RawDb(nested).One("SELECT value FROM settings WHERE key = 'Level'"), "2");
}

TEST_F(SettingsStoreFile, UnusablePathFallsBackToMemoryAndLeavesItAlone) {
    WriteBytes(dir / "plain-file", "not a folder");
    fs::create_directories(dir / "a-folder");
    // One path names a folder, the other runs through a plain file as if it were a folder. Neither
    // is a damaged database, so nothing may be moved aside: the store reports an error naming the
    // path, returns an empty Path() and works in memory.
    for (const fs::path& path : {dir / "a-folder", dir / "plain-file" / "settings.db"}) {
        SCOPED_TRACE(path.string());
        LogCapture log;
        auto store = SettingsStore::OpenFile(path);
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_TRUE(store->Path().empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, path.string()));
        EXPECT_TRUE(store->SetInt("Coins", 3));
        EXPECT_EQ(store->GetInt("Coins"), 3);
    }
    EXPECT_TRUE(fs::is_directory(dir / "a-folder"));
    EXPECT_EQ(ReadBytes(dir / "plain-file"), "not a folder");
    EXPECT_TRUE(MovedAside(dir.Path()).empty());
}

TEST_F(SettingsStoreFile, RowsThatDoNotFitTheirKindAreSkipped) {
    // The temporary store creates the table and is closed at the end of the statement, before the
    // raw connection adds its rows.
    SettingsStore::OpenFile(db)->SetInt("Coins", 3);
    {
        RawDb raw(db);
        // Each row contradicts its kind: 1099511627776 is 2^40 and too large for a 32-bit int, 5
        // is a number where text is declared, and 'abc' is text where a float is declared.
        ASSERT_EQ(raw.Exec("INSERT INTO settings VALUES ('Huge', 'int', 1099511627776),"
                           " ('Number', 'string', 5), ('Word', 'float', 'abc')"),
                  SQLITE_OK);
    }
    LogCapture log;
    auto store = SettingsStore::OpenFile(db);
    // A bad row costs only itself and a warning with its key; the good row stays readable and the
    // file is not treated as damaged.
    EXPECT_EQ(store->All(), (std::vector<Entry>{{"Coins", 3}}));
    for (const char* key : {"\"Huge\"", "\"Number\"", "\"Word\""}) EXPECT_TRUE(log.Contains(LogLevel::Warning, key));
    EXPECT_TRUE(MovedAside(dir.Path()).empty());
}

// ---- damaged files ----

// A real store file several pages long, closed cleanly so everything sits in the main file.
void WriteRealStore(const fs::path& file) {
    auto store = SettingsStore::OpenFile(file);
    // 300 values of 60 characters are 18000 bytes before keys and overhead, more than four pages
    // of 4096, so truncating the file or overwriting its third page hits real content.
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(60, char('a' + i % 26)));
}

void ReplaceWithForeignTable(const fs::path& file, const char* createSql) {
    // Starting from no file makes the result a healthy SQLite database whose only flaw is the
    // shape of its settings table. Both schemas passed in have three columns, so the one insert
    // below fits either.
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, createSql, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO settings VALUES ('Coins', 5, 6)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// One way to spoil the file: apply gets the path of a store that has been written and closed, and
// changes it in place.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    // False only for the empty file, which SQLite regards as a new, empty database rather than a
    // broken one.
    bool movedAside;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of dumping the
// bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from SettingsStoreFile.
class SettingsStoreDamagedFile : public SettingsStoreFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(SettingsStoreDamagedFile, IsMovedAsideAndAFreshStoreWorks) {
    WriteRealStore(db);
    // Guards the damages that need several pages: with a smaller file the overwrite at byte 8192
    // might append instead of clobber.
    ASSERT_GT(fs::file_size(db), 4u * 4096u);
    GetParam().apply(db);
    // Taken after the damage and before the opening, because OpenFile moves the file away and puts
    // a new one at the same path.
    const std::string damaged = ReadBytes(db);
    const bool hadWal = fs::exists(db.string() + "-wal");
    const std::string wal = hadWal ? ReadBytes(db.string() + "-wal") : "";

    LogCapture log;
    auto store = SettingsStore::OpenFile(db);
    ASSERT_TRUE(store->IsPersistent());
    // Even one bad page gives up the whole content: nothing is salvaged into the new store, and
    // the old data live on only in the copy.
    EXPECT_TRUE(store->All().empty());

    auto aside = MovedAside(dir.Path());
    if (GetParam().movedAside) {
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(IsTimestampedAsideName(aside[0].filename().string())) << aside[0];
        EXPECT_EQ(ReadBytes(aside[0]), damaged);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, db.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, aside[0].string()));
        // SQLite looks for the -wal under the database's name plus "-wal", so it has to be moved
        // along under the matching new name to stay with its database.
        if (hadWal) {
            EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), wal);
        }
    } else {
        // The empty file is simply filled in, without a copy and without a warning.
        EXPECT_TRUE(aside.empty());
        EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0);
    }
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);

    ASSERT_TRUE(store->SetInt("Coins", 5));
    store.reset();
    store = SettingsStore::OpenFile(db);
    EXPECT_EQ(store->All(), (std::vector<Entry>{{"Coins", 5}}));
    // Opening the new store again must find it healthy; a further copy here would mean that the
    // replacement was itself taken for damaged.
    EXPECT_EQ(MovedAside(dir.Path()).size(), aside.size());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, SettingsStoreDamagedFile,
    ::testing::Values(
        Damage{"ZeroBytes", [](const fs::path& f) { fs::resize_file(f, 0); }, false},
        Damage{"Truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2 + 100); }, true},
        Damage{"NotADatabase", [](const fs::path& f) { WriteBytes(f, "Coins=100\nLevel=3\n"); }, true},
        Damage{"RandomBytesWithSidecars",
               [](const fs::path& f) {
                   // Different seeds keep the three files distinct, so a mix-up during the move
                   // would show. The test compares the moved -wal byte for byte, but not the -shm.
                   WriteBytes(f, RandomBytes(8192, 1));
                   WriteBytes(f.string() + "-wal", RandomBytes(4096, 2));
                   WriteBytes(f.string() + "-shm", RandomBytes(32768, 3));
               },
               true},
        Damage{"ClobberedHeader",
               [](const fs::path& f) {
                   std::string b = ReadBytes(f);
                   // The replacement is exactly as long as SQLite's 16-byte header string, so the
                   // file keeps its size and all later bytes stay as they were.
                   b.replace(0, 16, "lipstick-coins!!");
                   WriteBytes(f, b);
               },
               true},
        Damage{"ClobberedPage",
               [](const fs::path& f) {
                   std::string b = ReadBytes(f);
                   // Bytes 8192 to 12287 are the third 4096-byte page. The header at the start
                   // stays intact, so the file still looks like a database and the damage shows
                   // only when that page is examined.
                   b.replace(2 * 4096, 4096, RandomBytes(4096, 4));
                   WriteBytes(f, b);
               },
               true},
        Damage{"ForeignTable",
               [](const fs::path& f) { ReplaceWithForeignTable(f, "CREATE TABLE settings (name TEXT, kind, v)"); },
               true},
        Damage{"TableWithoutPrimaryKey",
               [](const fs::path& f) { ReplaceWithForeignTable(f, "CREATE TABLE settings (key TEXT, kind, value)"); },
               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreFile, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    // The rounds are likely to fall within the same second, when a name made from the time alone
    // would repeat; each copy still has to survive.
    for (int i = 0; i < 3; ++i) {
        WriteBytes(db, "damaged #" + std::to_string(i));
        // The store is closed again at once. It leaves a fresh database at db, which the next
        // round overwrites with new damage.
        SettingsStore::OpenFile(db);
    }
    auto aside = MovedAside(dir.Path());
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    for (auto& p : aside) contents.push_back(ReadBytes(p));
    // Sorted by content, because the order of the file names need not follow the order of the
    // damage.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"damaged #0", "damaged #1", "damaged #2"}));
}

// ---- failed writes ----

struct WriteFailure {
    const char* name;
    std::function<void(SettingsStore&, RawDb&)> begin;
    std::function<void(SettingsStore&, RawDb&)> end;
    bool smallWritesFailToo;  // a full disk still lets a rewrite in place through
};

void PrintTo(const WriteFailure& f, std::ostream* os) { *os << f.name; }

class SettingsStoreFailedWrite : public SettingsStoreFile, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(SettingsStoreFailedWrite, KeepsTheEarlierValueInMemoryAndOnDisk) {
    auto store = SettingsStore::OpenFile(db);
    ASSERT_TRUE(store->SetInt("Coins", 10));
    ASSERT_TRUE(store->SetString("Name", "a"));
    RawDb raw(db);
    // 256 KiB cannot fit into the few pages the database has so far, so saving it must make the
    // file grow, which a full disk refuses.
    const std::string big(256 * 1024, 'z');

    GetParam().begin(*store, raw);
    // Capturing starts after begin, so the warnings checked below come from the failed writes
    // alone.
    LogCapture log;
    EXPECT_FALSE(store->SetString("Name", big));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Name\""));
    if (GetParam().smallWritesFailToo) {
        EXPECT_FALSE(store->SetInt("Coins", 20));
        EXPECT_FALSE(store->DeleteKey("Coins"));
        EXPECT_FALSE(store->DeleteAll());
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Coins\""));
    }
    // Checks both sides: the store's own view first, then the committed rows in the file. In the
    // locked case raw is the connection holding the lock, so it can still read.
    EXPECT_EQ(store->All(), (std::vector<Entry>{{"Coins", 10}, {"Name", std::string("a")}}));
    EXPECT_EQ(raw.One("SELECT group_concat(key || '=' || value) FROM settings"), "Coins=10,Name=a");

    // Once the cause is gone, writing works again: no half-done transaction was left behind.
    GetParam().end(*store, raw);
    // Repeats the very save that failed before.
    EXPECT_TRUE(store->SetString("Name", big));
    store.reset();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 256 KiB.
    EXPECT_TRUE(SettingsStore::OpenFile(db)->GetString("Name") == big);
}

using Fault = SettingsStore::WriteFault;
// Returns a function with the signature of begin and end, so the same helper sets a fault and,
// with Fault::None, clears it. f is captured by value because the parameter is gone once Inject
// returns.
auto Inject(Fault f) {
    return [f](SettingsStore& s, RawDb&) { s.InjectWriteFault(f); };
}

// Two causes are injected, while the lock is real: BEGIN IMMEDIATE takes SQLite's write lock
// without changing a row and keeps it until the ROLLBACK.
INSTANTIATE_TEST_SUITE_P(
    Failures, SettingsStoreFailedWrite,
    ::testing::Values(
        WriteFailure{"ReadOnly", Inject(Fault::ReadOnly), Inject(Fault::None), true},
        WriteFailure{"DiskFull", Inject(Fault::DiskFull), Inject(Fault::None), false},
        // Waits out the busy timeout once, so only the one write is tried.
        WriteFailure{"LockedByAnotherWriter",
                     [](SettingsStore&, RawDb& r) { ASSERT_EQ(r.Exec("BEGIN IMMEDIATE"), SQLITE_OK); },
                     [](SettingsStore&, RawDb& r) { ASSERT_EQ(r.Exec("ROLLBACK"), SQLITE_OK); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- hostile media ----

// Caps the size any file of this process may grow to, as a nearly full (or, at 0, a full) disk does for the
// store's files. Writes past the cap fail instead of raising SIGXFSZ.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Must come before the limit is lowered, since the default action of SIGXFSZ ends the
        // process at the first write past the cap.
        signal(SIGXFSZ, SIG_IGN);
        rlimit capped = old_;
        // Only the soft limit changes. An unprivileged process may raise that again up to the hard
        // limit, but could not undo a lowered hard limit.
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() { Lift(); }
    // Raises the limit before the signal gets its default action back, so no write can meet the
    // cap while the signal is deadly. The destructor may call this a second time without harm.
    void Lift() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit old_{};
};

// What the player sees when the store's medium misbehaves. Each row prepares a store holding level 7 and 120
// coins, then plays a session on it.
TEST_F(SettingsStoreFile, HostileMediaKeepProgressVisibleAndTheLogQuiet) {
    struct Medium {
        const char* name;
        std::function<void()> check;
    };
    // The rows share one path, so the folder is rebuilt before each of them. The store closes when
    // the lambda ends, so a row starts from a finished file.
    auto prepare = [&] {
        std::error_code ec;
        fs::remove_all(dir.Path(), ec);
        fs::create_directories(dir.Path());
        auto store = SettingsStore::OpenFile(db);
        store->SetInt("Level", 7);
        store->SetInt("Coins", 120);
    };
    const Medium media[] = {
        {"read-only medium, or no room for the -shm index",
         [&] {
             // The index cannot be created (its name leads nowhere), as on a read-only medium or a full disk.
             fs::create_symlink(dir / "gone" / "settings.db-shm", db.string() + "-shm");
             const std::string before = ReadBytes(db);
             LogCapture log;
             auto store = SettingsStore::OpenFile(db);
             // The values still come from the file although the store does not count as
             // persistent; ReadOnlyFrom tells this state apart from a plain memory store.
             EXPECT_EQ(store->GetInt("Level"), 7);
             EXPECT_EQ(store->GetInt("Coins"), 120);
             EXPECT_FALSE(store->IsPersistent());
             EXPECT_EQ(store->ReadOnlyFrom(), db);
             EXPECT_EQ(log.Count(LogLevel::Warning, "changes will not be saved"), 1);
             EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
             // The session goes on in memory; the file is left as it was.
             EXPECT_TRUE(store->SetInt("Level", 8));
             EXPECT_EQ(store->GetInt("Level"), 8);
             store.reset();
             EXPECT_EQ(ReadBytes(db), before);
             EXPECT_TRUE(MovedAside(dir.Path()).empty());
             // Removes the dangling link itself, not a target. With the obstacle gone the file
             // gives 7 again, because the 8 was kept in memory only.
             fs::remove(db.string() + "-shm");
             EXPECT_EQ(SettingsStore::OpenFile(db)->GetInt("Level"), 7);
         }},
        {"full disk",
         [&] {
             // Opened before the cap applies, so that the opening succeeds and only the saves
             // fail.
             auto store = SettingsStore::OpenFile(db);
             LogCapture log;
             {
                 FileSizeCap full(0);
                 for (int i = 0; i < 200; ++i) EXPECT_FALSE(store->SetInt("Coins", 121 + i));
             }
             EXPECT_EQ(store->GetInt("Coins"), 120);
             // Of the 200 failures exactly three warnings name the key and one announces the
             // silence, so a full disk cannot flood the log.
             EXPECT_EQ(log.Count(LogLevel::Warning, "\"Coins\""), 3);
             EXPECT_EQ(log.Count(LogLevel::Warning, "further failed saves are not logged"), 1);
             // Room again: the next save works and says so.
             EXPECT_TRUE(store->SetInt("Coins", 500));
             // The 200 includes the failures that were not logged one by one.
             EXPECT_TRUE(log.Contains(LogLevel::Info, "works again after 200 failed saves"));
             store.reset();
             EXPECT_EQ(SettingsStore::OpenFile(db)->GetInt("Coins"), 500);
         }},
        {"nearly full disk over a long session",
         [&] {
             auto store = SettingsStore::OpenFile(db);
             LogCapture log;
             {
                 // Room for the main file and a -wal of a dozen commits; a long session writes far more.
                 FileSizeCap nearlyFull(64 * 1024);
                 // A commit in WAL mode appends at least one page, so 2000 saves would write some
                 // 8 MB of 4096-byte pages against a cap of 64 KiB. They can all succeed only if
                 // the -wal is emptied and reused along the way.
                 for (int i = 1; i <= 2000; ++i) {
                     ASSERT_TRUE(store->SetInt("Coins", 120 + i)) << "save " << i;
                     if (i % 100 == 0) {
                         ASSERT_TRUE(store->SetInt("Level", 7 + i / 100));
                     }
                 }
             }
             EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0);
             store.reset();
             auto reopened = SettingsStore::OpenFile(db);
             // The last round has i = 2000, which gives 120 + 2000 = 2120 coins and level 7 + 2000
             // / 100 = 27.
             EXPECT_EQ(reopened->GetInt("Coins"), 2120);
             EXPECT_EQ(reopened->GetInt("Level"), 27);
         }},
        {"another program's database",
         [&] {
             fs::remove(db);
             sqlite3* other = nullptr;
             // The result is a sound SQLite file with a table but no settings table: not broken,
             // just not the store's to write into.
             ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE scores (name TEXT, points INT); INSERT INTO scores VALUES ('a', 1)",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
             const std::string before = ReadBytes(db);
             LogCapture log;
             auto store = SettingsStore::OpenFile(db);
             ASSERT_TRUE(store->IsPersistent());
             EXPECT_TRUE(store->All().empty());
             auto aside = MovedAside(dir.Path());
             ASSERT_EQ(aside.size(), 1u);
             EXPECT_EQ(ReadBytes(aside[0]), before);
             EXPECT_TRUE(log.Contains(LogLevel::Warning, "another program's database"));
             EXPECT_TRUE(log.Contains(LogLevel::Warning, "scores"));
             EXPECT_TRUE(log.Contains(LogLevel::Warning, aside[0].string()));
             RawDb moved(aside[0]);
             // WAL mode is recorded in the database header, so "delete", SQLite's default, shows
             // that the file was examined without switching its journal mode. The next check shows
             // that no settings table was added either.
             EXPECT_EQ(moved.One("PRAGMA journal_mode"), "delete");
             EXPECT_EQ(moved.One("SELECT count(*) FROM sqlite_schema WHERE name = 'settings'"), "0");
             EXPECT_TRUE(store->SetInt("Level", 2));
         }},
    };
    // SCOPED_TRACE adds the row's name to a failure, which the shared line numbers of the loop
    // would not reveal.
    for (const auto& medium : media) {
        SCOPED_TRACE(medium.name);
        prepare();
        medium.check();
    }
}

// ---- the facade ----

TEST(Prefs, WithoutAStoreReadsGiveDefaultsAndWritesWarnOnce) {
    QuietLog quiet;
    // The current store is shared by the whole process, so one that an earlier test may have set
    // is cleared first.
    Prefs::Use(nullptr);
    LogCapture log;
    EXPECT_EQ(Prefs::GetInt("Level", 1), 1);
    EXPECT_EQ(Prefs::GetFloat("GiftValue", 0.5f), 0.5f);
    EXPECT_EQ(Prefs::GetString("Sound", "ON"), "ON");
    EXPECT_FALSE(Prefs::HasKey("Level"));
    EXPECT_FALSE(Prefs::SetInt("Level", 2));
    EXPECT_FALSE(Prefs::SetString("Sound", "OFF"));
    EXPECT_FALSE(Prefs::DeleteAll());
    // Three writes are refused but only one warning appears, and it names the key of the first.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Prefs"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Level\""));
}

TEST(Prefs, ForwardsToTheCurrentStoreUntilItIsDestroyed) {
    QuietLog quiet;
    auto store = SettingsStore::InMemory();
    // Prefs gets a plain pointer; ownership stays with the unique_ptr here.
    Prefs::Use(store.get());
    EXPECT_EQ(Prefs::Current(), store.get());
    EXPECT_TRUE(Prefs::SetInt("Coins", 7));
    EXPECT_TRUE(Prefs::SetFloat("GiftValue", 0.75f));
    EXPECT_TRUE(Prefs::SetString("Music", "OFF"));
    EXPECT_EQ(store->GetInt("Coins"), 7);
    EXPECT_EQ(Prefs::GetFloat("GiftValue"), 0.75f);
    EXPECT_EQ(Prefs::GetString("Music"), "OFF");
    EXPECT_TRUE(Prefs::DeleteKey("Coins"));
    EXPECT_FALSE(Prefs::HasKey("Coins"));
    // No Use(nullptr) follows: destroying the store must itself clear Prefs' pointer, or the next
    // read would go through a dangling one. After that "Music" reads the caller's "ON" instead of
    // the stored "OFF".
    store.reset();
    EXPECT_EQ(Prefs::Current(), nullptr);
    EXPECT_EQ(Prefs::GetString("Music", "ON"), "ON");
}

// ---- kill -9 ----

pid_t SpawnWriter(const fs::path& db, const fs::path& log) {
    // argv needs writable char pointers, so the strings are copied into locals that live until the
    // spawn call returns.
    std::string tool = LIPSTICK_TOOL_SETTINGS_WRITER, dbArg = db.string(), logArg = log.string();
    char* argv[] = {tool.data(), dbArg.data(), logArg.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number, 0 meaning success. A failure becomes -1, which the
    // caller's ASSERT_GT rejects before the pid can reach kill, where -1 would address every
    // process it may signal.
    return posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// A kill can land in the middle of the writer's log line (a write that crosses a page boundary is not atomic);
// cut that torn tail so the next writer starts on a fresh line.
void DropTornTail(const fs::path& log) {
    std::string text = ReadBytes(log);
    size_t keep = text.rfind('\n');
    // Keeps everything up to and including the last newline: "a int 1\nb in" has it at index 7, so
    // 8 bytes stay. Without a newline nothing is kept.
    keep = keep == std::string::npos ? 0 : keep + 1;
    if (keep != text.size()) fs::resize_file(log, keep);
}

// The log does not exist until the first writer creates it; counting that as 0 lets the caller
// simply watch for a change in size.
uintmax_t SizeOr0(const fs::path& file) {
    std::error_code ec;
    auto n = fs::file_size(file, ec);
    return ec ? 0 : n;
}

TEST(SettingsStoreCrash, KilledWriterLosesNoReportedWrite) {
    TempDir dir;
    const fs::path db = dir / "settings.db", log = dir / "writes.log";
    // The fixed seed repeats the delays from run to run, though the point a kill hits still
    // depends on the machine's timing.
    const unsigned seed = 20261222;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMs(2, 60);
    // With tests/game's kill test of the game itself, this makes over 200 kills in each build.
    const int rounds = 100;

    // Database and log are carried over from round to round, so each writer has to open what the
    // killed one before it left behind.
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const uintmax_t before = SizeOr0(log);
        pid_t pid = SpawnWriter(db, log);
        ASSERT_GT(pid, 0);
        // Every other round the clock starts once the store is open, so slow starts still reach the writes;
        // the others may hit the open itself.
        if (round % 2 == 1) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (SizeOr0(log) == before && std::chrono::steady_clock::now() < deadline) {
                int status = 0;
                // With WNOHANG, 0 means the child is still running; another result means that it
                // ended or the call failed, and waiting further would be pointless.
                ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "writer ended early, status " << status;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Reaps the killed child, so the old writer is gone before the next one starts on the same
        // files.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The writer is expected to run until it is killed; an exit of its own means it hit an
        // error or finished too soon.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (fs::exists(log)) DropTornTail(log);
    }

    // The last write of each key that the writer reported.
    std::map<std::string, std::pair<std::string, std::string>> reported;
    int opens = 0, writes = 0, lastReported = 0;
    std::string text = ReadBytes(log);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::istringstream line(text.substr(start, end - start));
        std::string key, kind, value;
        line >> key >> kind >> value;
        // An "open" line marks a writer that got its store open; it is not a write.
        if (key == "open") {
            ++opens;
            continue;
        }
        ++writes;
        if (key == "last") lastReported = std::max(lastReported, std::stoi(value));
        else reported[key] = {kind, value};
    }
    // The 50 odd rounds wait for the log to grow before the kill, so at least that many openings
    // should be on record.
    EXPECT_GE(opens, rounds / 2);
    ASSERT_GT(writes, 0);
    RecordProperty("reported_writes", writes);

    // Asked before OpenFile runs, because that would move a damaged file aside and a fresh one
    // would pass the check.
    EXPECT_EQ(RawDb(db).One("PRAGMA integrity_check"), "ok");
    QuietLog quiet;
    LogCapture capture;
    auto store = SettingsStore::OpenFile(db);
    ASSERT_TRUE(store->IsPersistent());
    // The message is evaluated only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front().text;
    EXPECT_TRUE(MovedAside(dir.Path()).empty());
    // A kill can fall between a finished write and its log line, so the store may be ahead of the
    // log but not behind it.
    EXPECT_GE(store->GetInt("last"), lastReported);
    for (const auto& [key, kv] : reported) {
        const auto& [kind, value] = kv;
        if (kind == "int") EXPECT_EQ(store->GetInt(key, -1), std::stoi(value)) << key;
        else if (kind == "float") EXPECT_EQ(store->GetFloat(key, -1.0f), std::stof(value)) << key;
        else EXPECT_EQ(store->GetString(key, "<absent>"), value) << key;
    }
}

}  // namespace
}  // namespace lip
