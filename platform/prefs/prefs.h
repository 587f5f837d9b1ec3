// The game's persistent store: string keys to 32-bit integers, kept in memory and written to
// prefs.db in the save directory when Commit() runs (once per frame).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The save directory or the store file cannot be used; thrown at start-up only.
class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Prefs {
 public:
  using ValueMap = std::map<std::string, int, std::less<>>;

  // Creates saveDir if missing and opens saveDir/prefs.db. A damaged store file is kept aside
  // as prefs.db.corrupt-<unix seconds> and the game starts with empty prefs; a WAL beside it
  // that belongs to another database is kept aside as prefs.db-wal.foreign-<unix seconds> and
  // the file opens without it. Throws PrefsError when the directory cannot be created or
  // written, a store file is a link, or the file cannot be opened at all.
  static std::unique_ptr<Prefs> Open(const std::filesystem::path& saveDir);

  // Writes what is still pending, then closes the file.
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(std::string_view key, int defaultValue) const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every change since the last successful commit in one transaction. Returns true when
  // it wrote something; it never throws. On failure the changes stay in memory and pending, and
  // the next calls back off (1, 2, 4 ... up to kMaxBackoff calls are skipped before the next
  // try). One error line says when saving starts failing, one warning when it works again.
  bool Commit();
  // The same, without waiting out a back-off: the last try before the program ends.
  bool CommitNow();
  // Changes are waiting for the next Commit.
  bool Pending() const { return wipePending_ || !dirty_.empty(); }
  // Keys whose changes are not on disk, for the line that says what a failing save lost.
  std::vector<std::string> UnsavedKeys() const;
  // Why the last commit failed; empty while saving works.
  const std::string& Failure() const { return failure_; }

  static constexpr int kMaxBackoff = 64;

  const ValueMap& Values() const { return values_; }
  const std::filesystem::path& FilePath() const { return file_; }

 private:
  struct DbClose {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Db = std::unique_ptr<sqlite3, DbClose>;
  using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

  explicit Prefs(std::filesystem::path file);

  // Returns an empty string on success, or why the file is damaged (the file is then closed
  // untouched). Throws PrefsError for anything that is not damage, e.g. the file is locked.
  std::string OpenDatabase();
  void OpenAndLoad();
  void Close(bool checkpoint);
  Stmt Prepare(const char* sql);
  void Exec(const char* sql);
  [[noreturn]] void FailOpen(int rc, std::string_view what);
  bool Run(sqlite3_stmt* stmt);
  void MarkDirty(std::string_view key);

  std::filesystem::path file_;
  Db db_;
  Stmt begin_, commit_, rollback_, upsert_, erase_, eraseAll_, stamp_;

  ValueMap values_;
  // Keys changed since the last commit; each is upserted if still in values_, else deleted.
  std::set<std::string, std::less<>> dirty_;
  bool wipePending_ = false;
  std::string lastError_;
  // Failed commits in a row, the calls still to skip, and the reason of the first failure.
  int failures_ = 0;
  int skip_ = 0;
  std::string failure_;
  // What the file alone says it is, while its WAL is being checked; empty otherwise.
  std::string identity_;
};

}  // namespace engine
