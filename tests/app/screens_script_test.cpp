// The screens around play driven through the program with a script, on a copy of the shipped
// content with the debug controls on: start by dragging on the tutorial area, open the settings
// over the in-level screen (whose backdrop then covers the settings button), close them, fail with the debug button
// and continue after a watched video.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;

// One run of the program feeds each check below: the script dumps the state at chosen moments, and
// the test reads the dumps once the process has ended.
TEST(ScreensScriptTest, APlayerGoesThroughTheScreensWithTheirOwnControls) {
  testing_support::TempDir dir;
  const std::filesystem::path content = dir.path() / "content";
  // The content is taken from beside the runner and copied with its subfolders, so the edit below
  // touches only the temporary copy.
  std::filesystem::copy(std::filesystem::path(RUNNER_PATH).parent_path() / "content", content,
                        std::filesystem::copy_options::recursive);
  {
    const std::filesystem::path startup = content / "scenes/startup.json";
    std::stringstream text;
    text << std::ifstream(startup).rdbuf();
    std::string scene = text.str();
    // The search needs this exact spacing and finds the first match only. A scene written
    // differently stops the test here, before the runner starts without the debug button.
    const size_t at = scene.find("\"IsDebug\": false");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of the text searched for: 9 for the quoted key, 2 for the colon and space,
    // 5 for "false".
    scene.replace(at, 16, "\"IsDebug\": true");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // runner reads it.
    std::ofstream(startup) << scene;
  }
  auto file = [&](const char* name) { return (dir.path() / name).string(); };
  const std::string game = "Managers/Canvas/Screen_Game/";
  std::ofstream(file("play.txt"))
      << "wait 1\n"
      << "drag Managers/Canvas/Screen_MainMenu/Container_TutorialDragToPlay 0 -200 0.2\n"
      << "dump " << file("started.json") << "\n"
      << "click " << game << "Button_Settings\n"
      << "dump " << file("settings.json") << "\n"
      << "click Managers/Canvas/Screen_Settings/Panel/Button_BackScreen\n"
      << "dump " << file("back.json") << "\n"
      << "wait 4\n"
      << "click " << game << "Container_Debug/Button_DebugGameFail\n"
      << "click Managers/Canvas/Screen_FailMenu/Button_Continue\n"
      << "dump " << file("offered.json") << "\n"
      << "click Managers/OverlayCanvas/RewardedAdsContainer/Button_RewardedWatched\n";
  const std::string command = std::string(RUNNER_PATH) + " --headless --content " +
                              content.string() + " --save-dir " + file("save") + " --script " +
                              file("play.txt") + " --dump-state " + file("end.json") + " 2>" +
                              file("stderr.txt");
  // A failed run stops here and prints the runner's stderr, because its dumps may be absent.
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(file("stderr.txt")).rdbuf();
  auto state = [&](const char* name) { return json::parse(std::ifstream(file(name))); };

  const json started = state("started.json");
  EXPECT_EQ(started["screens"], json::array({"Game"}));
  EXPECT_EQ(started["flags"]["GameHasStarted"], true);
  // The screen opened last comes first in the list, with the game still under it.
  EXPECT_EQ(state("settings.json")["screens"], json::array({"Settings", "Game"}));
  EXPECT_EQ(state("back.json")["screens"], json::array({"Game"}));
  const json offered = state("offered.json");
  EXPECT_EQ(offered["screens"], json::array({"FailMenu"}));
  EXPECT_EQ(offered["flags"]["GameHasFailed"], true);
  EXPECT_EQ(offered["rewarded"]["showing"], true);
  EXPECT_EQ(offered["timeScale"], 0.0);

  const json end = state("end.json");
  EXPECT_EQ(end["screens"], json::array({"Game"}));
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(end["rewarded"], (json{{"available", false}, {"showing", false}}));
  std::vector<std::string> warnings, answers;
  for (const json& line : end["log"]) {
    EXPECT_NE(line["level"], "error") << line;
    if (line["level"] == "warning") warnings.push_back(line["text"]);
    if (line["text"].get<std::string>().find("isWatched") != std::string::npos)
      answers.push_back(line["text"]);
  }
  // Comparing whole lists instead of sizes makes a failure print the stray texts.
  EXPECT_EQ(warnings, std::vector<std::string>{});
  // Exactly one answer is expected, so a reward given twice fails too.
  EXPECT_EQ(answers, std::vector<std::string>{"Continue isWatched:True"});
}

}  // namespace
