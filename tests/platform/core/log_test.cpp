#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// A fault met every frame for a long run keeps the log small: a line equal to the one before it
// counts up, and past the cap lines are counted as dropped.
TEST(LogRecorderTest, RepeatsAreCountedAndTheLinesCapped) {
  LogRecorder log;
  for (int i = 0; i < 60000; ++i) Log::Error("cannot save");
  Log::Warning("cannot save");
  for (size_t i = 0; i < LogRecorder::kMaxLines + 10; ++i) Log::Info("line " + std::to_string(i));

  ASSERT_EQ(log.Lines().size(), LogRecorder::kMaxLines);
  EXPECT_EQ(log.Lines()[0].repeats, 60000);
  EXPECT_EQ(log.Lines()[1].repeats, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 60000);
  EXPECT_EQ(log.Lines().back().text, "line " + std::to_string(LogRecorder::kMaxLines - 3));
  EXPECT_EQ(log.Dropped(), 12);
}

TEST(LogTest, PrintableEscapesControlCharactersOnly) {
  EXPECT_EQ(Printable(std::string("a\nb\x1b[2J\x7f\0z", 10)), "a\\x0ab\\x1b[2J\\x7f\\x00z");
  EXPECT_EQ(Printable("h\xc3\xa9llo \"quoted\""), "h\xc3\xa9llo \"quoted\"");
}

}  // namespace
}  // namespace engine
