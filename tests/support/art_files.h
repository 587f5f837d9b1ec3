// Art files made in tests: glTF models assembled from vertex arrays (as .glb or as .gltf with
// its buffer in a data URI), PNG pictures and WAV sounds, so each loader is tested on files
// whose every byte the test chose, and broken ones are made by breaking good ones.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

class GltfBuilder {
 public:
  GltfBuilder();
  // Appends the numbers as a buffer view with an accessor over it; returns the accessor.
  // type: "SCALAR", "VEC2", "VEC3", "VEC4" or "MAT4"; component: 5126 float, 5125 uint, 5123
  // ushort, 5121 ubyte.
  int Accessor(const void* data, size_t bytes, int component, const std::string& type,
               size_t count);
  int Floats(const std::vector<float>& values, const std::string& type, size_t width);

  nlohmann::json doc;
  std::vector<uint8_t> bin;

  std::vector<uint8_t> Glb() const;
  // The document with its buffer inline (base64), as a .gltf file's text.
  std::string Gltf() const;
};

// A unit quad in XY facing +Z, with one material of this colour (and this texture as a PNG
// inside the file, when given): the smallest whole model.
GltfBuilder QuadModel(const std::vector<float>& rgba = {0.9f, 0.2f, 0.1f, 1.0f},
                      const std::vector<uint8_t>& png = {});

// A strip one unit wide and two tall standing on the origin in XY, skinned to two bones: "Root"
// at the origin holds the lower half, "Tip" one unit up the upper half. Its one clip, "Bend",
// turns Tip from upright at 0 s to lying along +X (-90 degrees about Z) at 1 s.
GltfBuilder BendingStrip();

std::vector<uint8_t> Png(int width, int height, const std::vector<uint8_t>& rgba);
// A WAV file of 16-bit PCM (or 8-bit when bits is 8) samples, interleaved by channel.
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, int rate, int channels,
                         int bits = 16);

}  // namespace testing_support
