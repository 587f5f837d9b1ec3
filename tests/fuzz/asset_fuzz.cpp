// Any bytes as a model (binary or JSON glTF), a picture and a sound: each loader gives an asset
// or a reason, never a crash, a hang or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/assets/image_asset.h"
#include "platform/assets/model.h"
#include "platform/audio/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the loader, so one corpus grows inputs for all of them.
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  std::string why;
  switch (data[0] % 4) {
    case 0:
    case 1: {
      // A .gltf may name other files; they are all missing here.
      const auto none = [](const std::string&, std::vector<uint8_t>&, std::string& reason) {
        reason = "no files";
        return false;
      };
      engine::DecodeModel(bytes, data[0] % 4 == 0 ? "m.glb" : "m.gltf", none, why);
      break;
    }
    case 2:
      engine::DecodeImage(bytes, why);
      break;
    default:
      engine::DecodeSound("s", bytes, why);
      break;
  }
  return 0;
}
