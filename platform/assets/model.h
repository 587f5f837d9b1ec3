// A model read from a glTF 2.0 file (.glb, or .gltf with its buffers and images): triangle
// meshes with their materials (base colour, base-colour texture, alpha mode), the node tree,
// skins and animation clips. A mesh's opaque primitives whose materials differ only in their
// base colour are joined into one, each vertex carrying its part's colour, so that a figure
// made of a part per colour is drawn in one call. Read with tinygltf; every index, accessor and
// buffer range is checked here, as tinygltf leaves that to its caller, and the triangles are
// reordered with meshoptimizer for the GPU's vertex cache and fetch.
//
//   std::string why;
//   auto model = DecodeModel(bytes, "models/runner.glb", readFile, why);  // nullptr: see why
//   const ModelNode* arm = model->FindNode("ArmL");
//
// Limits (a file over one is refused with a line saying which): kMaxModelVertices vertices and
// kMaxModelIndices indices over all meshes, kMaxModelNodes nodes, kMaxSkinJoints joints in a
// skin, clips up to kMaxClipSeconds long, images up to kMaxImageSide pixels on a side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/image_asset.h"
#include "platform/math/color.h"
#include "platform/math/math.h"

namespace engine {

inline constexpr size_t kMaxModelVertices = 262144;
inline constexpr size_t kMaxModelIndices = 1048576;
inline constexpr size_t kMaxModelNodes = 1024;
inline constexpr size_t kMaxSkinJoints = 64;
inline constexpr float kMaxClipSeconds = 60.0f;

enum class AlphaMode { Opaque, Mask, Blend };

struct ModelMaterial {
  Color baseColor = Color::White();
  // Index into Model::images, or -1.
  int texture = -1;
  AlphaMode alphaMode = AlphaMode::Opaque;
  float alphaCutoff = 0.5f;
  // Drawn from behind as well (leaves, cards, flags).
  bool doubleSided = false;
};

struct ModelVertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec2 uv{0.0f};
  // The skin's joints that move this vertex and how much; all zero for a mesh without a skin.
  uint8_t joints[4] = {0, 0, 0, 0};
  // Times the material's base colour, 0-255 for 0-1: the colour of its part where parts of a
  // mesh that differ only in their base colour were joined into one primitive, else white.
  uint8_t color[4] = {255, 255, 255, 255};
  Vec4 weights{0.0f};
};

struct ModelPrimitive {
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;
  int material = -1;  // index into Model::materials, or -1 for plain white
  Bounds bounds;      // in the mesh's own space
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
  std::string name;
  int parent = -1;
  int mesh = -1;
  int skin = -1;
  Vec3 translation{0.0f};
  Quat rotation = kIdentityQuat;
  Vec3 scale{1.0f};
  // In the model's space, at rest.
  Mat4 world{1.0f};
  // The parts of this node's own mesh: parts[firstPart, firstPart + partCount).
  size_t firstPart = 0, partCount = 0;
  // A coarser version of this node's mesh, drawn in its place while the node's box is smaller
  // than `coarseBelow` of the screen's height: a node with a mesh and the same skin, or -1.
  // Named by the node's extras: {"coarse": "FigureFar", "coarseBelow": 0.1}.
  int coarse = -1;
  float coarseBelow = 0.0f;
  // Another node's coarse version: left out when the whole model is drawn.
  bool isCoarse = false;
};

// One primitive where a node puts it, in the model's space at rest.
struct ModelPart {
  int node;
  int mesh;
  int primitive;
  Mat4 transform;
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;  // node indices
  std::vector<Mat4> inverseBind;
  // Per joint, the farthest its vertices lie from it at rest (-1: it moves none), so a posed
  // mesh is bounded by its joints wherever they go.
  std::vector<float> reach;
};

struct ClipChannel {
  enum class Path { Translation, Rotation, Scale };
  int node = -1;
  Path path = Path::Translation;
  bool step = false;  // held until the next key rather than interpolated
  std::vector<float> times;
  std::vector<Vec4> values;  // xyz, or a rotation's xyzw
};

struct ModelClip {
  std::string name;
  float length = 0.0f;
  std::vector<ClipChannel> channels;
};

class Model {
 public:
  std::vector<std::shared_ptr<const ImageAsset>> images;
  std::vector<ModelMaterial> materials;
  std::vector<ModelMesh> meshes;
  std::vector<ModelNode> nodes;
  std::vector<ModelPart> parts;
  std::vector<ModelSkin> skins;
  std::vector<ModelClip> clips;

  // The node of that name, or else the first node drawing a mesh of that name; nullptr if none.
  const ModelNode* FindNode(std::string_view name) const;
  const ModelClip* FindClip(std::string_view name) const;
  // The box around a node's own parts (nullptr: every part of the model), in that node's space.
  Bounds BoundsOf(const ModelNode* node) const;
};

// Reads a file a .gltf names (its buffers and images), by a path relative to the content folder;
// false with the reason in `why`.
using ModelFileReader =
    std::function<bool(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)>;

// `path` is the model's own path in the content folder: a .glb is read as binary, anything else
// as glTF JSON, whose relative URIs are read through readFile from the model's folder.
std::shared_ptr<const Model> DecodeModel(std::span<const uint8_t> bytes, const std::string& path,
                                         const ModelFileReader& readFile, std::string& why);

}  // namespace engine
