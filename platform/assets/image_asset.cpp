/*
 * Turns the bytes of a PNG or JPEG file into RGBA pixels, or returns null with the reason. The
 * checks run from cheap to costly: signature, file size, the dimensions in the header, and only
 * then the full decode.
 */
#include "platform/assets/image_asset.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace engine {

namespace {

bool IsPng(std::span<const uint8_t> b) {
  static constexpr uint8_t kMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= sizeof kMagic && std::memcmp(b.data(), kMagic, sizeof kMagic) == 0;
}

// The start-of-image marker and the first byte of the next marker; the byte after that differs
// between files.
bool IsJpeg(std::span<const uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

}  // namespace

std::shared_ptr<const ImageAsset> DecodeImage(std::span<const uint8_t> bytes, std::string& why) {
  // Only the two formats the documentation promises, whatever else stb_image could read.
  if (!IsPng(bytes) && !IsJpeg(bytes)) {
    why = "not a PNG or JPEG image (bad magic)";
    return nullptr;
  }
  // stb_image takes the length as an int, so the cast below must not overflow.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    why = "the image file is too large";
    return nullptr;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The header first, so a huge picture is refused before anything is allocated for it.
  if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
    why = std::string("unreadable image: ") + stbi_failure_reason();
    return nullptr;
  }
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
    why = "the image is " + std::to_string(width) + "x" + std::to_string(height) +
          " pixels, more than " + std::to_string(kMaxImageSide) + " on a side";
    return nullptr;
  }
  // The 4 asks for four channels whatever the file holds, which the copy below relies on.
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) {
    why = std::string("unreadable image: ") + stbi_failure_reason();
    return nullptr;
  }
  auto image = std::make_shared<ImageAsset>();
  image->width = width;
  image->height = height;
  // The pixels belong to stb_image, so they are copied before being freed.
  image->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace engine
