/*
 * Renders strings with SDL_ttf and keeps the results as one-channel GL textures in a map. Get
 * looks a text up, has Rasterize make a missing one and stamps the entry with the current frame
 * number. EndFrame advances that number and frees entries whose stamp is too old, so it has to run
 * once a frame. Font opens a font once per pixel size and leaves it open until the destructor.
 */
#include "platform/render/text_cache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "platform/render/gl_program.h"

namespace engine {

namespace {

// About two seconds at 60 frames a second: a text that blinks keeps its texture.
constexpr long kKeepFrames = 120;

// Tried from top to bottom; within a folder that lists both, the bold face comes before the
// regular one.
constexpr const char* kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
    "/Library/Fonts/DejaVuSans-Bold.ttf",
};

int WrappedAlign(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
      return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Center:
      return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
  }
  return TTF_WRAPPED_ALIGN_LEFT;
}

// The font's hinting program runs for every glyph at its first use in a size: with it, the
// texts of a screen's first showing took 4 to 8 ms to draw at 1080x1920, without it about 1 ms.
// The game's texts are large, where hinting changes nothing one can see.
void Unhinted(TTF_Font* font) {
  TTF_SetFontHinting(font, TTF_HINTING_NONE);
}

}  // namespace

std::filesystem::path TextCache::FindFont() {
  // An empty variable counts as unset. One that is set but names no file throws instead of falling
  // back to the system fonts.
  if (const char* chosen = std::getenv("RUNNER_FONT"); chosen && *chosen) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(chosen, error))
      throw RenderError(std::string("RUNNER_FONT names no font file: ") + chosen);
    return chosen;
  }
  for (const char* path : kSystemFonts) {
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  throw RenderError(
      "no font found: install the DejaVu fonts (fonts-dejavu-core) or set RUNNER_FONT to a .ttf "
      "file");
}

TextCache::TextCache() : fontPath_(FindFont()) {
  if (TTF_Init() != 0) throw RenderError(std::string("SDL_ttf does not start: ") + TTF_GetError());
  TTF_Font* probe = TTF_OpenFont(fontPath_.c_str(), 16);
  if (!probe) {
    // The destructor does not run when the constructor throws, so SDL_ttf is shut down here.
    TTF_Quit();
    throw RenderError("the font " + fontPath_.string() + " does not open (" + TTF_GetError() +
                      "); set RUNNER_FONT to a .ttf file");
  }
  Unhinted(probe);
  // The probe is kept as the font of size 16, so the destructor closes it with the others.
  fonts_[16] = probe;
}

TextCache::~TextCache() {
  // Needs the GL context still current. Entries without a texture hold 0, which glDeleteTextures
  // ignores.
  for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture.texture);
  // Fonts must be closed before TTF_Quit shuts the library down.
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize) {
  if (auto found = fonts_.find(pixelSize); found != fonts_.end()) return found->second;
  TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (!font)
    throw RenderError("the font " + fontPath_.string() + " does not open at size " +
                      std::to_string(pixelSize) + ": " + TTF_GetError());
  Unhinted(font);
  fonts_[pixelSize] = font;
  return font;
}

const TextTexture& TextCache::Get(std::string_view text, int pixelSize, int wrapWidth,
                                  TextAlign align) {
  // The view borrows the caller's characters; a string of the cache's own is made only when a new
  // entry is stored.
  const KeyView key{text, pixelSize, wrapWidth, align};
  auto found = entries_.find(key);
  if (found == entries_.end())
    found = entries_
                .emplace(Key{std::string(text), pixelSize, wrapWidth, align},
                         Entry{Rasterize(key), frame_})
                .first;
  // A hit renews the stamp too, which is what keeps a text in use from being freed. The returned
  // reference stays good until EndFrame drops the entry, since map nodes do not move.
  found->second.lastUsed = frame_;
  return found->second.texture;
}

TextTexture TextCache::Rasterize(const KeyView& key) {
  // Returns a TextTexture with texture 0, which Get stores like any other result.
  if (key.text.empty() || key.pixelSize <= 0) return {};
  TTF_Font* font = Font(key.pixelSize);
  // Set before each rendering because texts of different alignment share the font of a size.
  TTF_SetFontWrappedAlign(font, WrappedAlign(key.align));
  // Lines break between words only: a word wider than the line overflows it whole.
  int wrap = key.wrapWidth > 0 ? key.wrapWidth : 0;
  // Measures the words one by one and widens the wrap width to the widest. With a wrap of 100 and
  // a word of 140 pixels, the text wraps at 140, so SDL_ttf has no reason to split that word.
  for (size_t start = 0; wrap > 0 && start < key.text.size();) {
    const size_t end = std::min(key.text.find_first_of(" \n", start), key.text.size());
    terminated_.assign(key.text.substr(start, end - start));
    int width = 0;
    if (TTF_SizeUTF8(font, terminated_.c_str(), &width, nullptr) == 0) wrap = std::max(wrap, width);
    start = end + 1;
  }
  // A string_view need not end in a null character, which SDL_ttf requires; the member string is
  // reused to save allocations.
  terminated_.assign(key.text);
  // A wrap width of 0 makes SDL_ttf break at newlines only.
  SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(
      font, terminated_.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
  if (!rendered) return {};
  // The fixed format puts alpha in the top 8 bits of a pixel, where the copy loop below reads it.
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!surface) return {};
  // Only the coverage matters: the glyphs are white, the colour comes from the Text.
  TextTexture t{0, surface->w, surface->h};
  // A side of 256 becomes 257 and 300 stays 300; for the first, uEnd is 256 / 257.
  const auto offPowerOfTwo = [](int side) {
    return std::has_single_bit(unsigned(side)) ? side + 1 : side;
  };
  const int texWidth = offPowerOfTwo(t.width), texHeight = offPowerOfTwo(t.height);
  t.uEnd = static_cast<float>(t.width) / static_cast<float>(texWidth);
  t.vEnd = static_cast<float>(t.height) / static_cast<float>(texHeight);
  // Zeroed first, so the added column or row stays blank.
  coverage_.assign(static_cast<size_t>(texWidth) * static_cast<size_t>(texHeight), 0);
  SDL_LockSurface(surface);
  for (int y = 0; y < t.height; ++y) {
    // Rows go bottom-up in the texture, as GL texture coordinates count.
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(surface->pixels) +
                                        static_cast<ptrdiff_t>(y) * surface->pitch);
    // In a text 20 rows high, surface row 0 goes to texture row 19. The surface is stepped by its
    // pitch, as its rows may be padded, while the output rows are exactly texWidth bytes.
    unsigned char* out = coverage_.data() + static_cast<size_t>(t.height - 1 - y) * texWidth;
    for (int x = 0; x < t.width; ++x) out[x] = static_cast<unsigned char>(row[x] >> 24);
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);

  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  // The default alignment of 4 would misread one-byte rows whose width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texWidth, texHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
               coverage_.data());
  // There are no mipmaps, and GL's default minifying filter would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

void TextCache::EndFrame() {
  ++frame_;
  // An entry last used in frame 10 survives while frame_ is at most 130 and is freed when it
  // becomes 131.
  std::erase_if(entries_, [this](auto& item) {
    if (frame_ - item.second.lastUsed <= kKeepFrames) return false;
    glDeleteTextures(1, &item.second.texture.texture);
    return true;
  });
}

}  // namespace engine
