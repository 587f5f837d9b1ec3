// The level generator: the same seed gives the same files, every level is played to its finish
// by the bot, and the curve makes later levels longer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "app/editor/content_format.h"
#include "app/level_generator.h"
#include "game/game_types.h"
#include "platform/content/engine_types.h"
#include "tests/support/temp_dir.h"

namespace {

using editor::Json;

// The success flag is dropped, so a caller that needs the file to be there has to check the text
// itself.
std::string Read(const std::filesystem::path& file) {
  bool ok = false;
  return editor::ReadFileText(file, ok);
}

// Waits for the program to end and gives its exit code, or -1 when it did not exit normally.
// Sending stderr after stdout puts both in outFile, so one search covers them.
int RunProgram(const std::string& args, const std::filesystem::path& outFile) {
  const std::string command =
      std::string(RUNNER_PATH) + " " + args + " >" + outFile.string() + " 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The z of the first finish in the level's object list, or -1 when there is none.
double FinishZ(const std::filesystem::path& file) {
  const Json level = Json::parse(Read(file));
  for (const Json& o : level["objects"])
    if (o.value("template", "") == "Level/Finish") return o["position"][2].get<double>();
  return -1;
}

TEST(Generator, TheSameSeedGivesTheSameLevelsEachFinishedByTheBot) {
  testing_support::TempDir dir;
  const std::string content = std::string(" --content ") + RUNNER_CONTENT_DIR;
  const std::filesystem::path out = dir.path() / "out.txt";
  for (const char* folder : {"a", "b", "c"}) {
    // Folders a and b share seed 7 and c gets 8, which gives one pair that must match and one that
    // must differ.
    const std::string seed = folder[0] == 'c' ? "8" : "7";
    ASSERT_EQ(RunProgram(content + " --generate-levels 3 --seed " + seed + " --levels-out " +
                             (dir.path() / folder).string(),
                         out),
              0)
        << Read(out);
    size_t finished = 0;
    // Stepping one past each match keeps find from returning the same one for ever.
    for (size_t at = 0; (at = Read(out).find("finished by the bot", at)) != std::string::npos; ++at)
      ++finished;
    EXPECT_EQ(finished, 3u) << Read(out);
  }
  for (const char* name : {"generated_01.json", "generated_02.json", "generated_03.json"}) {
    const std::string a = Read(dir.path() / "a" / name);
    // Two empty texts would pass the equality below, so an empty file stops the test here.
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, Read(dir.path() / "b" / name)) << name;
    EXPECT_NE(a, Read(dir.path() / "c" / name)) << name;
  }
  EXPECT_LT(FinishZ(dir.path() / "a/generated_01.json"),
            FinishZ(dir.path() / "a/generated_03.json"));
}

TEST(Generator, ALevelWithoutAFinishIsNotFinishedByTheBot) {
  // The other test starts the program; this one calls the generator in its own process, so it
  // registers the component types itself.
  engine::RegisterEngineTypes(engine::Registry::Global());
  game::RegisterGameTypes(engine::Registry::Global());
  std::string why;
  auto level = app::ComposeLevel(RUNNER_CONTENT_DIR, 0, 1, 3, 0, why);
  ASSERT_TRUE(level) << why;
  // A copy, so that erasing from it leaves the level's own document with its finish.
  Json document = level->Document();
  Json& objects = document["objects"];
  // Erasing moves the next object into slot i, and i-- cancels the loop's step so it is looked at
  // too. At slot 0 the unsigned index wraps round and ++i brings it back to 0.
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].value("template", "") == "Level/Finish") objects.erase(i--);
  // The untouched level comes first as a control: with it finished, the failure below can be put
  // down to the missing finish.
  EXPECT_TRUE(
      app::FinishedByBot(RUNNER_CONTENT_DIR, "scenes/test.json", level->Document(), 60, why))
      << why;
  EXPECT_FALSE(app::FinishedByBot(RUNNER_CONTENT_DIR, "scenes/test.json", document, 30, why));
  EXPECT_NE(why.find("did not reach the finish"), std::string::npos) << why;
}

}  // namespace
