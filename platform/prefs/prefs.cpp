#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// In a page the save folder is a copy in memory of one kept in IndexedDB; the page's glue
// (web/glue.js) writes it back, one write at a time, the last commit included.
EM_JS(void, runner_persist_save, (), {
  if (Module["persistSave"]) Module["persistSave"]();
});
#endif

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
// SQLite keeps these beside the store; a file kept aside takes its companions with it.
constexpr const char* kCompanions[] = {"", "-wal", "-shm"};

// Thrown inside Prefs::OpenDatabase only: the bytes on disk are not a usable store.
struct Damaged {
  std::string reason;
};
// The reason given when the store's WAL is another database's.
constexpr const char* kForeignWal = "a WAL of another database";

// Only these results say the file's contents are bad. Anything else (locked by another instance,
// I/O error, out of memory) must not move the player's save aside.
bool IsDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_ERROR:  // e.g. a prefs table without the columns or key we need
      return true;
    default:
      return false;
  }
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

void PrepareSaveDir(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
    throw PrefsError("save directory " + Quoted(dir) + " is not a directory");
  fs::create_directories(dir, ec);
  if (ec) throw PrefsError("cannot create save directory " + Quoted(dir) + ": " + ec.message());

  // SQLite creates its -wal and -shm files beside the store, so the directory itself must be
  // writable. Finding out here fails at start-up instead of at the first commit.
  // A new file only, never through a link: what is planted under the probe's name is removed,
  // not written to.
  const fs::path probe = dir / ".prefs-write-probe";
  const auto create = [&] {
    return ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  };
  int fd = create();
  if (fd < 0 && errno == EEXIST && ::unlink(probe.c_str()) == 0) fd = create();
  if (fd < 0) {
    const std::error_code err(errno, std::generic_category());
    throw PrefsError("cannot write save directory " + Quoted(dir) + ": " + err.message());
  }
  ::close(fd);
  ::unlink(probe.c_str());
}

// The store and its companions are opened by name; a link in their place could point the game's
// writes at any file of the player's, so it is refused.
void RefuseLinks(const fs::path& file) {
  for (const char* companion : kCompanions) {
    const fs::path path = file.string() + companion;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)))
      throw PrefsError("prefs file " + Quoted(path) +
                       " is a link; the save folder must hold the file itself");
  }
}

// The store's identity as the file alone holds it, its WAL left out (immutable: nothing is read
// from or written to the companions), and the page that holds it. Empty when the file has none.
struct Identity {
  std::string id;
  unsigned page = 0;
};
Identity FileIdentity(const fs::path& file) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  Identity identity;
  if (sqlite3_open_v2(uri.c_str(), &db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                      nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, (SELECT rootpage FROM sqlite_master WHERE name = "
                           "'store_identity') FROM store_identity",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
        identity = {text, static_cast<unsigned>(sqlite3_column_int64(stmt, 1))};
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return identity;
}

uint32_t BigEndian(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Whether some frame of the WAL's current generation (its salts match the header's) writes
// this page. Every commit of this code writes the identity page, so a WAL of ours with frames
// always holds it. True when the WAL has no such frames at all: it replays nothing.
bool WalWritesPageIfAny(const fs::path& wal, unsigned page) {
  std::ifstream in(wal, std::ios::binary);
  unsigned char header[32];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return true;
  const uint32_t pageSize = BigEndian(header + 8);
  if (pageSize < 512 || pageSize > 65536) return true;
  bool anyFrame = false;
  unsigned char frame[24];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    if (std::memcmp(frame + 8, header + 16, 8) != 0) break;  // an older generation's
    if (BigEndian(frame) == page) return true;
    anyFrame = true;
    if (!in.seekg(pageSize, std::ios::cur)) break;
  }
  return !anyFrame;
}

std::string NewIdentity() {
  std::random_device random;
  char id[17];
  std::snprintf(id, sizeof id, "%08x%08x", random(), random());
  return id;
}

bool AnyCompanionExists(const fs::path& file, const std::string& suffix) {
  std::error_code ec;
  for (const char* companion : kCompanions)
    if (fs::exists(file.string() + companion + suffix, ec) || ec) return true;
  return false;
}

std::vector<bool> CompanionsPresent(const fs::path& file) {
  std::vector<bool> present;
  std::error_code ec;
  for (const char* companion : kCompanions)
    present.push_back(fs::exists(file.string() + companion, ec));
  return present;
}

// Renames the store and the companions that were there before SQLite opened it (those of
// `moved`) to <name>.<tag>-<unix seconds>[.N], without overwriting an earlier one. Companions
// SQLite created itself hold nothing of the player's and are removed. Returns the store's new
// name.
fs::path MoveAside(const fs::path& file, const std::vector<bool>& presentBefore,
                   const std::vector<bool>& moved, const char* tag) {
  const std::string stamp =
      std::string(".") + tag + "-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string suffix = stamp;
  for (int n = 1; AnyCompanionExists(file, suffix); ++n) suffix = stamp + "." + std::to_string(n);

  for (size_t i = 0; i < std::size(kCompanions); ++i) {
    const fs::path from = file.string() + kCompanions[i];
    std::error_code ec;
    if (!moved[i] || !fs::exists(from, ec)) continue;
    if (!presentBefore[i]) {
      fs::remove(from, ec);
      continue;
    }
    const fs::path to = from.string() + suffix;
    fs::rename(from, to, ec);
    if (ec) throw PrefsError("cannot move prefs file " + Quoted(from) + " aside: " + ec.message());
  }
  return file.string() + (moved[0] ? "" : kCompanions[1]) + suffix;
}

}  // namespace

void Prefs::DbClose::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}
void Prefs::StmtFinalize::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) {}

Prefs::~Prefs() {
  if (!db_) return;
  CommitNow();
  Close(true);
}

std::unique_ptr<Prefs> Prefs::Open(const std::filesystem::path& saveDir) {
  PrepareSaveDir(saveDir);
  // SQLite refuses a path through any link; the folder itself may be one.
  std::error_code resolveError;
  const fs::path dir = fs::canonical(saveDir, resolveError);
  std::unique_ptr<Prefs> prefs(new Prefs((resolveError ? saveDir : dir) / kFileName));
  RefuseLinks(prefs->file_);
  std::vector<bool> presentBefore = CompanionsPresent(prefs->file_);
  // A WAL is only replayed onto the file it was written beside: one that says the store is
  // another one (copied in, left by another database of that name) is set aside unread.
  std::error_code ec;
  if (presentBefore[1] && fs::file_size(prefs->file_.string() + "-wal", ec) > 0 && !ec) {
    const Identity identity = FileIdentity(prefs->file_);
    prefs->identity_ = identity.id;
    if (!identity.id.empty() && !WalWritesPageIfAny(prefs->file_.string() + "-wal", identity.page))
      prefs->identity_ = kForeignWal;  // can match no identity: the WAL is set aside
  }
  std::string damage = prefs->OpenDatabase();
  if (damage == kForeignWal) {
    const fs::path aside = MoveAside(prefs->file_, presentBefore, {false, true, true}, "foreign");
    Log::Warning("prefs: " + Quoted(prefs->file_.string() + "-wal") +
                 " belongs to another database; kept it as " + Quoted(aside) +
                 " and opened the save without it");
    presentBefore = CompanionsPresent(prefs->file_);
    damage = prefs->OpenDatabase();
  }
  if (damage.empty()) return prefs;

  const fs::path aside = MoveAside(prefs->file_, presentBefore, {true, true, true}, "corrupt");
  Log::Warning("prefs: " + Quoted(prefs->file_) + " was unreadable (" + damage + "); kept it as " +
               Quoted(aside) + " and started with empty prefs");
  prefs->identity_.clear();
  damage = prefs->OpenDatabase();
  if (!damage.empty())
    throw PrefsError("cannot create prefs file " + Quoted(prefs->file_) + ": " + damage);
  return prefs;
}

std::string Prefs::OpenDatabase() {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file_.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    const std::string why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    db_.reset();
    throw PrefsError("cannot open prefs file " + Quoted(file_) + ": " + why);
  }
  try {
    OpenAndLoad();
  } catch (const Damaged& damaged) {
    values_.clear();
    dirty_.clear();
    // No checkpoint: the damaged file and its WAL are kept aside exactly as they were found.
    Close(false);
    return damaged.reason;
  } catch (...) {
    values_.clear();
    dirty_.clear();
    Close(true);
    throw;
  }
  return {};
}

void Prefs::OpenAndLoad() {
  if (sqlite3_db_readonly(db_.get(), "main") == 1)
    throw PrefsError("cannot write prefs file " + Quoted(file_) + ": file is read-only");

  // Before anything else reads pages the WAL may hold: a WAL of another database can make
  // this file look damaged, and the file itself is fine.
  if (!identity_.empty()) {
    sqlite3_stmt* raw = nullptr;
    std::string id;
    if (sqlite3_prepare_v2(db_.get(), "SELECT id FROM store_identity", -1, &raw, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW)
      if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))) id = text;
    sqlite3_finalize(raw);
    const bool own = id == identity_;
    identity_.clear();
    if (!own) throw Damaged{kForeignWal};
  }

  {
    Stmt check = Prepare("PRAGMA quick_check");
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) FailOpen(rc, "integrity check");
    const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    const std::string verdict = result ? result : "";
    if (verdict != "ok") throw Damaged{"integrity check: " + verdict};
  }

  // An existing table is read and checked before anything is written, so a file that turns out
  // unusable is kept aside exactly as it was found.
  bool hasTable = false;
  {
    Stmt find = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
    const int rc = sqlite3_step(find.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailOpen(rc, "reading the schema");
    hasTable = rc == SQLITE_ROW;
  }
  if (!hasTable)
    Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID");
  Stmt select = Prepare("SELECT key, value FROM prefs");
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (!text) continue;
    std::string key(text, static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
    const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
    if (sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || value < INT_MIN ||
        value > INT_MAX) {
      // Only this code writes the file, so this is damage to one row; the next commit removes it.
      Log::Warning("prefs: dropped key '" + key + "': stored value is not a 32-bit integer");
      dirty_.insert(std::move(key));
      continue;
    }
    values_.emplace(std::move(key), static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) FailOpen(rc, "reading prefs");
  select.reset();

  begin_ = Prepare("BEGIN IMMEDIATE");
  commit_ = Prepare("COMMIT");
  rollback_ = Prepare("ROLLBACK");
  // Fails to prepare unless key is the table's key, which the commit relies on.
  upsert_ = Prepare(
      "INSERT INTO prefs(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET "
      "value=excluded.value");
  erase_ = Prepare("DELETE FROM prefs WHERE key=?");
  eraseAll_ = Prepare("DELETE FROM prefs");
  {
    // Made when this code first opens the file (after the checks, so a file kept aside is as
    // it was found) and written by every commit, so that a WAL can be told to be the file's own.
    Stmt find =
        Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'store_identity'");
    const int rc = sqlite3_step(find.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailOpen(rc, "reading the schema");
    if (rc == SQLITE_DONE) {
      const std::string sql =
          "CREATE TABLE store_identity(id TEXT NOT NULL, commits INTEGER NOT NULL); "
          "INSERT INTO store_identity VALUES('" +
          NewIdentity() + "', 0)";
      Exec(("BEGIN; " + sql + "; COMMIT").c_str());
    }
  }
  stamp_ = Prepare("UPDATE store_identity SET commits = commits + 1");

  {
    Stmt mode = Prepare("PRAGMA journal_mode=WAL");
    const int modeRc = sqlite3_step(mode.get());
    if (modeRc != SQLITE_ROW) FailOpen(modeRc, "journal mode");
    const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    if (!result || std::string_view(result) != "wal")
      Log::Info("prefs: WAL is not available here, using the rollback journal");
  }
  // In WAL mode NORMAL syncs at checkpoints only. A commit is in the WAL (the OS cache) once
  // COMMIT returns, so a crash or kill of the game never loses it; only a power cut can drop the
  // last few commits, and it cannot corrupt the file. FULL would fsync on every changed frame.
  Exec("PRAGMA synchronous=NORMAL");
}

void Prefs::Close(bool checkpoint) {
  for (Stmt* stmt : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_, &stamp_})
    stmt->reset();
  if (db_ && !checkpoint)
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  db_.reset();
}

void Prefs::FailOpen(int rc, std::string_view what) {
  const std::string message = std::string(what) + ": " + sqlite3_errmsg(db_.get());
  if (IsDamage(rc)) throw Damaged{message};
  throw PrefsError("cannot open prefs file " + Quoted(file_) + ": " + message);
}

Prefs::Stmt Prefs::Prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) FailOpen(rc, sql);
  return Stmt(stmt);
}

void Prefs::Exec(const char* sql) {
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) FailOpen(rc, sql);
}

bool Prefs::Run(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) lastError_ = sqlite3_errmsg(db_.get());
  sqlite3_reset(stmt);
  return ok;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  return it != values_.end() ? it->second : defaultValue;
}

bool Prefs::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void Prefs::MarkDirty(std::string_view key) {
  const auto it = dirty_.lower_bound(key);
  if (it == dirty_.end() || *it != key) dirty_.emplace_hint(it, key);
}

void Prefs::SetInt(std::string_view key, int value) {
  const auto it = values_.lower_bound(key);
  if (it != values_.end() && it->first == key) {
    // Memory always matches what the next commit leaves on disk, so an equal value changes
    // nothing; games set the same value every frame.
    if (it->second == value) return;
    it->second = value;
  } else {
    values_.emplace_hint(it, key, value);
  }
  MarkDirty(key);
}

void Prefs::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  MarkDirty(key);
}

void Prefs::DeleteAll() {
  // Nothing in memory and nothing pending means the table is already empty.
  if (values_.empty() && dirty_.empty()) return;
  values_.clear();
  // The wipe removes every row; what is set after it is marked dirty again.
  dirty_.clear();
  wipePending_ = true;
}

bool Prefs::Commit() {
  // Runs every frame: nothing below may run, or allocate, unless something changed.
  if (!wipePending_ && dirty_.empty()) return false;
  if (skip_ > 0) {
    --skip_;
    return false;
  }
  return CommitNow();
}

bool Prefs::CommitNow() {
  if (!wipePending_ && dirty_.empty()) return false;

  bool ok = Run(begin_.get());
  if (ok && wipePending_) ok = Run(eraseAll_.get());
  for (auto key = dirty_.begin(); ok && key != dirty_.end(); ++key) {
    const auto value = values_.find(*key);
    sqlite3_stmt* stmt = value != values_.end() ? upsert_.get() : erase_.get();
    sqlite3_bind_text(stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
    if (value != values_.end()) sqlite3_bind_int(stmt, 2, value->second);
    ok = Run(stmt);
  }
  if (ok) ok = Run(stamp_.get());
  if (ok) ok = Run(commit_.get());

  if (!ok) {
    const std::string error = lastError_;
    if (!sqlite3_get_autocommit(db_.get())) Run(rollback_.get());
    // Waiting longer after each failure keeps a lasting fault from costing a try every frame.
    skip_ = std::min(1 << std::min(failures_, 6), kMaxBackoff);
    if (failures_++ == 0) {
      failure_ = error;
      Log::Error("prefs: cannot save " + Quoted(file_) + " (" + error +
                 "); keeping the changes in memory and retrying");
    }
    return false;
  }
  if (failures_ > 0)
    Log::Warning("prefs: saving " + Quoted(file_) + " works again after " +
                 std::to_string(failures_) + " failed tries (" + failure_ + ")");
  failures_ = 0;
  skip_ = 0;
  failure_.clear();
  wipePending_ = false;
  dirty_.clear();
#ifdef __EMSCRIPTEN__
  runner_persist_save();
#endif
  return true;
}

std::vector<std::string> Prefs::UnsavedKeys() const {
  std::vector<std::string> keys(dirty_.begin(), dirty_.end());
  // A wipe not yet on disk loses every key the file still holds; name it as such.
  if (wipePending_) keys.insert(keys.begin(), "(every key deleted)");
  return keys;
}

}  // namespace engine
