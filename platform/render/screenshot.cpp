/*
 * Rejects a pixel buffer that is not exactly width * height * 4 bytes, then has stb_image_write
 * store it as unpadded rows.
 */
#include "platform/render/screenshot.h"

#include <stb_image_write.h>

namespace engine {

bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<unsigned char>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
    return false;
  return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
