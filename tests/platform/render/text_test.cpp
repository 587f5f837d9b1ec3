// The text cache: one texture per text and size while it is used, freed once unused.
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "render_fixture.h"

namespace render_test {
namespace {

using TextCacheTest = RenderTest;

// The texture name stands for identity here: a repeated request must hand back the same name,
// while a new size or a new text must get its own. The 32 and 64 requests share their text, so a
// cache keyed by the text alone would fail.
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
  // Four requests with text have made three entries: "Level 1" at 32, "Level 1" at 64 and "Level
  // 2" at 32. The repeat of the first added none.
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_EQ(cache.Get("", 32, 0, engine::TextAlign::Left).texture, 0u) << "nothing to draw";
}

TEST_F(TextCacheTest, WrapsAtTheWidthGiven) {
  engine::TextCache cache;
  const auto line = cache.Get("one two three four", 20, 0, engine::TextAlign::Left);
  // The unwrapped line is measured first and half its width becomes the limit, so the text needs
  // at least two lines whatever font is in use.
  const auto wrapped = cache.Get("one two three four", 20, line.width / 2, engine::TextAlign::Left);
  EXPECT_LE(wrapped.width, line.width / 2);
  // Two lines may come out up to 2 pixels shorter than twice the single line's height.
  EXPECT_GE(wrapped.height, 2 * line.height - 2);
}

// Wrapping breaks between words, so a limit half as wide as the word changes neither side of its
// texture.
TEST_F(TextCacheTest, AWordWiderThanTheLineStaysWhole) {
  engine::TextCache cache;
  const auto word = cache.Get("Champion", 20, 0, engine::TextAlign::Center);
  const auto narrow = cache.Get("Champion", 20, word.width / 2, engine::TextAlign::Center);
  EXPECT_EQ(narrow.height, word.height);
  EXPECT_EQ(narrow.width, word.width);
}

TEST_F(TextCacheTest, NoTextureSideIsAPowerOfTwo) {
  // Software GL builds other code for such a side, which the warm-up does not draw: a text a
  // power of two wide or tall is kept in a texture a texel larger, blank in the extra texel.
  engine::TextCache cache;
  int padded = 0;
  // The sweep is wide so that the text's width or height lands on a power of two at some sizes,
  // whatever the font's measures are.
  for (int size = 8; size <= 140; ++size) {
    const engine::TextTexture t = cache.Get("Level 1", size, 0, engine::TextAlign::Left);
    ASSERT_NE(t.texture, 0u);
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    SCOPED_TRACE("size " + std::to_string(size) + ": text " + std::to_string(t.width) + " x " +
                 std::to_string(t.height) + ", texture " + std::to_string(width) + " x " +
                 std::to_string(height));
    EXPECT_FALSE(std::has_single_bit(unsigned(width)) || std::has_single_bit(unsigned(height)));
    // A side of 64 becomes 65, while one of 63 stays 63. The reported text size stays 64, and uEnd
    // is then 64/65, so a quad drawn up to uEnd leaves the blank texel out.
    EXPECT_EQ(width, std::has_single_bit(unsigned(t.width)) ? t.width + 1 : t.width);
    EXPECT_EQ(height, std::has_single_bit(unsigned(t.height)) ? t.height + 1 : t.height);
    EXPECT_FLOAT_EQ(t.uEnd * static_cast<float>(width), static_cast<float>(t.width));
    EXPECT_FLOAT_EQ(t.vEnd * static_cast<float>(height), static_cast<float>(t.height));
    if (width == t.width && height == t.height) continue;
    ++padded;
    std::vector<unsigned char> texels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows are packed to 4 bytes by default: a row of 65 texels would take 68 and run past the end
    // of the vector, which holds exactly width times height bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    // These are sums of brightness, not counts of texels: one faint texel in the padding is enough
    // to fail.
    int outside = 0, inside = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        (x < t.width && y < t.height ? inside : outside) +=
            texels[size_t(y) * size_t(width) + size_t(x)];
    EXPECT_EQ(outside, 0) << "the extra texels show";
    EXPECT_GT(inside, 0) << "the glyphs are not in the text's corner";
  }
  // Without this the test would pass even if the padded branch had never run.
  EXPECT_GT(padded, 0) << "no size of the text had a side of a power of two";
}

TEST_F(TextCacheTest, FreesTexturesNotUsedForAWhile) {
  engine::TextCache cache;
  cache.Get("gone", 20, 0, engine::TextAlign::Left);
  // "gone" is asked for once and "kept" in each frame, so after 200 calls of EndFrame one entry
  // must be left.
  for (int frame = 0; frame < 200; ++frame) {
    cache.Get("kept", 20, 0, engine::TextAlign::Left);
    cache.EndFrame();
  }
  EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(TextCacheTest, ABadFontSettingIsNamedInTheError) {
  const char* previous = std::getenv("RUNNER_FONT");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = previous ? previous : "";
  setenv("RUNNER_FONT", "no-such-font.ttf", 1);
  try {
    engine::TextCache::FindFont();
    ADD_FAILURE() << "a missing font file was accepted";
  } catch (const engine::RenderError& e) {
    EXPECT_NE(std::string(e.what()).find("RUNNER_FONT"), std::string::npos) << e.what();
  }
  // A variable that was not set is removed again rather than left empty, so later tests in this
  // process find the environment as it was.
  if (previous)
    setenv("RUNNER_FONT", kept.c_str(), 1);
  else
    unsetenv("RUNNER_FONT");
}

}  // namespace
}  // namespace render_test
