// Hazards played through the program with a script, as a player meets them on the third shipped
// level: running straight on fails the run at a hazard, a watched continue runs on past it, the
// next hazard fails it again and a retry plays the level from its start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;

TEST(HazardScriptTest, AHazardFailsTheRunAContinueRunsOnAndARetryStartsTheLevelAgain) {
  testing_support::TempDir dir;
  auto file = [&](const char* name) { return (dir.path() / name).string(); };
  std::filesystem::create_directories(file("save"));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "save/prefs.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT INTO prefs VALUES('LevelNumber', 3), ('IsHapticActive', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string start =
      "drag Managers/Canvas/Screen_MainMenu/Container_TutorialDragToPlay 0 -200 0.2\n";
  std::ofstream(file("play.txt"))
      // Past the rewarded video's reload time, so the fail screen offers the continue.
      << "wait 6\n"
      << start << "wait 8\n"
      << "dump " << file("failed.json") << "\n"
      << "click Managers/Canvas/Screen_FailMenu/Button_Continue\n"
      << "click Managers/OverlayCanvas/RewardedAdsContainer/Button_RewardedWatched\n"
      << "wait 0.5\n"
      << "dump " << file("continued.json") << "\n"
      << "wait 10\n"
      << "dump " << file("failed-again.json") << "\n"
      << "click Managers/Canvas/Screen_FailMenu/Button_Retry\n"
      << "wait 0.5\n"
      << "dump " << file("retried.json") << "\n"
      << start << "wait 1\n";
  const std::string command = std::string(RUNNER_PATH) + " --headless --save-dir " + file("save") +
                              " --script " + file("play.txt") + " --dump-state " +
                              file("end.json") + " 2>" + file("stderr.txt");
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(file("stderr.txt")).rdbuf();
  auto state = [&](const char* name) { return json::parse(std::ifstream(file(name))); };

  const json failed = state("failed.json");
  EXPECT_EQ(failed["scene"], 3);
  EXPECT_EQ(failed["screens"], json::array({"FailMenu"}));
  EXPECT_EQ(failed["flags"]["GameHasFailed"], true);
  EXPECT_EQ(failed["runner"]["animatorState"], "Lose");
  const float failedAt = failed["runner"]["position"][2];
  EXPECT_GT(failedAt, 5.0f);
  // The hazard's haptic, vibration being on: an error notification and a long vibration.
  EXPECT_EQ(failed["haptics"].back()["plugin"], "android");
  EXPECT_EQ(failed["haptics"].back()["ms"], 250);
  EXPECT_EQ(failed["analytics"].back()["completed"], false);

  const json continued = state("continued.json");
  EXPECT_EQ(continued["screens"], json::array({"Game"}));
  EXPECT_EQ(continued["flags"]["GameHasFailed"], false);
  EXPECT_EQ(continued["runner"]["animatorState"], "Walk");
  EXPECT_GT(continued["runner"]["position"][2].get<float>(), failedAt + 1.0f);

  const json again = state("failed-again.json");
  EXPECT_EQ(again["screens"], json::array({"FailMenu"}));
  EXPECT_GT(again["runner"]["position"][2].get<float>(), failedAt + 5.0f);

  // The retry loads the level again: a fresh runner at the start and cleared flags.
  const json retried = state("retried.json");
  EXPECT_EQ(retried["scene"], 3);
  EXPECT_EQ(retried["screens"], json::array({"MainMenu"}));
  EXPECT_EQ(retried["flags"]["GameHasFailed"], false);
  EXPECT_EQ(retried["flags"]["GameHasStarted"], false);
  EXPECT_LT(retried["runner"]["position"][2].get<float>(), 0.5f);
  EXPECT_EQ(retried["store"]["LevelNumber"], 3);

  const json end = state("end.json");
  EXPECT_EQ(end["screens"], json::array({"Game"}));
  EXPECT_EQ(end["flags"]["GameHasStarted"], true);
  for (const json& line : end["log"]) EXPECT_NE(line["level"], "error") << line;
}

}  // namespace
