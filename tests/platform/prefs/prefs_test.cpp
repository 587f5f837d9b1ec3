/*
 * Exercises the Prefs store against real SQLite files in a fresh temporary directory per test.
 * Values change in memory first and reach disk through Commit or when the Prefs object is
 * destroyed, so many tests use a block's end or a temporary's lifetime as the save step. RawDb
 * reads or disturbs the same file from a second connection, LogRecorder captures what the store
 * logs, and the replaced allocation operators count heap use. Several table-driven tests empty the
 * directory before each case, and a recorder is created after the setup so that it sees just the
 * step under test.
 */
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "tests/support/store_fault.h"

// Counts heap allocations while enabled, to prove the per-frame paths do not allocate. The
// operators stay out of line so the compiler does not pair the inlined free() with new.
namespace {
// Process-wide, so allocations made by any thread while the flag is set are counted.
std::atomic<bool> gCountAllocations{false};
std::atomic<long> gAllocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (gCountAllocations) ++gAllocations;
  // malloc(0) may return null, but operator new must return a usable pointer even for size 0, so a
  // zero request becomes one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Goes through the scalar form, so an array allocation is counted exactly once.
[[gnu::noinline]] void* operator new[](std::size_t size) {
  return operator new(size);
}
// All forms of delete must be replaced along with new: the memory comes from malloc, so it has to
// go back through free.
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace engine {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty string rather than an error, because the iterators of an unopened
// stream compare equal at once. Where absence matters, check that the file exists as well.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream is flushed and closed on return, so the caller can open
// the file straight away.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same seed gives the same bytes on every run, so a failure can be reproduced. The count must
// be at least 1, since the first byte is overwritten.
std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
  bytes[0] = 'X';  // never the SQLite header by chance
  return bytes;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A second connection to the store file, as another process would see it.
class RawDb {
 public:
  // SQLite creates the database if the file is missing, which several tests use to build one from
  // scratch.
  explicit RawDb(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK) << file;
  }
  // Closing ends any open transaction. If this is the last connection to a WAL database, it also
  // checkpoints and deletes the WAL, so the moment of destruction matters to tests that look at
  // that file.
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same handle twice.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs every statement in the string, not just the first. SQLite allocates the error text, which
  // must be released with sqlite3_free; passing it null does nothing.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }

  // Prepares a new statement on each call and finalizes it, which ends the read transaction, so
  // the next call sees whatever has been committed since.
  Prefs::ValueMap Rows() {
    Prefs::ValueMap rows;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db_);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // The key is built from its byte length, not up to the first NUL, so a key with an embedded
      // NUL comes back whole.
      rows.emplace(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                               static_cast<size_t>(sqlite3_column_bytes(stmt, 0))),
                   sqlite3_column_int(stmt, 1));
    }
    sqlite3_finalize(stmt);
    return rows;
  }

  // The table name is joined into the SQL because a name cannot be a bound parameter. Returns -1
  // when no row comes back, which no real count can equal.
  int Count(const std::string& table) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT count(*) FROM " + table;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
    const int count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return count;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Gives each test its own directory, so no store, WAL or kept-aside file is shared between tests.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (fs::temp_directory_path() / "prefs_test_XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, hence the mutable string. If it fails, the
    // ASSERT keeps the test body from running.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken away write permission on the directory; without it the entries inside
    // could not be removed. The error codes keep cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path File() const { return dir_ / "prefs.db"; }
  std::unique_ptr<Prefs> Open() { return Prefs::Open(dir_); }

  // Matches names that begin with the prefix, so only the main database file counts:
  // "prefs.db-wal.corrupt-5" is not found here.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0)
        found.push_back(entry.path());
    return found;
  }

  // A real store big enough to span several pages, fully checkpointed into prefs.db.
  void WriteRealStore(int keys) {
    // There is no Commit: the pending keys are written when the object is destroyed at the end of
    // the function, which also closes the store.
    auto prefs = Open();
    for (int i = 0; i < keys; ++i) prefs->SetInt("key-" + std::to_string(i), i);
  }

  fs::path dir_;
};

TEST_F(PrefsTest, KeysAndValuesSurviveReopen) {
  // Covers the limits of int, the empty key, SQL quoting and wildcards, UTF-8 and an embedded NUL.
  // That last key needs its explicit length of 8 (3 letters, the NUL, 4 letters); as a plain
  // literal it would end at "nul".
  const Prefs::ValueMap cases = {
      {"coins", 1234},
      {"negative", -42},
      {"min", INT_MIN},
      {"max", INT_MAX},
      {"zero", 0},
      {"", 7},
      {"a'); DROP TABLE prefs;--", 5},
      {"say \"hi\" 'there'", 6},
      {"%_?*\\", 8},
      {"h\xc3\xa9llo w\xc3\xb6rld", 9},
      {std::string("nul\0byte", 8), 10},
  };
  {
    // The block closes this store, so the values checked below come from the file and not from
    // memory.
    auto prefs = Open();
    for (const auto& [key, value] : cases) prefs->SetInt(key, value);
    EXPECT_TRUE(prefs->Commit());
  }
  auto prefs = Open();
  EXPECT_EQ(prefs->Values(), cases);
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(prefs->HasKey(key)) << key;
    EXPECT_EQ(prefs->GetInt(key, value ^ 1), value) << key;  // a default that differs
  }
  EXPECT_FALSE(prefs->HasKey("missing"));
  EXPECT_EQ(prefs->GetInt("missing", -5), -5);
  // The keys were data, never SQL: the table and every row are still there.
  EXPECT_EQ(RawDb(File()).Rows(), cases);
}

TEST_F(PrefsTest, CommitPutsChangesOnDiskBeforeReturning) {
  auto prefs = Open();
  // Opened after the store, so the table it queries already exists.
  RawDb other(File());

  prefs->SetInt("coins", 5);
  prefs->SetInt("gone", 1);
  // The two values set above are still only in memory.
  EXPECT_TRUE(other.Rows().empty());
  ASSERT_TRUE(prefs->Commit());
  EXPECT_EQ(other.Rows(), (Prefs::ValueMap{{"coins", 5}, {"gone", 1}}));

  prefs->SetInt("coins", 6);
  prefs->DeleteKey("gone");
  prefs->SetInt("brief", 1);  // set and deleted in one frame: never reaches disk
  prefs->DeleteKey("brief");
  ASSERT_TRUE(prefs->Commit());
  EXPECT_EQ(other.Rows(), (Prefs::ValueMap{{"coins", 6}}));
}

// The result means "something was written", so false covers both nothing to do and, as other tests
// show, a failed write.
TEST_F(PrefsTest, CommitReportsWhetherItWrote) {
  struct Case {
    const char* name;
    std::function<void(Prefs&)> change;
    bool writes;
  };
  const Case cases[] = {
      {"nothing", [](Prefs&) {}, false},
      {"same value again", [](Prefs& p) { p.SetInt("a", 1); }, false},
      {"deleting a missing key", [](Prefs& p) { p.DeleteKey("missing"); }, false},
      {"new value", [](Prefs& p) { p.SetInt("a", 2); }, true},
      {"new key", [](Prefs& p) { p.SetInt("b", 1); }, true},
      {"deleting a key", [](Prefs& p) { p.DeleteKey("a"); }, true},
      {"deleting everything", [](Prefs& p) { p.DeleteAll(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // The previous case's store was destroyed at the end of its iteration, so no open connection
    // is left on the files removed here.
    fs::remove_all(dir_, ec);
    auto prefs = Open();
    // Every case starts from a committed {"a": 1}. Setting "a" to 1 again is therefore no change,
    // while setting it to 2 is one.
    prefs->SetInt("a", 1);
    ASSERT_TRUE(prefs->Commit());

    c.change(*prefs);
    EXPECT_EQ(prefs->Commit(), c.writes);
    EXPECT_FALSE(prefs->Commit()) << "a second commit in a row has nothing to write";
  }
}

TEST_F(PrefsTest, UnchangedFrameDoesNotAllocate) {
  auto prefs = Open();
  // With so long a key, a lookup that built a temporary std::string would have to use the heap and
  // be counted.
  prefs->SetInt("a fairly long key that no small-string buffer holds", 3);
  // Leaves nothing pending, so the Commit measured below has no work to do.
  prefs->Commit();
  const std::string_view key = "a fairly long key that no small-string buffer holds";

  // Results go into locals and are checked after counting stops, because the EXPECT macros may
  // allocate themselves.
  gAllocations = 0;
  gCountAllocations = true;
  const bool wrote = prefs->Commit();
  const int value = prefs->GetInt(key, 0);
  const bool has = prefs->HasKey(key);
  prefs->SetInt(key, 3);
  gCountAllocations = false;

  EXPECT_FALSE(wrote);
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(has);
  EXPECT_EQ(gAllocations.load(), 0);
}

TEST_F(PrefsTest, FailedCommitWritesNothingAndRetriesLater) {
  struct Case {
    const char* name;
    const char* block;
    const char* unblock;
    const char* expectedError;
  };
  // The first case lets the transaction start and fail on a row; in the second, another connection
  // holds the write lock. BEGIN IMMEDIATE still allows reading.
  const Case cases[] = {
      {"a row rejected mid-transaction",
       "CREATE TRIGGER reject BEFORE INSERT ON prefs WHEN NEW.key = 'b' "
       "BEGIN SELECT RAISE(ABORT, 'rejected by test'); END",
       "DROP TRIGGER reject", "rejected by test"},
      {"another writer holding the lock", "BEGIN IMMEDIATE", "ROLLBACK", "locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    auto prefs = Open();
    prefs->SetInt("old", 9);
    ASSERT_TRUE(prefs->Commit());
    RawDb other(File());

    LogRecorder log;
    other.Exec(c.block);
    // "a" is written before "b" is rejected, so a partial write would leave it behind.
    prefs->DeleteAll();
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);
    EXPECT_FALSE(prefs->Commit());
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(Contains(log.Texts(LogLevel::Error)[0], c.expectedError))
        << log.Texts(LogLevel::Error)[0];
    // The obstacle must go before the checks below: what follows then shows the state the failure
    // left, not the block itself.
    other.Exec(c.unblock);
    // The old row is still there, so the DeleteAll in the failed transaction was undone together
    // with the insert of "a".
    EXPECT_EQ(other.Rows(), (Prefs::ValueMap{{"old", 9}}));
    EXPECT_EQ(prefs->Values(), (Prefs::ValueMap{{"a", 1}, {"b", 2}}));

    // The block is already gone, yet this call writes nothing: after one failure a single call is
    // skipped, and the next one tries again and succeeds.
    EXPECT_FALSE(prefs->Commit()) << "the frame after a failure backs off";
    EXPECT_TRUE(prefs->Commit());
    EXPECT_EQ(other.Rows(), (Prefs::ValueMap{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }
}

// Faults injected under SQLite while the game plays: the values stay in memory, one line says
// saving fails and one that it works again, tries back off, and what never reached the disk is
// named.
TEST_F(PrefsTest, StoreFaultsKeepValuesInMemoryAndReportOnce) {
  using testing_support::StoreFault;
  // A case uses either an injected fault or SQL run from a second connection; the field not in use
  // is None or null.
  struct Case {
    const char* name;
    StoreFault fault;          // injected under SQLite, or
    const char* otherProgram;  // SQL another program runs on the file
    const char* reason;
    bool recovers;  // once the fault is gone
  };
  const Case cases[] = {
      {"locked by another program", StoreFault::Busy, nullptr, "database is locked", true},
      {"disk full", StoreFault::Full, nullptr, "database or disk is full", true},
      {"I/O error", StoreFault::IoError, nullptr, "disk I/O error", true},
      {"read-only file system", StoreFault::ReadOnly, nullptr, "readonly database", true},
      {"table dropped by another program", StoreFault::None, "DROP TABLE prefs",
       "no such table: prefs", false},
  };
  constexpr int kFrames = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    testing_support::InjectStoreFault(StoreFault::None);  // the store opens through the shim
    auto prefs = Open();
    prefs->SetInt("kept", 1);
    // Starts at 0 so that each frame from 1 to 600 is a real change. An unchanged value would make
    // Commit return false without any failure.
    prefs->SetInt("level", 0);
    ASSERT_TRUE(prefs->Commit());

    LogRecorder log;
    // Taken as a baseline, so the writes of the setup are not counted.
    const long triesBefore = testing_support::StoreWriteTries();
    testing_support::InjectStoreFault(c.fault);
    // The temporary connection closes at the end of this statement, while the store under test
    // stays open.
    if (c.otherProgram) RawDb(File()).Exec(c.otherProgram);
    for (int frame = 1; frame <= kFrames; ++frame) {
      prefs->SetInt("level", frame);
      // False on every frame, whether this call tried and failed or was skipped while backing off.
      EXPECT_FALSE(prefs->Commit());
    }
    testing_support::InjectStoreFault(StoreFault::None);
    EXPECT_EQ(prefs->GetInt("level", 0), kFrames);
    EXPECT_TRUE(Contains(prefs->Failure(), c.reason)) << prefs->Failure();
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(Contains(log.Texts(LogLevel::Error)[0], File().string()));
    EXPECT_TRUE(Contains(log.Texts(LogLevel::Error)[0], c.reason)) << log.Texts(LogLevel::Error)[0];
    if (c.fault != StoreFault::None) {
      // 600 / 20 is 30, so fewer than 30 write attempts are allowed over 600 changed frames.
      EXPECT_LT(testing_support::StoreWriteTries() - triesBefore, kFrames / 20) << "tries back off";
    }

    if (c.recovers) {
      int frames = 0;
      // Counts the calls that still return false. If saving never recovers, the loop stops at
      // kMaxBackoff + 1 and the check below fails instead of the test hanging.
      while (!prefs->Commit() && ++frames <= Prefs::kMaxBackoff) {
      }
      EXPECT_LE(frames, Prefs::kMaxBackoff);
      ASSERT_EQ(log.Count(LogLevel::Warning), 1);
      EXPECT_TRUE(Contains(log.Texts(LogLevel::Warning)[0], "works again"));
      EXPECT_TRUE(prefs->UnsavedKeys().empty());
      // Only the latest value arrives: the frames in between were replaced in memory and never
      // written.
      EXPECT_EQ(RawDb(File()).Rows(), (Prefs::ValueMap{{"kept", 1}, {"level", kFrames}}));
    } else {
      EXPECT_FALSE(prefs->CommitNow());
      // "kept" is not listed, because its value was committed before the table was dropped and has
      // not changed since.
      EXPECT_EQ(prefs->UnsavedKeys(), std::vector<std::string>{"level"});
      EXPECT_EQ(log.Count(LogLevel::Error), 1) << "the last try adds no line";
    }
  }
}

TEST_F(PrefsTest, DamagedStoreIsKeptAsideAndPlayStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  // Each case leaves a prefs.db that cannot be used as a store, by content, by length or by table
  // layout. They run before the recorder exists, so their own log lines do not count.
  const Case cases[] = {
      {"random bytes", [this] { WriteBytes(File(), RandomBytes(8192, 1)); }},
      {"truncated database",
       [this] {
         // The helper's store is closed before it returns, so the file is complete when it is cut.
         // Half of it still has a valid header, but pages are missing.
         WriteRealStore(2000);
         fs::resize_file(File(), fs::file_size(File()) / 2);
       }},
      {"prefs table of another layout",
       [this] { RawDb(File()).Exec("CREATE TABLE prefs(name TEXT, amount INTEGER)"); }},
      {"random bytes with WAL and SHM beside",
       [this] {
         WriteBytes(File(), RandomBytes(4096, 2));
         WriteBytes(File().string() + "-wal", RandomBytes(4096, 3));
         WriteBytes(File().string() + "-shm", RandomBytes(32768, 4));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // remove_all deleted the directory itself, and writing a file does not create its parent.
    fs::create_directories(dir_);
    c.damage();
    // Snapshots are taken after the damage and before Open, which may move or rebuild these files.
    const std::string original = ReadBytes(File());
    std::vector<std::pair<std::string, std::string>> companions;
    for (const char* suffix : {"-wal", "-shm"})
      if (fs::exists(File().string() + suffix))
        companions.emplace_back(suffix, ReadBytes(File().string() + suffix));

    LogRecorder log;
    auto prefs = Open();
    EXPECT_TRUE(prefs->Values().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    const auto aside = KeptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(Contains(log.Texts(LogLevel::Warning)[0], aside[0].filename().string()))
        << log.Texts(LogLevel::Warning)[0];
    // Compared as a bool, so a mismatch does not print kilobytes of binary.
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "kept-aside bytes differ";
    // The WAL goes with it untouched. SQLite rebuilds the -shm index whenever it opens a WAL, so
    // only its move is checked.
    const std::string suffix = aside[0].filename().string().substr(std::string("prefs.db").size());
    for (const auto& [name, bytes] : companions) {
      const fs::path kept = File().string() + name + suffix;
      ASSERT_TRUE(fs::exists(kept)) << kept;
      if (name == "-wal") {
        EXPECT_TRUE(ReadBytes(kept) == bytes) << kept << " bytes differ";
      }
    }

    size_t keptFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      keptFiles += Contains(entry.path().filename().string(), ".corrupt-");
    // One file for the first three cases and three for the last, where a WAL and an SHM lay beside
    // the database.
    EXPECT_EQ(keptFiles, 1 + companions.size()) << "only what was there before is kept aside";

    // The fresh store works and the next start is quiet.
    prefs->SetInt("coins", 3);
    // Closing writes the pending value, and clearing the log afterwards lets the next start be
    // judged alone.
    prefs.reset();
    log.Clear();
    EXPECT_EQ(Open()->Values(), (Prefs::ValueMap{{"coins", 3}}));
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(KeptAside().size(), 1u);
  }
}

TEST_F(PrefsTest, AWalOfAnotherDatabaseIsSetAsideAndTheSaveKept) {
  struct Case {
    const char* name;
    const char* sql;  // run on the other database, whose WAL is then copied beside the save
  };
  const Case cases[] = {
      {"another store's", "INSERT INTO prefs VALUES('coins', 999), ('level', 99)"},
      {"another program's", "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('hi')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    const fs::path other = dir_ / "other";
    {
      auto prefs = Open();
      prefs->SetInt("coins", 10);
      prefs->SetInt("level", 3);
      // The temporary is destroyed at once, leaving behind a closed store whose prefs table the
      // first case's INSERT needs.
      Prefs::Open(other);  // a store of its own
    }
    // A clean close removes the save's own WAL, so the one copied in below is the only one there.
    ASSERT_FALSE(fs::exists(File().string() + "-wal"));
    // Deleting the store here makes the raw connection create a plain database without a prefs
    // table.
    if (std::string(c.name) == "another program's") fs::remove_all(other);
    fs::create_directories(other);
    std::string wal;
    {
      RawDb db(other / "prefs.db");
      db.Exec("PRAGMA journal_mode=WAL");
      // Without automatic checkpoints the changes stay in the WAL.
      db.Exec("PRAGMA wal_autocheckpoint=0");
      db.Exec(c.sql);
      // Read while the connection is open: closing it would checkpoint the WAL and delete it.
      wal = ReadBytes(other / "prefs.db-wal");
    }
    ASSERT_FALSE(wal.empty());
    WriteBytes(File().string() + "-wal", wal);

    LogRecorder log;
    // The foreign rows (999 and 99, or the notes table) must not be replayed into the save, whose
    // own values stay as they were.
    EXPECT_EQ(Open()->Values(), (Prefs::ValueMap{{"coins", 10}, {"level", 3}}));
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    const std::string warning = log.Texts(LogLevel::Warning)[0];
    EXPECT_TRUE(Contains(warning, "belongs to another database")) << warning;
    std::vector<fs::path> foreign;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().rfind("prefs.db-wal.foreign-", 0) == 0)
        foreign.push_back(entry.path());
    ASSERT_EQ(foreign.size(), 1u);
    EXPECT_TRUE(Contains(warning, foreign[0].filename().string())) << warning;
    EXPECT_TRUE(ReadBytes(foreign[0]) == wal) << "the WAL is kept as it was";
    // Only the WAL is moved; the database itself is not treated as damaged.
    EXPECT_TRUE(KeptAside().empty());
    log.Clear();
    EXPECT_EQ(Open()->Values(), (Prefs::ValueMap{{"coins", 10}, {"level", 3}}));
    EXPECT_EQ(log.Lines().size(), 0u);
  }
}

// Nothing in the save folder is opened through a link; the folder itself may be one.
TEST_F(PrefsTest, LinksInTheSaveFolderAreNotFollowed) {
  // Lies outside the save folder, so a change to it can only come through the link.
  const fs::path victim = dir_ / "victim.txt";
  struct Case {
    const char* link;  // a link to victim.txt in the save folder
    bool opens;
  };
  // A link in place of any of the three database files makes Open throw. One at the probe's name
  // does not, but its target must still be left untouched.
  const Case cases[] = {{"prefs.db", false},
                        {"prefs.db-wal", false},
                        {"prefs.db-shm", false},
                        {".prefs-write-probe", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const fs::path save = dir_ / "save";
    std::error_code ec;
    fs::remove_all(save, ec);
    fs::create_directories(save);
    WriteBytes(victim, "the player's own file");
    fs::create_symlink(victim, save / c.link);
    try {
      // The temporary store lives until the end of the statement, so its destructor has written
      // the value before the next line runs.
      Prefs::Open(save)->SetInt("coins", 1);
      EXPECT_TRUE(c.opens);
    } catch (const PrefsError& e) {
      EXPECT_FALSE(c.opens) << e.what();
      EXPECT_TRUE(Contains(e.what(), (save / c.link).string())) << e.what();
      EXPECT_TRUE(Contains(e.what(), "is a link")) << e.what();
    }
    EXPECT_EQ(ReadBytes(victim), "the player's own file");
  }
  const fs::path real = dir_ / "real", link = dir_ / "linked";
  fs::create_directories(real);
  fs::create_directory_symlink(real, link);
  // Written through the link and read back through the real path, which shows both lead to the
  // same store.
  Prefs::Open(link)->SetInt("coins", 2);
  EXPECT_EQ(Prefs::Open(real)->Values(), (Prefs::ValueMap{{"coins", 2}}));
}

TEST_F(PrefsTest, EarlierKeptAsideFilesAreNeverOverwritten) {
  const long long now = static_cast<long long>(std::time(nullptr));
  std::vector<fs::path> earlier;
  // Takes 61 names, one per second from now to a minute ahead, so the name built from the current
  // time is already in use whenever Open runs within that minute.
  for (long long t = now; t <= now + 60; ++t)
    earlier.push_back(dir_ / ("prefs.db.corrupt-" + std::to_string(t)));
  for (const auto& path : earlier) WriteBytes(path, "earlier");
  const std::string garbage = RandomBytes(4096, 5);
  WriteBytes(File(), garbage);

  LogRecorder log;
  auto prefs = Open();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  for (const auto& path : earlier) EXPECT_EQ(ReadBytes(path), "earlier") << path;
  const auto aside = KeptAside();
  // The 61 earlier files plus exactly one new one, which must hold the garbage.
  ASSERT_EQ(aside.size(), earlier.size() + 1);
  int withGarbage = 0;
  for (const auto& path : aside) withGarbage += ReadBytes(path) == garbage;
  EXPECT_EQ(withGarbage, 1);
}

TEST_F(PrefsTest, ValidFilesWithoutOurDataOpenQuietly) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // To SQLite a zero-length file is a valid empty database, so neither case counts as damage.
  const Case cases[] = {
      {"empty file", [this] { WriteBytes(File(), ""); }},
      {"database without the prefs table",
       [this] {
         RawDb db(File());
         db.Exec("CREATE TABLE other(x INTEGER)");
         db.Exec("INSERT INTO other VALUES(1)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_);
    c.make();

    LogRecorder log;
    {
      auto prefs = Open();
      EXPECT_TRUE(prefs->Values().empty());
      prefs->SetInt("coins", 4);
    }
    EXPECT_EQ(Open()->Values(), (Prefs::ValueMap{{"coins", 4}}));
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_TRUE(KeptAside().empty());
  }
  // The last case's files are still in place after the loop: adding the prefs table left the other
  // table and its row alone.
  EXPECT_EQ(RawDb(File()).Count("other"), 1);
}

TEST_F(PrefsTest, CommittedValuesSurviveTheProcessBeingKilled) {
  // The fork comes before any store is opened here, because an SQLite connection must not be
  // carried across one.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto prefs = Prefs::Open(dir_);
    prefs->SetInt("coins", 77);
    prefs->SetInt("level", -3);
    // _exit skips the destructors and exit handlers inherited from the parent. Status 1 means the
    // commit failed, 2 that the process outlived its kill.
    if (!prefs->Commit()) _exit(1);
    // SIGKILL runs no destructors, so the store is neither closed nor checkpointed.
    kill(getpid(), SIGKILL);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells a real kill from an early exit, which would make the checks below meaningless.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  // The commit lives only in the WAL the dead process left behind.
  ASSERT_TRUE(fs::exists(File().string() + "-wal"));
  ASSERT_GT(fs::file_size(File().string() + "-wal"), 0u);

  LogRecorder log;
  EXPECT_EQ(Open()->Values(), (Prefs::ValueMap{{"coins", 77}, {"level", -3}}));
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(PrefsTest, DeleteAllWipesEarlierValuesButKeepsLaterOnes) {
  {
    auto prefs = Open();
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);
    prefs->SetInt("c", 3);
    ASSERT_TRUE(prefs->Commit());
    prefs->DeleteAll();
    EXPECT_FALSE(prefs->HasKey("a"));
    // Set after the wipe but in the same commit: the deletion must be applied first, or the new
    // "b" would be lost with the old one.
    prefs->SetInt("b", 20);
    prefs->SetInt("d", 4);
    ASSERT_TRUE(prefs->Commit());
  }
  {
    auto prefs = Open();
    EXPECT_EQ(prefs->Values(), (Prefs::ValueMap{{"b", 20}, {"d", 4}}));
    // Left pending, so this wipe reaches the disk when the block ends.
    prefs->DeleteAll();
  }
  EXPECT_TRUE(Open()->Values().empty());
  EXPECT_TRUE(RawDb(File()).Rows().empty());
}

TEST_F(PrefsTest, ClosingWritesWhatIsPending) {
  {
    auto prefs = Open();
    prefs->SetInt("kept", 1);
    prefs->SetInt("dropped", 2);
    prefs->Commit();
    // Leaves one changed, one deleted and one new key pending, each of which the destructor has to
    // write.
    prefs->SetInt("kept", 11);
    prefs->DeleteKey("dropped");
    prefs->SetInt("new", 3);
  }
  EXPECT_EQ(Open()->Values(), (Prefs::ValueMap{{"kept", 11}, {"new", 3}}));
}

TEST_F(PrefsTest, RowsThatAreNotIntegersAreDroppedWithAWarning) {
  {
    RawDb db(File());
    // SQLite column types are only preferences, so the INTEGER column accepts 'abc' and 1.5 as
    // they are. 1099511627776 is 2^40, an integer to SQLite but too large for an int.
    db.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID");
    db.Exec(
        "INSERT INTO prefs VALUES('good', 1), ('text', 'abc'), ('huge', 1099511627776), "
        "('fraction', 1.5)");
  }
  LogRecorder log;
  {
    auto prefs = Open();
    EXPECT_EQ(prefs->Values(), (Prefs::ValueMap{{"good", 1}}));
    const auto warnings = log.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    // The quotes are part of the search, and each bad key must be named by exactly one of the
    // three warnings.
    for (const char* key : {"'text'", "'huge'", "'fraction'"}) {
      int naming = 0;
      for (const auto& w : warnings) naming += Contains(w, key);
      EXPECT_EQ(naming, 1) << key;
    }
    // True although the test changed nothing: loading alone queued the removal of the bad rows.
    EXPECT_TRUE(prefs->Commit()) << "the bad rows are removed from disk";
  }
  EXPECT_EQ(RawDb(File()).Rows(), (Prefs::ValueMap{{"good", 1}}));
  log.Clear();
  Open();
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_TRUE(KeptAside().empty());
}

TEST_F(PrefsTest, StoreLockedByAnotherProcessIsNotTakenForDamage) {
  RawDb other(File());
  // With a rollback journal an exclusive lock keeps readers out too; in WAL mode they could still
  // get in.
  other.Exec("PRAGMA journal_mode=DELETE");
  other.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID");
  other.Exec("INSERT INTO prefs VALUES('coins', 5)");
  other.Exec("BEGIN EXCLUSIVE");

  LogRecorder log;
  // A lock is reported as an error and the file stays where it is. Setting it aside would lose a
  // good save to a passing conflict.
  EXPECT_THROW(Open(), PrefsError);
  EXPECT_TRUE(KeptAside().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  other.Exec("ROLLBACK");
  EXPECT_EQ(Open()->Values(), (Prefs::ValueMap{{"coins", 5}}));
}

TEST_F(PrefsTest, MissingSaveDirectoryIsCreated) {
  const fs::path nested = dir_ / "a" / "b" / "save";
  {
    auto prefs = Prefs::Open(nested);
    EXPECT_EQ(prefs->FilePath(), nested / "prefs.db");
    prefs->SetInt("coins", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(nested / "prefs.db"));
  EXPECT_EQ(Prefs::Open(nested)->Values(), (Prefs::ValueMap{{"coins", 1}}));
}

TEST_F(PrefsTest, UnusableSaveDirectoryThrowsAtOpen) {
  WriteBytes(dir_ / "file", "not a directory");
  // The first path is itself a file; the second would need a directory inside that file, so it
  // cannot be created either.
  const fs::path cases[] = {dir_ / "file", dir_ / "file" / "save"};
  for (const fs::path& saveDir : cases) {
    SCOPED_TRACE(saveDir);
    try {
      Prefs::Open(saveDir);
      ADD_FAILURE() << "Open did not throw";
    } catch (const PrefsError& e) {
      EXPECT_TRUE(Contains(e.what(), saveDir.string())) << e.what();
    }
  }
  EXPECT_EQ(ReadBytes(dir_ / "file"), "not a directory");
}

TEST_F(PrefsTest, ReadOnlySaveDirectoryThrowsAtOpen) {
  // Root can write regardless of the mode bits, so Open would succeed and the test would fail for
  // no reason.
  if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  WriteRealStore(1);  // an existing, readable store must not hide the problem
  // Replaces the mode with r-xr-xr-x: the store can still be found and read, but nothing can be
  // created beside it. TearDown gives the owner's rights back.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  try {
    Prefs::Open(dir_);
    ADD_FAILURE() << "Open did not throw";
  } catch (const PrefsError& e) {
    EXPECT_TRUE(Contains(e.what(), dir_.string())) << e.what();
    EXPECT_TRUE(Contains(e.what(), "Permission denied")) << e.what();
  }
}

}  // namespace
}  // namespace engine
