// Reading script files: every command's forms, and one precise line per bad line.
#include "app/script.h"

#include <gtest/gtest.h>

namespace {

using Kind = app::ScriptCommand::Kind;

TEST(ScriptTest, ReadsEveryCommandWithCommentsAndBlankLines) {
  // The literals join into one text of 13 lines. The last has no newline, so a final line that
  // just ends must still be read.
  const app::Script s = app::ParseScript(
      "# a comment\n"
      "wait 1.5\n"
      "\n"
      "frames 3   # trailing comment\n"
      "click Canvas/Screen_MainMenu/Button_Settings\n"
      "drag Container_TutorialDragToPlay 200 -10 0.5\n"
      "down 540 960\n"
      "down 1 10 20\n"
      "move 700.5 960 0.25\n"
      "move 1 30 40 1\n"
      "up\n"
      "up 1\n"
      "dump state.json",
      "s.txt");
  ASSERT_EQ(s.faults, std::vector<std::string>{});
  // These two checks stop the test on failure, since the indexing below needs all 11 commands.
  ASSERT_EQ(s.commands.size(), 11u);
  const auto& c = s.commands;
  EXPECT_EQ(c[0].kind, Kind::Wait);
  EXPECT_DOUBLE_EQ(c[0].seconds, 1.5);
  EXPECT_EQ(c[1].frames, 3);
  EXPECT_EQ(c[2].path, "Canvas/Screen_MainMenu/Button_Settings");
  EXPECT_EQ(c[3].kind, Kind::Drag);
  // For a drag, x and y hold the offset from the object at the path, not a screen position.
  EXPECT_FLOAT_EQ(c[3].x, 200);
  EXPECT_FLOAT_EQ(c[3].y, -10);
  EXPECT_DOUBLE_EQ(c[3].seconds, 0.5);
  // The count of numbers decides the form: "down 540 960" has two, so the finger is 0, while in
  // "down 1 10 20" the first of three is the finger and x is 10.
  EXPECT_EQ(c[4].finger, 0);
  EXPECT_FLOAT_EQ(c[4].y, 960);
  EXPECT_EQ(c[5].finger, 1);
  EXPECT_FLOAT_EQ(c[5].x, 10);
  EXPECT_FLOAT_EQ(c[6].x, 700.5f);
  // Four numbers here, so 1 is the finger and the last is the seconds; the three of the move
  // before leave the finger out.
  EXPECT_EQ(c[7].finger, 1);
  EXPECT_DOUBLE_EQ(c[7].seconds, 1);
  EXPECT_EQ(c[8].kind, Kind::Up);
  EXPECT_EQ(c[9].finger, 1);
  EXPECT_EQ(c[10].path, "state.json");
  EXPECT_EQ(c[10].line, 13);
}

TEST(ScriptTest, EachBadLineGivesOneFaultNamingIt) {
  const app::Script s = app::ParseScript(
      "jump 3\nwait\nwait -1\nwait soon\nframes 2.5\nclick\ndrag A 1 2\ndown 1 2 3 4\n"
      "move 1 2\nup x\ndump\nwait nan\nwait 1 2",
      "bad.txt");
  // A bad line leaves no partial command behind: "wait 1 2" is refused whole, not read as "wait
  // 1".
  EXPECT_TRUE(s.commands.empty());
  // Comparing the full list fixes the order and the count, and shows that parsing goes on after a
  // fault. "nan" is refused like a negative time, and "frames 2.5" is not rounded.
  EXPECT_EQ(s.faults, (std::vector<std::string>{
                          "bad.txt:1: unknown command \"jump\"",
                          "bad.txt:2: expected \"wait SECONDS\"",
                          "bad.txt:3: expected \"wait SECONDS\"",
                          "bad.txt:4: expected \"wait SECONDS\"",
                          "bad.txt:5: expected \"frames N\"",
                          "bad.txt:6: expected \"click PATH\"",
                          "bad.txt:7: expected \"drag PATH DX DY SECONDS\"",
                          "bad.txt:8: expected \"down [ID] X Y\"",
                          "bad.txt:9: expected \"move [ID] X Y SECONDS\"",
                          "bad.txt:10: expected \"up [ID]\"",
                          "bad.txt:11: expected \"dump FILE\"",
                          "bad.txt:12: expected \"wait SECONDS\"",
                          "bad.txt:13: expected \"wait SECONDS\"",
                      }));
}

}  // namespace
