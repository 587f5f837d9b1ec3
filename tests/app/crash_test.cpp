// Kills the program at random moments while it plays and checks that the store never loses a
// committed frame: after each kill the file passes SQLite's integrity check, holds the values of
// the last commit that returned (or of the one in flight), and the level never goes down.
// RUNNER_CRASH_KILLS sets how many kills (a short run by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using Values = std::map<std::string, int>;

struct Store {
  bool ok = false;
  Values values;
};

Store ReadStore(const std::filesystem::path& file) {
  Store store;
  if (!std::filesystem::exists(file)) {
    store.ok = true;
    return store;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return store;
  }
  sqlite3_stmt* check = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
  store.ok = sqlite3_step(check) == SQLITE_ROW &&
             std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  sqlite3_stmt* rows = nullptr;
  // A store killed before its table existed reads as empty.
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &rows, nullptr) == SQLITE_OK)
    while (sqlite3_step(rows) == SQLITE_ROW)
      store.values[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] =
          sqlite3_column_int(rows, 1);
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return store;
}

// What the program said about its commits before it died.
struct Commits {
  Values done;      // the last commit that returned
  Values inFlight;  // the one begun after it, if any
  bool pending = false;

  void Feed(const std::string& line) {
    std::istringstream in(line);
    std::string word, what;
    in >> word >> what;
    if (word != "commit") return;
    long frame;
    in >> frame;
    if (what == "begin") {
      inFlight.clear();
      for (std::string kv; in >> kv;) {
        const size_t eq = kv.find('=');
        inFlight[kv.substr(0, eq)] = std::stoi(kv.substr(eq + 1));
      }
      pending = true;
    } else if (what == "done") {
      done = inFlight;
      pending = false;
    }
  }
};

// Runs the program until `after`, kills it and returns what it printed about its commits;
// `before` is what the store held when it started.
Commits RunAndKill(const std::filesystem::path& save, std::chrono::milliseconds after,
                   const Values& before) {
  int pipefd[2];
  EXPECT_EQ(pipe(pipefd), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], STDERR_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    close(pipefd[0]);
    execl(RUNNER_PATH, RUNNER_PATH, "--headless", "--autoplay", "--seconds", "100000", "--save-dir",
          save.c_str(), "--print-commits", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  Commits commits;
  commits.done = before;
  std::string pendingText;
  auto drain = [&](int timeoutMs) {
    pollfd p{pipefd[0], POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(pipefd[0], buffer, sizeof buffer);
    if (n <= 0) return false;
    pendingText.append(buffer, static_cast<size_t>(n));
    for (size_t nl; (nl = pendingText.find('\n')) != std::string::npos;) {
      commits.Feed(pendingText.substr(0, nl));
      pendingText.erase(0, nl + 1);
    }
    return true;
  };
  const auto deadline = std::chrono::steady_clock::now() + after;
  while (std::chrono::steady_clock::now() < deadline) drain(5);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  while (drain(0)) {
  }
  close(pipefd[0]);
  return commits;
}

TEST(CrashTest, AKillNeverLosesACommittedFrameNorCorruptsTheStore) {
  // RUNNER_CRASH_KILLS for a longer run, RUNNER_CRASH_SEED for other kill moments.
  const char* configured = std::getenv("RUNNER_CRASH_KILLS");
  const int kills = configured ? std::atoi(configured) : 12;
  const char* seed = std::getenv("RUNNER_CRASH_SEED");
  testing_support::TempDir dir;
  const std::filesystem::path save = dir.path() / "save";
  std::mt19937 random(seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 20261223u);
  std::uniform_int_distribution<int> delay(20, 600);
  int lastLevel = 0;
  Values before;
  for (int i = 0; i < kills; ++i) {
    const Commits commits = RunAndKill(save, std::chrono::milliseconds(delay(random)), before);
    const Store store = ReadStore(save / "prefs.db");
    ASSERT_TRUE(store.ok) << "kill " << i << ": the store fails its integrity check";
    // A run killed before its first commit returned still holds what it started with.
    const bool matches =
        store.values == commits.done || (commits.pending && store.values == commits.inFlight);
    ASSERT_TRUE(matches) << "kill " << i << ": the store holds neither the last committed "
                         << "values nor the ones in flight";
    before = store.values;
    const auto level = store.values.find("LevelNumber");
    const int now = level == store.values.end() ? 0 : level->second;
    ASSERT_GE(now, lastLevel) << "kill " << i << ": the level went down";
    lastLevel = now;
  }
}

}  // namespace
