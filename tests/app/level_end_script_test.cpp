// The shipped content as a player gets it, debug switch off, played through the program with a
// script: money added in a level with the add-money button, the level run to its finish, the
// multiplier screen claimed after a watched video, the unlock screen, back at the start screen
// an upgrade bought with that money; the store then holds what the game says it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;

TEST(LevelEndScriptTest, MoneyEarnedInALevelIsMultipliedThenBuysAnUpgrade) {
  testing_support::TempDir dir;
  const std::filesystem::path content =
      std::filesystem::path(RUNNER_PATH).parent_path() / "content";
  {
    std::ifstream startup(content / "scenes/startup.json");
    std::stringstream text;
    text << startup.rdbuf();
    ASSERT_NE(text.str().find("\"IsDebug\": false"), std::string::npos);
  }
  auto file = [&](const char* name) { return (dir.path() / name).string(); };
  const std::string canvas = "Managers/Canvas/";
  const std::string upgrades = canvas + "Screen_MainMenu/Container_UpgradeSystem/";
  std::ofstream(file("play.txt"))
      << "wait 1\n"
      << "dump " << file("start.json") << "\n"
      << "drag " << canvas << "Screen_MainMenu/Container_TutorialDragToPlay 0 -200 0.2\n"
      << "click " << canvas << "Screen_Game/Button_DebugAddMoney\n"
      << "click " << canvas << "Screen_Game/Button_DebugAddMoney\n"
      << "dump " << file("playing.json") << "\n"
      << "wait 25\n"
      << "dump " << file("multiplier.json") << "\n"
      << "click " << canvas
      << "Screen_LevelEndMultiplyCollectedMoney/Buttons/"
         "Button_LevelEndMultiplyCollectedMoney_Claim\n"
      << "click Managers/OverlayCanvas/RewardedAdsContainer/Button_RewardedWatched\n"
      << "wait 5\n"
      << "dump " << file("unlock.json") << "\n"
      << "click " << canvas << "Screen_LevelEndUnlock/Button_LevelEndUnlock_NextLevel\n"
      << "dump " << file("complete.json") << "\n"
      << "click " << canvas << "Screen_CompleteMenu/Button_NextLevel\n"
      << "wait 1\n"
      << "dump " << file("menu.json") << "\n"
      << "click " << upgrades << "Button_UpgradeSpeed\n"
      << "wait 1\n";
  const std::string command = std::string(RUNNER_PATH) + " --headless --save-dir " + file("save") +
                              " --script " + file("play.txt") + " --dump-state " +
                              file("end.json") + " 2>" + file("stderr.txt");
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(file("stderr.txt")).rdbuf();
  auto state = [&](const char* name) { return json::parse(std::ifstream(file(name))); };

  // A fresh install: nothing on, no money; the debug widgets are gone.
  const json start = state("start.json");
  EXPECT_EQ(start["screens"], json::array({"MainMenu"}));
  EXPECT_EQ(start["store"]["TotalMoney"], 0);
  EXPECT_EQ(start["store"]["IsSoundFxActive"], 0);
  EXPECT_EQ(start["store"].value("IsHapticActive", 0), 0);  // absent means off

  const json playing = state("playing.json");
  EXPECT_EQ(playing["screens"], json::array({"Game"}));
  EXPECT_EQ(playing["money"]["collected"], 200);
  EXPECT_EQ(playing["store"]["TotalMoney"], 200);

  // The coins the runner ran through on its way add to the two presses.
  const json multiplier = state("multiplier.json");
  EXPECT_EQ(multiplier["screens"][0], "LevelEndMultiplyCollectedMoney");
  const int collected = multiplier["money"]["collected"];
  EXPECT_GE(collected, 200);
  EXPECT_EQ(multiplier["store"]["TotalMoney"], collected);
  EXPECT_EQ(multiplier["store"]["LevelNumber"], 2);

  // The claim paid the extra share of one of the multipliers 2x to 5x.
  const json unlock = state("unlock.json");
  EXPECT_EQ(unlock["screens"][0], "LevelEndUnlock");
  const int claimed = unlock["store"]["TotalMoney"];
  EXPECT_EQ(claimed % collected, 0) << claimed;
  EXPECT_GE(claimed / collected, 2);
  EXPECT_LE(claimed / collected, 5);
  EXPECT_EQ(state("complete.json")["screens"][0], "CompleteMenu");
  EXPECT_EQ(state("menu.json")["screens"], json::array({"MainMenu"}));

  const json end = state("end.json");
  EXPECT_EQ(end["store"]["Speed"], 1);
  EXPECT_EQ(end["store"]["TotalMoney"], claimed - 100);
  EXPECT_EQ(end["store"]["LevelNumber"], 2);
  EXPECT_EQ(end["store"]["LevelNumberFake"], 2);
  EXPECT_EQ(end["store"].value("Power", 0), 0);
  for (const json& line : end["log"]) EXPECT_NE(line["level"], "error") << line;
}

}  // namespace
