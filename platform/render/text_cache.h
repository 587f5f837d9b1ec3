// Text rasterized with SDL2_ttf into single-channel textures (white glyph coverage, tinted when
// drawn), one per (string, pixel size, wrap width, alignment), made on first use and reused
// while the text does not change; textures unused for a couple of seconds are freed.
//
// The font is the file named by the RUNNER_FONT environment variable, or else the first of the
// system's DejaVu Sans fonts found in the usual font folders (Debian's fonts-dejavu-core).
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace engine {

struct TextTexture {
  GLuint texture = 0;
  // The text's size in pixels; 0 x 0 for an empty text (no texture).
  int width = 0;
  int height = 0;
  // Where the text ends in its texture, which is a texel wider or taller where the text's side
  // is a power of two: software GL builds other code for a texture with such a side, which the
  // first draw of each would wait for. The text is in the texture's lower left corner.
  float uEnd = 1.0f;
  float vEnd = 1.0f;
};

enum class TextAlign { Left, Center, Right };

class TextCache {
 public:
  // Finds the font and checks that it opens; throws RenderError naming RUNNER_FONT when not.
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of the text at this pixel size. Lines break at '\n' and, with wrapWidth above
  // 0, between words where a line would be wider than that many pixels (a longer word stays
  // whole); align places the lines of a text of several lines. Needs a current GL context.
  const TextTexture& Get(std::string_view text, int pixelSize, int wrapWidth, TextAlign align);
  // Ends a frame of use: textures not asked for lately are freed.
  void EndFrame();
  size_t Count() const { return entries_.size(); }

  // RUNNER_FONT if set (it must open), else the first system DejaVu font that exists.
  static std::filesystem::path FindFont();

 private:
  struct Key {
    std::string text;
    int pixelSize, wrapWidth;
    TextAlign align;
  };
  struct KeyView {
    std::string_view text;
    int pixelSize, wrapWidth;
    TextAlign align;
  };
  // Ordered by view so a lookup needs no string of its own.
  struct Less {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.text, k.pixelSize, k.wrapWidth, k.align}; }
    static KeyView View(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const KeyView x = View(a), y = View(b);
      if (x.pixelSize != y.pixelSize) return x.pixelSize < y.pixelSize;
      if (x.wrapWidth != y.wrapWidth) return x.wrapWidth < y.wrapWidth;
      if (x.align != y.align) return x.align < y.align;
      return x.text < y.text;
    }
  };
  struct Entry {
    TextTexture texture;
    long lastUsed = 0;
  };

  _TTF_Font* Font(int pixelSize);
  TextTexture Rasterize(const KeyView& key);

  std::filesystem::path fontPath_;
  std::map<int, _TTF_Font*> fonts_;
  std::map<Key, Entry, Less> entries_;
  std::vector<unsigned char> coverage_;
  std::string terminated_;
  long frame_ = 0;
};

}  // namespace engine
