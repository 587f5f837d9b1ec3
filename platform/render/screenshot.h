// Writes a frame read back from the renderer as a PNG file.
#pragma once

#include <filesystem>
#include <vector>

namespace engine {

// RGBA bytes, top row first; false when the file cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<unsigned char>& rgba);

}  // namespace engine
