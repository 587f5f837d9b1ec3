// Runs the runner program the way players, bots and support engineers do.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
  int exitCode;
  std::string err;
  std::string out;
};

// A file that is missing or cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program, with the environment changed as env says ("env VAR=x" or empty); its stderr
// goes to errFile and its stdout beside it.
RunResult RunRunner(const std::string& args, const std::filesystem::path& errFile,
                    const std::string& env = "") {
  // The name is derived from errFile, so runs that share an errFile overwrite both outputs; read
  // the result before the next run.
  const std::filesystem::path outFile = errFile.string() + ".out";
  const std::string command =
      env + " " + RUNNER_PATH + " " + args + " >" + outFile.string() + " 2>" + errFile.string();
  // std::system returns once the shell is done, so both output files are complete when they are
  // read below. An exit code of -1 stands for a program that did not exit normally.
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errFile), ReadFile(outFile)};
}

// Parsing throws on a missing or empty file, which fails the test that asked for it.
nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// Writes rows into prefs.db the way the sqlite3 shell would.
void WriteStore(const std::filesystem::path& dir,
                const std::vector<std::pair<std::string, int>>& rows) {
  // SQLite creates the database file but not its folder, so dir must exist before the call. ASSERT
  // returns from this helper alone, which is why the helper gives back nothing.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr,
               nullptr, nullptr);
  for (const auto& [key, value] : rows) {
    // The key goes into the SQL as it stands, so it must not hold a single quote. A key already in
    // the table breaks the primary key and fails the assertion.
    const std::string sql = "INSERT INTO prefs VALUES('" + key + "'," + std::to_string(value) + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);
}

// Reads what is really on disk, apart from what the program says in its state dump. A missing
// database, table or key gives -1, since stepping a statement that was never prepared returns no
// row; a stored -1 would look the same.
int ReadStoreValue(const std::filesystem::path& dir, const std::string& key) {
  sqlite3* db = nullptr;
  // Opening read-only keeps the check from creating an empty database where the program made none.
  sqlite3_open_v2((dir / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  const int value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

class RunnerCliTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so dir has to stay ahead of the paths
  // built from it.
  testing_support::TempDir dir;
  std::filesystem::path save = dir.path() / "save";
  std::filesystem::path dump = dir.path() / "state.json";
  std::filesystem::path err = dir.path() / "stderr.txt";
  // One simulated second is 60 frames. The save folder is not created here: a test that needs a
  // store beforehand makes the folder itself.
  std::string Args(const std::string& extra = "") {
    return "--headless --seconds 1 --save-dir " + save.string() + " --dump-state " + dump.string() +
           " " + extra;
  }
};

TEST_F(RunnerCliTest, AFreshSaveStartsAtLevelOne) {
  ASSERT_EQ(RunRunner(Args(), err).exitCode, 0);
  const nlohmann::json state = ReadJson(dump);
  EXPECT_EQ(state["scene"], 1);
  EXPECT_EQ(state["store"]["LevelNumber"], 1);
  EXPECT_EQ(state["store"]["LevelNumberFake"], 1);
  // One second at 60 frames a second.
  EXPECT_EQ(state["frame"], 60);
  EXPECT_EQ(state["flags"]["GameHasStarted"], false);
  EXPECT_EQ(state["screens"], nlohmann::json::array({"MainMenu"}));
  EXPECT_EQ(state["store"]["UserAB"], 2);
  // Not on offer after one second; the script test below sees it available at 5.1 seconds.
  EXPECT_EQ(state["rewarded"]["available"], false);
  for (const auto& line : state["log"]) EXPECT_NE(line["level"], "error") << line;
  // Read after the program has exited, so the defaults were written to the database and not just
  // held in memory.
  EXPECT_EQ(ReadStoreValue(save, "LevelNumber"), 1);
  EXPECT_EQ(ReadStoreValue(save, "LevelNumberFake"), 1);
}

TEST_F(RunnerCliTest, AStoredLevelTwelvePlaysSceneFour) {
  std::filesystem::create_directories(save);
  WriteStore(save, {{"LevelNumber", 12}});
  ASSERT_EQ(RunRunner(Args(), err).exitCode, 0);
  const nlohmann::json state = ReadJson(dump);
  // Eight level scenes, then round again from the first.
  EXPECT_EQ(state["scene"], 4);
  // Level 12 less the eight scenes of the first round gives scene 4, while this counter keeps the
  // full 12. The test stored LevelNumber alone, so the program filled this value in from it.
  EXPECT_EQ(state["store"]["LevelNumberFake"], 12);
  EXPECT_EQ(ReadStoreValue(save, "LevelNumberFake"), 12);
}

TEST_F(RunnerCliTest, AGarbageStoreIsKeptAsideAndTheGameStartsFromDefaults) {
  std::filesystem::create_directories(save);
  // A SQLite file starts with a fixed header that this text lacks, so the library refuses it as a
  // database.
  std::ofstream(save / "prefs.db") << "this is not a database, not even close to one........";
  ASSERT_EQ(RunRunner(Args(), err).exitCode, 0);
  const nlohmann::json state = ReadJson(dump);
  EXPECT_EQ(state["store"]["LevelNumber"], 1);
  int kept = 0;
  // The rest of the file name is left open; the prefix and the count of one are what must hold.
  for (const auto& entry : std::filesystem::directory_iterator(save))
    if (entry.path().filename().string().starts_with("prefs.db.corrupt-")) ++kept;
  EXPECT_EQ(kept, 1);
  int warnings = 0;
  // The comparison adds 1 for a warning and 0 for another level, so the player's log must mention
  // the damaged store exactly once.
  for (const auto& line : state["log"]) warnings += line["level"] == "warning";
  EXPECT_EQ(warnings, 1);
}

TEST_F(RunnerCliTest, BadArgumentsGiveOneLineAndExitTwo) {
  const auto script = dir.path() / "script.txt";
  // A number that parses but is far too long a wait; the error must point at the script's line, as
  // script.txt:1.
  std::ofstream(script) << "wait 1e30\n";
  // An empty edit script that does exist, so the case using it is refused for combining --edit
  // with --content-checked and not for lacking --edit-script.
  const auto noEdits = dir.path() / "no-edits.txt";
  std::ofstream(noEdits) << "";
  const struct {
    std::string args;
    const char* named;  // in the line
  } cases[] = {
      {"--frobnicate", "--frobnicate"},
      {"--frames abc", "--frames"},
      {"--seconds -1", "--seconds"},
      {"--seconds nan", "nan"},
      {"--seconds inf", "--seconds"},
      {"--seconds 1e30", "--seconds"},
      {"--frames 99999999999", "--frames"},
      {"--frames 10 --seconds 1", "--seconds"},
      {"--headless --frames 1 --dump-state " + (dir.path() / "missing/state.json").string(),
       "--dump-state"},
      {"--screen 1080", "--screen"},
      {"--screen 0x1920", "--screen"},
      {"--screen 1080x1920x3", "--screen"},
      {"--screen x1920", "--screen"},
      {"--safe-area 120", "--safe-area"},
      {"--safe-area -1,0", "--safe-area"},
      {"--safe-area 120,80,4", "--safe-area"},
      {"--headless --frames 1 --script " + script.string(), "script.txt:1"},
      {"--headless --edit " + (dir.path() / "new.json").string(), "--edit-script"},
      {"--headless --frames 1 --content-checked --watch", "--watch"},
      {"--headless --content-checked --edit " + (dir.path() / "new.json").string() +
           " --edit-script " + noEdits.string(),
       "excludes --edit"},
      {"--headless --content-checked --generate-levels 1 --levels-out " +
           (dir.path() / "levels").string(),
       "excludes --generate-levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The save folder is given in these runs too, so that a case wrongly accepted would not play
    // on the tester's own save.
    const RunResult r = RunRunner(c.args + " --save-dir " + save.string(), err);
    EXPECT_EQ(r.exitCode, 2);
    // Counting line breaks holds the program to a single line, so one mistake must not set off a
    // second message or a usage text.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
}

// Faults injected under the program's store (tests/support/store_fault.h) while a bot plays.
TEST_F(RunnerCliTest, StoreFaultsLoseNothingSilently) {
  // The fault "busy 8 6" lets eight commits pass and fails the next six tries, after which saving
  // recovers and the exit code is 0. A count of 1000000 outlasts the run, so the changes are still
  // unsaved at the end and the exit code is 3.
  const struct {
    const char* fault;  // RUNNER_STORE_FAULT: kind, passing commits, failing tries
    const char* reason;
    int exitCode;
  } cases[] = {
      {"busy 8 6", "database is locked", 0},
      {"ioerr 8 2", "disk I/O error", 0},
      {"full 8 1000000", "database or disk is full", 3},
      {"readonly 9 1000000", "attempt to write a readonly database", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // A new save for each fault makes the bot start at level one and the count of passing commits
    // start from an empty store.
    std::filesystem::remove_all(save);
    const RunResult r =
        RunRunner("--headless --autoplay --seconds 120 --save-dir " + save.string() +
                      " --dump-state " + dump.string(),
                  err,
                  std::string("env ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=") +
                      STORE_FAULT_PRELOAD + " RUNNER_STORE_FAULT='" + c.fault + "'");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::vector<std::string> lines;
    std::stringstream text(r.err);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Two lines however many tries fail: the first failure, then either the recovery or the loss.
    // A line for each try would bury them.
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_TRUE(lines[0].starts_with("runner: error: prefs: cannot save '" +
                                     (save / "prefs.db").string() + "' (" + c.reason))
        << lines[0];
    // The dump holds the level in memory. Being past level 2 shows that play went on, and a dump
    // is written even when the run ends with exit code 3.
    const int level = ReadJson(dump)["store"]["LevelNumber"];
    EXPECT_GT(level, 2);
    if (c.exitCode == 0) {
      EXPECT_NE(lines[1].find("works again"), std::string::npos) << lines[1];
      // After a recovery the database has caught up with memory, so nothing from the failing
      // stretch is missing.
      EXPECT_EQ(ReadStoreValue(save, "LevelNumber"), level);
    } else {
      EXPECT_NE(lines[1].find("lost the changes to: "), std::string::npos) << lines[1];
      EXPECT_NE(lines[1].find("LevelNumber"), std::string::npos) << lines[1];
      // Here the stored level must differ from the one in memory; this proves that the fault took
      // hold and that the loss reported above was real.
      EXPECT_NE(ReadStoreValue(save, "LevelNumber"), level);
    }
  }
}

TEST_F(RunnerCliTest, ASaveDirectoryThatIsAFileIsAClearErrorAtStartUp) {
  // A plain file stands where the folder should be, so no database can be made under it.
  std::ofstream(dir.path() / "file") << "x";
  const RunResult r =
      RunRunner("--headless --frames 1 --save-dir " + (dir.path() / "file").string(), err);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("file"), std::string::npos) << r.err;
}

TEST_F(RunnerCliTest, WithoutASaveDirectoryTheSaveIsKeptInTheUsersDataFolder) {
  // Neither folder is made here, so the program has to create the whole path itself.
  const std::filesystem::path data = dir.path() / "data", home = dir.path() / "home";
  const struct {
    std::string env;
    std::filesystem::path folder;
  } cases[] = {
      {"env XDG_DATA_HOME=" + data.string(), data / "RunnerStudio/runner"},
      {"env -u XDG_DATA_HOME HOME=" + home.string(), home / ".local/share/RunnerStudio/runner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    ASSERT_EQ(RunRunner("--headless --frames 2", err, c.env).exitCode, 0) << ReadFile(err);
    // The helper gives -1 if no database is in this folder, so a 1 also proves where the save
    // went.
    EXPECT_EQ(ReadStoreValue(c.folder, "LevelNumber"), 1);
    // Made for the player alone.
    const auto perms = std::filesystem::status(c.folder).permissions();
    // Masks out the owner's bits: a folder with mode 0700 leaves nothing, while 0750 would leave
    // the group's read and search bits and fail.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
  }
}

TEST_F(RunnerCliTest, AHeadlessScreenshotIsDrawnOffscreenAtTheScreensSize) {
  const std::filesystem::path png = dir.path() / "shot.png";
  // SDL unloads the GL driver with the window, and a sanitizer build's leak check would take
  // what the driver keeps for the process as leaks (the render tests pin it and check ours).
  const RunResult r =
      RunRunner("--headless --screen 1170x2532 --safe-area 141,102 --save-dir " + save.string() +
                    " --screenshot " + png.string() + " --at-frame 2",
                err, "env ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The PNG header: signature, then the image header's width and height (big-endian).
  const std::string bytes = ReadFile(png);
  // The width lies at bytes 16 to 19 and the height at 20 to 23, after 8 bytes of signature, 4 of
  // chunk length and 4 of chunk type. The size check must come before these are indexed.
  ASSERT_GT(bytes.size(), 24u);
  // The signature's first byte is not a letter, so the name starts at byte 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // The casts matter where char is signed: 1170 is stored as 00 00 04 92 in hex, and 92 would
  // otherwise be extended to a negative number and spoil the sum. As it is, 4 * 256 + 146 gives
  // 1170.
  const auto word = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  EXPECT_EQ(word(16), 1170u);
  EXPECT_EQ(word(20), 2532u);
}

TEST_F(RunnerCliTest, TheShippedContentChecksClean) {
  const RunResult r = RunRunner("--check-content", err);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The page plays its content as checked at its build: each scene read as it is first played.
// A bot's minute through three levels ends in the same state either way.
TEST_F(RunnerCliTest, ContentCheckedWhenPackagedPlaysAsCheckedContentDoes) {
  // Ends with --dump-state so that each run can put its own file next. The two runs also need
  // separate save folders, or the second would go on from the level the first had reached.
  const std::string play = "--headless --autoplay --seconds 60 --dump-state ";
  ASSERT_EQ(RunRunner(play + dump.string() + " --save-dir " + save.string(), err).exitCode, 0);
  const auto trusted = dir.path() / "trusted.json";
  ASSERT_EQ(RunRunner(play + trusted.string() + " --content-checked --save-dir " +
                          (dir.path() / "trusted").string(),
                      err)
                .exitCode,
            0)
      << ReadFile(err);
  const nlohmann::json state = ReadJson(trusted);
  // Makes sure that the bot got through at least two levels; a run stuck in the first scene would
  // compare equal without testing the later scenes.
  EXPECT_GE(state["store"]["LevelNumber"], 3);
  for (const auto& line : state["log"]) EXPECT_NE(line["level"], "error") << line;
  // Compares the whole dump, so a value that depends on the save folder or on --content-checked
  // must not be added to it.
  EXPECT_EQ(state, ReadJson(dump));
}

TEST_F(RunnerCliTest, TheContentSchemaFileIsWhatTheProgramPrints) {
  const RunResult r = RunRunner("--print-schema", err);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::filesystem::path file =
      std::filesystem::path(RUNNER_PATH).parent_path() / "content/schema.json";
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long texts on a mismatch; the
  // message says how to write the file again.
  EXPECT_TRUE(ReadFile(file) == r.out)
      << "content/schema.json is not what the program prints; write it again with "
         "build/default/app/runner --print-schema > content/schema.json";
  const nlohmann::json schema = nlohmann::json::parse(r.out);
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  // Every component of the registry with its fields, their types and what references name.
  const nlohmann::json& mesh = schema["$defs"]["MeshRenderer"]["properties"];
  EXPECT_EQ(mesh["castShadow"]["type"], "boolean");
  // A reference is a field whose x-reference tells what it may name: a kind of asset as here, a
  // scene object, or a component type such as Rigidbody.
  EXPECT_EQ(mesh["model"]["x-reference"], "model");
  EXPECT_EQ(schema["$defs"]["VirtualCamera"]["properties"]["follow"]["x-reference"], "object");
  EXPECT_EQ(schema["$defs"]["Joint"]["properties"]["connectedBody"]["x-reference"], "Rigidbody");
  // A lower bound, so adding a component type does not break the test.
  EXPECT_TRUE(schema["$defs"]["component"]["properties"]["type"]["enum"].size() > 40);
}

// A copy of the shipped content, for runs that change it.
std::filesystem::path CopyContent(const std::filesystem::path& to) {
  // The content is taken from beside the built program, the same folder that the schema test
  // reads.
  const std::filesystem::path shipped =
      std::filesystem::path(RUNNER_PATH).parent_path() / "content";
  // Without an overwrite option the copy throws if a file is already there, so the target must be
  // new or removed first.
  std::filesystem::copy(shipped, to, std::filesystem::copy_options::recursive);
  return to;
}

// Changes the first match and leaves later ones alone, so from must be long enough to pick the
// right place. The assertion catches content that has been reworded; without it a case would run
// on unchanged files.
void ReplaceInFile(const std::filesystem::path& file, const std::string& from,
                   const std::string& to) {
  std::string s = ReadFile(file);
  const size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
  std::ofstream(file) << s;
}

TEST_F(RunnerCliTest, TheLoopRangeComesFromTheContent) {
  const auto content = CopyContent(dir.path() / "content");
  ReplaceInFile(content / "scenes/startup.json", "\"LoopFromSceneIndex\": 1",
                "\"LoopFromSceneIndex\": 3");
  std::filesystem::create_directories(save);
  // Scenes 3 to 8 make a loop of six once the first eight levels are played. Level 9 is the first
  // past the end and gets scene 3, level 10 gets 4, and level 15, six after 9, gets 3 again.
  for (const auto& [level, scene] : {std::pair{9, 3}, {10, 4}, {15, 3}}) {
    WriteStore(save, {{"LevelNumber", level}});
    ASSERT_EQ(RunRunner(Args("--content " + content.string()), err).exitCode, 0) << level;
    EXPECT_EQ(ReadJson(dump)["scene"], scene) << level;
    // WriteStore inserts the same key in the next round and would fail on the row left by this
    // one, so the folder is emptied and made again.
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
  }
}

TEST_F(RunnerCliTest, BrokenContentIsRefusedWithOneLinePerFault) {
  const auto content = CopyContent(dir.path() / "content");
  // Two faults in two different files, to show that the check goes on after the first. A 0 must
  // not pass as false.
  ReplaceInFile(content / "scenes/startup.json", "\"IsDebug\": false", "\"IsDebug\": 0");
  ReplaceInFile(content / "scenes/level1.json", "\"M_Observer\"", "\"M_Observr\"");
  const RunResult check = RunRunner("--check-content --content " + content.string(), err);
  EXPECT_EQ(check.exitCode, 2);
  std::stringstream out(check.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  // The summary comes last and is taken off, so that the comparison below covers the fault lines
  // and their order alone.
  EXPECT_TRUE(lines.back().starts_with("2 faults in ")) << lines.back();
  lines.pop_back();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "scenes/startup.json:/objects/0/children/0/components/0/IsDebug: found the "
                       "number 0, expected a boolean",
                       "scenes/level1.json:/objects/2/components/0/type: unknown component type "
                       "\"M_Observr\""}));
  // A normal start must refuse the same content and not play on with the parts that are sound.
  EXPECT_EQ(RunRunner(Args("--content " + content.string()), err).exitCode, 2);
}

TEST_F(RunnerCliTest, ScriptsDumpMidwayAndFailOnObjectsTheyCannotClick) {
  const auto script = dir.path() / "script.txt";
  const auto mid = dir.path() / "mid.json";
  std::ofstream(script) << "wait 5.1\ndump " << mid.string() << "\nclick LevelText\n";
  // The run's length holds the script too: cut at --seconds 1, nothing after the wait runs.
  RunResult r = RunRunner(Args("--script " + script.string()), err);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(mid));
  EXPECT_EQ(ReadJson(dump)["frame"], 60);
  // Ten seconds leave room for the whole script, so this time the click is tried and ends the
  // program with exit code 2.
  r = RunRunner(
      "--headless --seconds 10 --save-dir " + save.string() + " --script " + script.string(), err);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, script.string() + ":3: \"LevelText\" does not receive pointer input\n");
  const nlohmann::json state = ReadJson(mid);
  // 5.1 seconds at 60 frames a second is frame 306, which shows that the dump is taken as soon as
  // the wait is over.
  EXPECT_EQ(state["frame"], 306);
  EXPECT_EQ(state["rewarded"]["available"], true);
  // Replaces the whole script. This fault is in the wording of a line, and it is reported with the
  // same file and line number prefix as a failed click.
  std::ofstream(script) << "wait x\n";
  EXPECT_EQ(RunRunner(Args("--script " + script.string()), err).err,
            script.string() + ":1: expected \"wait SECONDS\"\n");
}

// Content that fails the check is refused before play, with the same lines from --check-content
// and from a normal start.
TEST_F(RunnerCliTest, BadContentIsRefusedBeforePlay) {
  const std::filesystem::path outside = dir.path() / "outside.json";
  // Well-formed JSON, so the linked scene is refused for where it lies and not for a syntax error.
  std::ofstream(outside) << "{\"objects\": []}";
  std::string deep = "{\"name\": \"Deep\"}";
  // Each round wraps the text in one more parent, giving 100 levels of children around the
  // innermost object.
  for (int i = 0; i < 100; ++i) deep = "{\"name\": \"Deep\", \"children\": [" + deep + "]}";
  const struct {
    const char* name;
    // Breaks a fresh copy of the content. It is a std::function because some cases capture the
    // texts and paths made above, which a plain function pointer cannot hold.
    std::function<void(const std::filesystem::path&)> change;
    const char* line;
  } cases[] = {
      {"a key given twice",
       [](const auto& content) {
         ReplaceInFile(content / "scenes/startup.json", "\"IsDebug\": false",
                       "\"IsDebug\": false, \"IsDebug\": true");
       },
       "/components/0: the key \"IsDebug\" is given twice"},
      {"a whole number past 32 bits",
       [](const auto& content) {
         // The largest unsigned 64-bit number. Cut down to 32 bits it would turn into -1, so the
         // range must be checked before the value is narrowed.
         ReplaceInFile(content / "scenes/startup.json", "\"LoopFromSceneIndex\": 1",
                       "\"LoopFromSceneIndex\": 18446744073709551615");
       },
       "LoopFromSceneIndex: the number is out of range, expected a whole number from "
       "-2147483648 to 2147483647"},
      {"nesting without end",
       [&](const auto& content) { std::ofstream(content / "resources/Deep.json") << deep; },
       "resources/Deep.json:/children/0/children/0"},
      {"a NUL byte in a name",
       [](const auto& content) {
         // The doubled backslash writes the JSON escape itself into the file; the NUL byte appears
         // when the JSON is parsed.
         ReplaceInFile(content / "scenes/startup.json", "\"name\": \"", "\"name\": \"\\u0000");
       },
       "the name holds a NUL byte"},
      {"a scene linked from outside the content",
       [&](const auto& content) {
         // The link's path looks as if it were inside the content folder, so the fault shows up
         // only when the link is followed to its target.
         std::filesystem::create_symlink(outside, content / "scenes/linked.json");
         ReplaceInFile(content / "build.json", "\"scenes/startup.json\"",
                       "\"scenes/startup.json\", \"scenes/linked.json\"");
       },
       "the scene path \"scenes/linked.json\" leaves the content folder"},
      // What the game needs to run, which each file alone may lack.
      {"no screen manager",
       [](const auto& content) {
         // The object and its component stay in the file, so looking for the component alone would
         // not find this fault; the check has to take the active flag into account.
         ReplaceInFile(content / "scenes/startup.json", "\"name\": \"UIManager\"",
                       "\"name\": \"UIManager\", \"active\": false");
       },
       "scenes/startup.json: the start-up scene has no active object with UIManager, which shows "
       "every screen"},
      {"an inactive manager",
       [](const auto& content) {
         ReplaceInFile(content / "scenes/startup.json", "\"name\": \"M_Menu\"",
                       "\"name\": \"M_Menu\", \"active\": false");
       },
       "scenes/startup.json: the start-up scene has no active object \"M_Menu\" with M_Menu, which "
       "the game reaches through M_Menu::I()"},
      {"no root canvas",
       [](const auto& content) {
         ReplaceInFile(content / "scenes/startup.json", "\"rootCanvas\": \"Managers/Canvas\"",
                       "\"rootCanvas\": null");
       },
       "rootCanvas is not set, and the screens go under it"},
      {"a root canvas without a scaler",
       [](const auto& content) {
         // Two edits are needed: the canvas reference must name an object that exists, here one
         // with a Canvas alone, or the check would report an unknown name instead of the missing
         // scaler.
         ReplaceInFile(content / "scenes/startup.json", "\"rootCanvas\": \"Managers/Canvas\"",
                       "\"rootCanvas\": \"Bare\"");
         ReplaceInFile(content / "scenes/startup.json", "\"objects\": [",
                       "\"objects\": [{\"name\": \"Bare\", \"components\": [{\"type\": "
                       "\"Canvas\"}]}, ");
       },
       "/rootCanvas: the root canvas \"Bare\" has no CanvasScaler, which sizes every screen"},
      {"more levels than the build list",
       [](const auto& content) {
         // The build list holds the start-up scene and eight levels, 9 in all, so a count of 12
         // would lead to scenes that are not there.
         ReplaceInFile(content / "scenes/startup.json", "\"TotalSceneCount\": 9",
                       "\"TotalSceneCount\": 12");
       },
       "/TotalSceneCount: TotalSceneCount 12 is more than the 9 scenes of build.json"},
      {"a menu flow naming no screen",
       [](const auto& content) {
         // Replaces the second entry of the flow, which the expected line gives as index 1,
         // counting from zero.
         ReplaceInFile(content / "scenes/startup.json", "\"LevelEndUnlock\",", "\"Nowhere\",");
       },
       "/GameCompleteFlow/1: the screen Nowhere has no template \"Screens/Screen_Nowhere\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path content = dir.path() / "content";
    // Starts again from the shipped files, so that one case's damage does not carry over into the
    // next.
    std::filesystem::remove_all(content);
    CopyContent(content);
    c.change(content);
    const RunResult check = RunRunner("--check-content --content " + content.string(), err);
    EXPECT_EQ(check.exitCode, 2);
    // The check prints its faults on stdout, while a refused start prints them on stderr; the same
    // wording is looked for in both.
    EXPECT_NE(check.out.find(c.line), std::string::npos) << check.out;
    const RunResult start = RunRunner(Args("--content " + content.string()), err);
    EXPECT_EQ(start.exitCode, 2);
    EXPECT_NE(start.err.find(c.line), std::string::npos) << start.err;
    // The store is created when a game starts, so its absence shows that the refusal came first.
    // No case may create it, as the save folder is shared by them all.
    EXPECT_FALSE(std::filesystem::exists(save / "prefs.db")) << "nothing was played";
  }
}

}  // namespace
