// The text cache: one texture per text and size while it is used, freed once unused.
#include <cstdlib>

#include "render_fixture.h"

namespace render_test {
namespace {

using TextCacheTest = RenderTest;

TEST_F(TextCacheTest, ReusesATextureWhileTheTextStaysTheSame) {
  engine::TextCache cache;
  const engine::TextTexture first = cache.Get("Level 1", 32, 0, engine::TextAlign::Left);
  ASSERT_NE(first.texture, 0u);
  EXPECT_GT(first.width, first.height);
  EXPECT_EQ(cache.Get("Level 1", 32, 0, engine::TextAlign::Left).texture, first.texture);
  EXPECT_EQ(cache.Count(), 1u);
  const engine::TextTexture bigger = cache.Get("Level 1", 64, 0, engine::TextAlign::Left);
  EXPECT_NE(bigger.texture, first.texture);
  EXPECT_GT(bigger.height, first.height);
  EXPECT_NE(cache.Get("Level 2", 32, 0, engine::TextAlign::Left).texture, first.texture);
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_EQ(cache.Get("", 32, 0, engine::TextAlign::Left).texture, 0u) << "nothing to draw";
}

TEST_F(TextCacheTest, WrapsAtTheWidthGiven) {
  engine::TextCache cache;
  const auto line = cache.Get("one two three four", 20, 0, engine::TextAlign::Left);
  const auto wrapped = cache.Get("one two three four", 20, line.width / 2, engine::TextAlign::Left);
  EXPECT_LE(wrapped.width, line.width / 2);
  EXPECT_GE(wrapped.height, 2 * line.height - 2);
}

TEST_F(TextCacheTest, AWordWiderThanTheLineStaysWhole) {
  engine::TextCache cache;
  const auto word = cache.Get("Champion", 20, 0, engine::TextAlign::Center);
  const auto narrow = cache.Get("Champion", 20, word.width / 2, engine::TextAlign::Center);
  EXPECT_EQ(narrow.height, word.height);
  EXPECT_EQ(narrow.width, word.width);
}

TEST_F(TextCacheTest, FreesTexturesNotUsedForAWhile) {
  engine::TextCache cache;
  cache.Get("gone", 20, 0, engine::TextAlign::Left);
  for (int frame = 0; frame < 200; ++frame) {
    cache.Get("kept", 20, 0, engine::TextAlign::Left);
    cache.EndFrame();
  }
  EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(TextCacheTest, ABadFontSettingIsNamedInTheError) {
  const char* previous = std::getenv("RUNNER_FONT");
  const std::string kept = previous ? previous : "";
  setenv("RUNNER_FONT", "no-such-font.ttf", 1);
  try {
    engine::TextCache::FindFont();
    ADD_FAILURE() << "a missing font file was accepted";
  } catch (const engine::RenderError& e) {
    EXPECT_NE(std::string(e.what()).find("RUNNER_FONT"), std::string::npos) << e.what();
  }
  if (previous)
    setenv("RUNNER_FONT", kept.c_str(), 1);
  else
    unsetenv("RUNNER_FONT");
}

}  // namespace
}  // namespace render_test
