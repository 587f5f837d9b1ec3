// A picture decoded from a PNG or JPEG file: 8-bit RGBA rows, top row first. UI images and
// model textures are both made of these; the renderer uploads each once.
//
//   std::string why;
//   auto image = DecodeImage(bytes, why);   // nullptr with the reason in `why`
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct ImageAsset {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Pictures larger than this on either side are refused: a phone's GPU may not take them, and a
// corrupt header could ask for gigabytes.
inline constexpr int kMaxImageSide = 4096;

std::shared_ptr<const ImageAsset> DecodeImage(std::span<const uint8_t> bytes, std::string& why);

}  // namespace engine
