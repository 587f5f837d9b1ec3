/*
 * Builds small asset files in memory for tests: glTF models, PNG images and WAV sounds. A
 * GltfBuilder gathers a model in two places, the JSON in doc and the raw vertex data in bin;
 * Accessor and Floats append to both and return the index by which the JSON refers to the data.
 * Once the description is filled in, Glb or Gltf adds the buffer entry to a copy and serialises
 * it. QuadModel and BendingStrip return filled builders, which a caller can still change before
 * writing them out.
 */
#include "tests/support/art_files.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

// Debian's libstb.so exports it, but the header declares it only with the implementation.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int strideBytes,
                                                int width, int height, int channels, int* size);

namespace testing_support {

namespace {

// Writes the lowest byte first whatever the machine's own byte order, as both GLB and WAV need: 2
// becomes 02 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::string Base64(const std::vector<uint8_t>& data) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    // Packs three bytes into 24 bits, with zeros for those past the end, and cuts them into four
    // groups of six. A lone byte 0x4D gives 0x4D0000, so the groups are 19 and 16 and the text is
    // TQ==. Empty data gives an empty string.
    const uint32_t n = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                       (i + 2 < data.size() ? data[i + 2] : 0);
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += i + 1 < data.size() ? kAlphabet[n >> 6 & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

}  // namespace

GltfBuilder::GltfBuilder() {
  // The one scene names node 0 as its root, so a model's first node must be the top of its tree.
  // The extra braces around the scene make a list of one object.
  doc = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", {{{"nodes", {0}}}}}};
}

int GltfBuilder::Accessor(const void* data, size_t bytes, int component, const std::string& type,
                          size_t count) {
  while (bin.size() % 4) bin.push_back(0);
  // Taken after the padding, so each block starts on a multiple of 4, as float data requires: with
  // 6 bytes in bin, the next block starts at 8.
  const size_t offset = bin.size();
  const auto* p = static_cast<const uint8_t*>(data);
  // The bytes are copied, so the caller's data need not outlive the call.
  bin.insert(bin.end(), p, p + bytes);
  doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
  // The view pushed just above is the last one, so its index is the size less one; this step must
  // follow that one.
  doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                              {"componentType", component},
                              {"type", type},
                              {"count", count}});
  return static_cast<int>(doc["accessors"].size()) - 1;
}

int GltfBuilder::Floats(const std::vector<float>& values, const std::string& type, size_t width) {
  // width is the number of floats per element and has to agree with type, which is not checked: 12
  // floats as VEC3 make 4 elements.
  const int a = Accessor(values.data(), values.size() * 4, 5126, type, values.size() / width);
  if (type == "VEC3") {
    // glTF wants bounds on positions; harmless on the others.
    std::vector<float> low(3, 1e30f), high(3, -1e30f);
    for (size_t i = 0; i < values.size(); ++i) {
      // Values run x, y, z, x and so on, so i % 3 picks the axis. The start values are far outside
      // normal positions, so the first element replaces them; an empty list would leave them in
      // place.
      low[i % 3] = std::min(low[i % 3], values[i]);
      high[i % 3] = std::max(high[i % 3], values[i]);
    }
    doc["accessors"][static_cast<size_t>(a)]["min"] = low;
    doc["accessors"][static_cast<size_t>(a)]["max"] = high;
  }
  return a;
}

std::vector<uint8_t> GltfBuilder::Glb() const {
  // A copy, so the builder stays as it was and can be written again or in the other form.
  nlohmann::json d = doc;
  d["buffers"] = {{{"byteLength", bin.size()}}};
  std::string json = d.dump();
  while (json.size() % 4) json += ' ';
  // Both chunks are padded to a multiple of 4, JSON with spaces so that it still parses and binary
  // data with zeros. The buffer's byteLength above stays the unpadded size.
  std::vector<uint8_t> body = bin;
  while (body.size() % 4) body.push_back(0);
  std::vector<uint8_t> out;
  Put32(out, 0x46546C67);  // "glTF"
  Put32(out, 2);
  // The whole file: a 12 byte header, then two chunks with 8 bytes of header each. Padded chunks
  // of 404 and 140 bytes give 12 + 8 + 404 + 8 + 140 = 572, so this has to come after the padding.
  Put32(out, static_cast<uint32_t>(12 + 8 + json.size() + 8 + body.size()));
  Put32(out, static_cast<uint32_t>(json.size()));
  Put32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  Put32(out, static_cast<uint32_t>(body.size()));
  Put32(out, 0x004E4942);  // "BIN"
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::string GltfBuilder::Gltf() const {
  nlohmann::json d = doc;
  d["buffers"] = {
      {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
  return d.dump();
}

GltfBuilder QuadModel(const std::vector<float>& rgba, const std::vector<uint8_t>& png) {
  GltfBuilder b;
  const std::vector<float> positions = {-0.5f, -0.5f, 0, 0.5f,  -0.5f, 0,
                                        0.5f,  0.5f,  0, -0.5f, 0.5f,  0};
  const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  // v runs downwards in glTF, so the bottom corners have v = 1 and the image stands upright.
  const std::vector<float> uvs = {0, 1, 1, 1, 1, 0, 0, 0};
  // Two triangles, counter-clockwise as seen from +z, the side the normals point to.
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  const int p = b.Floats(positions, "VEC3", 3);
  const int n = b.Floats(normals, "VEC3", 3);
  const int t = b.Floats(uvs, "VEC2", 2);
  const int i = b.Accessor(indices, sizeof indices, 5123, "SCALAR", 6);
  nlohmann::json material = {{"pbrMetallicRoughness", {{"baseColorFactor", rgba}}}};
  // Without an image the material has its colour alone. With one, the two index 0 links lead from
  // material to texture to image.
  if (!png.empty()) {
    b.doc["images"] = {
        {{"mimeType", "image/png"}, {"uri", "data:image/png;base64," + Base64(png)}}};
    b.doc["textures"] = {{{"source", 0}}};
    material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  }
  b.doc["materials"] = {material};
  b.doc["meshes"] = {{{"name", "Quad"},
                      {"primitives",
                       {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TEXCOORD_0", t}}},
                         {"indices", i},
                         {"material", 0}}}}}};
  b.doc["nodes"] = {{{"name", "Quad"}, {"mesh", 0}}};
  return b;
}

// A strip skinned to two joints, with one animation that turns the upper joint a quarter turn in
// one second.
GltfBuilder BendingStrip() {
  GltfBuilder b;
  // Five rows of two vertices from y = 0 to 2; the lower rows follow Root, the upper Tip, the
  // middle row half each.
  std::vector<float> positions, normals, weights;
  std::vector<uint8_t> joints;
  std::vector<uint16_t> indices;
  for (int row = 0; row <= 4; ++row) {
    const float y = 0.5f * row;
    // Tip's share by row is 0, 0, 0.5, 1, 1, and Root gets the rest, so the weights always add up
    // to 1.
    const float tip = row < 2 ? 0.0f : row == 2 ? 0.5f : 1.0f;
    for (const float x : {-0.5f, 0.5f}) {
      positions.insert(positions.end(), {x, y, 0});
      normals.insert(normals.end(), {0, 0, 1});
      // These are places in the skin's joint list, not node numbers: 0 is Root (node 1) and 1 is
      // Tip (node 2).
      joints.insert(joints.end(), {0, 1, 0, 0});
      weights.insert(weights.end(), {1.0f - tip, tip, 0, 0});
    }
    if (row < 4) {
      const auto v = static_cast<uint16_t>(row * 2);
      // Two triangles between this row and the next, so the last row starts none. Row 1 has v = 2
      // and gives 2, 3, 5 and 2, 5, 4.
      for (const uint16_t k : {0, 1, 3, 0, 3, 2}) indices.push_back(static_cast<uint16_t>(v + k));
    }
  }
  const int p = b.Floats(positions, "VEC3", 3);
  const int n = b.Floats(normals, "VEC3", 3);
  const int w = b.Floats(weights, "VEC4", 4);
  const int j = b.Accessor(joints.data(), joints.size(), 5121, "VEC4", joints.size() / 4);
  const int i = b.Accessor(indices.data(), indices.size() * 2, 5123, "SCALAR", indices.size());
  // Inverse bind matrices: Root at the origin, Tip one unit up.
  const std::vector<float> inverseBind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                          1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
  const int ib = b.Floats(inverseBind, "MAT4", 16);
  const float half = std::sqrt(0.5f);
  const int times = b.Floats({0.0f, 1.0f}, "SCALAR", 1);
  // Quaternions in x, y, z, w order: from no turn to -90 degrees about z, which swings the tip
  // towards +x. There must be one for each key time.
  const int turns = b.Floats({0, 0, 0, 1, 0, 0, -half, half}, "VEC4", 4);
  b.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.8, 0.2, 1.0}}}},
                         {"doubleSided", true}}};
  b.doc["meshes"] = {
      {{"name", "Strip"},
       {"primitives",
        {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"JOINTS_0", j}, {"WEIGHTS_0", w}}},
          {"indices", i},
          {"material", 0}}}}}};
  b.doc["skins"] = {{{"name", "Bones"}, {"joints", {1, 2}}, {"inverseBindMatrices", ib}}};
  // The order fixes the numbers used elsewhere: the skin's joints are nodes 1 and 2, and the
  // animation channel turns node 2.
  b.doc["nodes"] = {{{"name", "Strip"}, {"mesh", 0}, {"skin", 0}, {"children", {1}}},
                    {{"name", "Root"}, {"children", {2}}},
                    {{"name", "Tip"}, {"translation", {0, 1, 0}}}};
  nlohmann::json sampler = {{"input", times}, {"output", turns}, {"interpolation", "LINEAR"}};
  nlohmann::json channel = {{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}};
  nlohmann::json bend = {{"name", "Bend"}};
  // push_back on a missing key creates a list, which glTF expects even for a single sampler or
  // channel.
  bend["samplers"].push_back(sampler);
  bend["channels"].push_back(channel);
  b.doc["animations"].push_back(bend);
  return b;
}

std::vector<uint8_t> Png(int width, int height, const std::vector<uint8_t>& rgba) {
  int size = 0;
  // Rows are width * 4 bytes with no gap, so rgba must hold width * height * 4 bytes. The encoder
  // allocates the result with malloc, hence the copy and the free.
  unsigned char* data = stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &size);
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

// Samples are interleaved, and samples.size() counts the values of all channels together. Any bits
// other than 8 takes the two-byte path below, so bits should be 8 or 16.
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, int rate, int channels, int bits) {
  const uint32_t bytesPerSample = static_cast<uint32_t>(bits / 8);
  const auto dataBytes = static_cast<uint32_t>(samples.size() * bytesPerSample);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The size leaves out the first 8 bytes of the 44 byte header: 200 bytes of samples give 236.
  Put32(out, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, 16);
  out.insert(out.end(), {1, 0, static_cast<uint8_t>(channels), 0});
  Put32(out, static_cast<uint32_t>(rate));
  // Bytes per second: 8000 Hz in 16-bit stereo is 8000 * 2 * 2 = 32000.
  Put32(out, static_cast<uint32_t>(rate * channels) * bytesPerSample);
  out.insert(out.end(),
             {static_cast<uint8_t>(channels * bits / 8), 0, static_cast<uint8_t>(bits), 0});
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, dataBytes);
  for (int16_t s : samples) {
    if (bits == 8) {
      // 8-bit WAV is unsigned with silence at 128, so the top byte is shifted up: -32768 becomes
      // 0, 0 becomes 128 and 32767 becomes 255.
      out.push_back(static_cast<uint8_t>((s >> 8) + 128));
    } else {
      out.push_back(static_cast<uint8_t>(s & 0xFF));
      out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  }
  return out;
}

}  // namespace testing_support
