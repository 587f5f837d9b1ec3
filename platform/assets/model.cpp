/*
 * Reads a text or binary glTF file into a Model, and refuses it with a reason at the first rule it
 * breaks. DecodeModel lets tinygltf parse the file, with callbacks for reading files and decoding
 * images, then converts the result in a fixed order: images, materials, meshes, nodes, skins, skin
 * reach, clips. The order matters because later steps check their indices against what earlier
 * ones built. The steps share one Reader, which checks accessors against their buffers and keeps
 * the reason for a failure. The Model's own lookups work on the finished result.
 */
#include "platform/assets/model.h"

#include <meshoptimizer.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

namespace engine {

namespace {

// What tinygltf's file callbacks need: the reader, and the first reason a read failed.
struct FileAccess {
  // Points at DecodeModel's argument and is used only while the file loads.
  const ModelFileReader* read;
  std::string why;
};

bool FileExists(const std::string&, void*) {
  // Whether it exists is the reader's answer; tinygltf asks before reading.
  return true;
}

// Paths go to the reader unchanged, with no home folder or variables expanded.
std::string ExpandFilePath(const std::string& path, void*) {
  return path;
}

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                   void* user) {
  auto& access = *static_cast<FileAccess*>(user);
  std::string why;
  if ((*access.read)(path, *out, why)) return true;
  // The first reason is kept apart from tinygltf's own text, because DecodeModel prefers it when
  // the load fails.
  if (access.why.empty()) access.why = why;
  if (err) *err += why;
  return false;
}

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&,
                    void*) {
  if (err) *err = "models are read only";
  return false;
}

// Images inside a model are decoded as UI images are, under the same size limit.
bool LoadImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
  std::string why;
  // A negative size becomes 0 rather than a huge unsigned number, and an empty image then fails
  // the signature check.
  auto decoded = DecodeImage({bytes, static_cast<size_t>(std::max(size, 0))}, why);
  if (!decoded) {
    if (err) *err += "image " + std::to_string(index) + ": " + why;
    return false;
  }
  image->width = decoded->width;
  image->height = decoded->height;
  // DecodeImage delivers four channels of 8 bits whatever the source had; DecodeModel checks the
  // pixel count on that basis.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = decoded->rgba;
  return true;
}

// Reads accessors with every range checked against the buffers they point into.
class Reader {
 public:
  // Keeps a reference, so the parsed model must outlive the Reader.
  explicit Reader(const tinygltf::Model& g) : g_(g) {}
  // Set by Fail. The functions that read the model pass only false upwards, and DecodeModel takes
  // the text from here.
  std::string why;

  // `count` elements of `width` numbers each, as floats (normalised integers scaled to 0..1,
  // other integers as they are); false with `why` set.
  bool Floats(int index, int type, std::vector<float>& out, size_t& count, size_t limit) {
    // The limit is tested before `out` is sized, so a false count in the file cannot ask for a
    // huge buffer.
    const tinygltf::Accessor* a = Accessor(index, type, limit);
    if (!a) return false;
    count = a->count;
    const size_t width = static_cast<size_t>(tinygltf::GetNumComponentsInType(type));
    out.assign(count * width, 0.0f);
    const uint8_t* base = nullptr;
    size_t stride = 0;
    if (!Bytes(*a, index, base, stride)) return false;
    if (!base) return true;  // no buffer view: zeros
    const size_t componentSize =
        static_cast<size_t>(tinygltf::GetComponentSizeInBytes(a->componentType));
    // The stride covers attributes that are interleaved. For VEC3 floats with a stride of 32, the
    // y of element 2 lies at 2 * 32 + 1 * 4 = 68 bytes from base.
    for (size_t i = 0; i < count; ++i)
      for (size_t c = 0; c < width; ++c)
        out[i * width + c] =
            Number(base + i * stride + c * componentSize, a->componentType, a->normalized);
    return true;
  }

  // Reads whole numbers directly instead of going through Floats, since a float holds them exactly
  // only up to 2^24. Each index is checked against vertexCount, so the code that follows can use
  // it on the vertices without a test of its own.
  bool Indices(int index, size_t vertexCount, std::vector<uint32_t>& out) {
    std::vector<float> values;
    size_t count = 0;
    const tinygltf::Accessor* a = Accessor(index, TINYGLTF_TYPE_SCALAR, kMaxModelIndices);
    if (!a) return false;
    if (a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
      return Fail("accessor " + std::to_string(index) + " holds indices of a non-integer type");
    const uint8_t* base = nullptr;
    size_t stride = 0;
    if (!Bytes(*a, index, base, stride)) return false;
    count = a->count;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
      uint32_t v = 0;
      // Without a buffer view the index is 0, which the check below still refuses when there are
      // no vertices.
      if (base) {
        const uint8_t* p = base + i * stride;
        if (a->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
          v = *p;
        } else if (a->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
          uint16_t s;
          // Copied rather than read through a cast pointer, because the bytes in the file need not
          // be aligned.
          std::memcpy(&s, p, 2);
          v = s;
        } else {
          std::memcpy(&v, p, 4);
        }
      }
      if (v >= vertexCount)
        return Fail("accessor " + std::to_string(index) + " names vertex " + std::to_string(v) +
                    " of " + std::to_string(vertexCount));
      out[i] = v;
    }
    return true;
  }

  // Returns false so that a caller can report and leave in one statement.
  bool Fail(std::string message) {
    why = std::move(message);
    return false;
  }

 private:
  // The checks that Floats and Indices have in common; returns null with `why` set when one fails.
  const tinygltf::Accessor* Accessor(int index, int type, size_t limit) {
    if (index < 0 || static_cast<size_t>(index) >= g_.accessors.size()) {
      Fail("no accessor " + std::to_string(index));
      return nullptr;
    }
    const tinygltf::Accessor& a = g_.accessors[static_cast<size_t>(index)];
    const std::string name = "accessor " + std::to_string(index);
    if (a.sparse.isSparse) {
      Fail(name + " is sparse, which models here cannot be");
      return nullptr;
    }
    if (a.type != type) {
      Fail(name + " has the wrong element type");
      return nullptr;
    }
    if (tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType)) <= 0) {
      Fail(name + " has an unknown component type");
      return nullptr;
    }
    if (a.count > limit) {
      Fail(name + " has " + std::to_string(a.count) + " elements, more than " +
           std::to_string(limit));
      return nullptr;
    }
    return &a;
  }

  // The first element's bytes and the distance between elements; base stays nullptr for an
  // accessor without a buffer view.
  bool Bytes(const tinygltf::Accessor& a, int index, const uint8_t*& base, size_t& stride) {
    const std::string name = "accessor " + std::to_string(index);
    if (a.bufferView < 0) return true;
    if (static_cast<size_t>(a.bufferView) >= g_.bufferViews.size())
      return Fail(name + " names no buffer view " + std::to_string(a.bufferView));
    const tinygltf::BufferView& view = g_.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= g_.buffers.size())
      return Fail("buffer view " + std::to_string(a.bufferView) + " names no buffer " +
                  std::to_string(view.buffer));
    const auto& buffer = g_.buffers[static_cast<size_t>(view.buffer)].data;
    // Compares with the space left instead of adding offset and length, a sum that could wrap
    // round. The first test keeps the subtraction from going below zero.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
      return Fail("buffer view " + std::to_string(a.bufferView) + " is out of range of buffer " +
                  std::to_string(view.buffer) + " (" + std::to_string(buffer.size()) + " bytes)");
    const size_t element = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(a.componentType)) *
                           static_cast<size_t>(tinygltf::GetNumComponentsInType(a.type));
    // A stride of 0 means the elements are packed tightly: a VEC3 of floats then gets 3 * 4 = 12.
    stride = view.byteStride ? view.byteStride : element;
    if (stride < element) return Fail(name + " has a stride smaller than its elements");
    // The last element needs only its own size, not a whole stride: three elements of 12 bytes
    // with a stride of 32 end at 2 * 32 + 12 = 76. For a count of 0, count - 1 would wrap round,
    // so nothing is checked.
    if (a.count > 0) {
      // Counts are bounded above, so this cannot overflow.
      const uint64_t end = static_cast<uint64_t>(a.byteOffset) +
                           static_cast<uint64_t>(stride) * (a.count - 1) + element;
      if (end > view.byteLength)
        return Fail(name + " reaches past its buffer view (" + std::to_string(end) + " of " +
                    std::to_string(view.byteLength) + " bytes)");
    }
    base = buffer.data() + view.byteOffset + a.byteOffset;
    return true;
  }

  static float Number(const uint8_t* p, int type, bool normalized) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        // Infinities and NaN become 0, so the bounds, lengths and comparisons worked out later
        // start from finite numbers.
        return std::isfinite(f) ? f : 0.0f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? *p / 255.0f : *p;
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto v = static_cast<int8_t>(*p);
        // Signed bytes reach -128, and -128 / 127 is just below -1, hence the lower limit. Shorts
        // are treated the same way below.
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? v / 65535.0f : v;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(v / 32767.0f, -1.0f) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v);
      }
      default:
        return 0.0f;
    }
  }

  const tinygltf::Model& g_;
};

// `i` counts triples, not floats; the caller makes sure that the vector holds i + 1 of them.
Vec3 Vec3At(const std::vector<float>& v, size_t i) {
  return {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
}

// Normals from the faces, for meshes that come without them.
void FaceNormals(ModelPrimitive& p) {
  // The sums below start from zero, so whatever normals the vertices held are discarded.
  for (auto& v : p.vertices) v.normal = Vec3(0.0f);
  for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
    ModelVertex* t[3] = {&p.vertices[p.indices[i]], &p.vertices[p.indices[i + 1]],
                         &p.vertices[p.indices[i + 2]]};
    // The cross product's length is twice the triangle's area, so large faces weigh more in a
    // shared vertex's normal. The corners (0,0,0), (1,0,0) and (0,1,0) give (0,0,1):
    // counter-clockwise triangles face the viewer.
    const Vec3 n = glm::cross(t[1]->position - t[0]->position, t[2]->position - t[0]->position);
    for (ModelVertex* v : t) v->normal += n;
  }
  for (auto& v : p.vertices) {
    const float length = glm::length(v.normal);
    // A vertex that no face uses, or only faces without area, has no direction to normalise and
    // points up instead.
    v.normal = length > 0.0f ? v.normal / length : Vec3(0, 1, 0);
  }
}

// Merges equal vertices and orders triangles and vertices for the GPU's caches.
void Optimise(ModelPrimitive& p) {
  // Needs at least one index, and indices that are all in range; ReadPrimitive sees to both.
  const size_t indexCount = p.indices.size();
  std::vector<unsigned int> remap(p.vertices.size());
  // Vertices are equal only when all their bytes are, so corners that share a position but differ
  // in normal or uv stay apart. Vertices that no index names are dropped, which can make `unique`
  // smaller than the distinct vertices in the file.
  const size_t unique =
      meshopt_generateVertexRemap(remap.data(), p.indices.data(), indexCount, p.vertices.data(),
                                  p.vertices.size(), sizeof(ModelVertex));
  std::vector<uint32_t> indices(indexCount);
  meshopt_remapIndexBuffer(indices.data(), p.indices.data(), indexCount, remap.data());
  std::vector<ModelVertex> vertices(unique);
  meshopt_remapVertexBuffer(vertices.data(), p.vertices.data(), p.vertices.size(),
                            sizeof(ModelVertex), remap.data());
  // The order of the three passes matters. The overdraw pass expects indices already sorted for
  // the vertex cache, and the fetch pass comes last because it arranges the vertices in the order
  // in which the final indices use them.
  meshopt_optimizeVertexCache(indices.data(), indices.data(), indexCount, unique);
  // 1.05 lets this pass worsen the vertex cache result by up to about five percent in return for
  // less overdraw.
  meshopt_optimizeOverdraw(indices.data(), indices.data(), indexCount, &vertices[0].position.x,
                           unique, sizeof(ModelVertex), 1.05f);
  meshopt_optimizeVertexFetch(vertices.data(), indices.data(), indexCount, vertices.data(), unique,
                              sizeof(ModelVertex));
  p.indices = std::move(indices);
  p.vertices = std::move(vertices);
}

Bounds VertexBounds(const std::vector<ModelVertex>& vertices) {
  // Starting from the far ends of the range lets the first vertex replace both corners.
  Vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (const auto& v : vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  // Bounds holds centre and size: corners (0,0,0) and (2,4,2) give (1,2,1) and (2,4,2). Without
  // vertices the corners would still be the inverted start values, so a default box is returned.
  return vertices.empty() ? Bounds{} : Bounds{(low + high) * 0.5f, high - low};
}

bool ReadPrimitive(Reader& r, const tinygltf::Primitive& gp, ModelPrimitive& p,
                   size_t& totalVertices, size_t& totalIndices, size_t materialCount) {
  // A mode of -1 is one left unset and counts as triangles, glTF's default.
  if (gp.mode != -1 && gp.mode != TINYGLTF_MODE_TRIANGLES)
    return r.Fail("a primitive is not made of triangles (mode " + std::to_string(gp.mode) + ")");
  const auto attribute = [&](const char* name) {
    const auto it = gp.attributes.find(name);
    return it == gp.attributes.end() ? -1 : it->second;
  };
  const int position = attribute("POSITION");
  if (position < 0) return r.Fail("a primitive has no POSITION");
  std::vector<float> values;
  size_t count = 0;
  if (!r.Floats(position, TINYGLTF_TYPE_VEC3, values, count, kMaxModelVertices)) return false;
  // The totals run across all primitives of the file, so many small ones cannot get past the limit
  // together. The check comes before this primitive's vertices are allocated.
  totalVertices += count;
  if (totalVertices > kMaxModelVertices)
    return r.Fail("more than " + std::to_string(kMaxModelVertices) + " vertices");
  p.vertices.resize(count);
  for (size_t i = 0; i < count; ++i) p.vertices[i].position = Vec3At(values, i);
  // The loops below run over POSITION's count, so another attribute with fewer elements would be
  // read past its end.
  const auto same = [&](size_t n, const char* what) {
    return n == count || r.Fail(std::string(what) + " has another count than POSITION");
  };
  const int normal = attribute("NORMAL");
  if (normal >= 0) {
    size_t n = 0;
    if (!r.Floats(normal, TINYGLTF_TYPE_VEC3, values, n, kMaxModelVertices) || !same(n, "NORMAL"))
      return false;
    // Normals are brought to length 1 whatever the file holds; one of length 0 points up, as in
    // FaceNormals.
    for (size_t i = 0; i < count; ++i) {
      const Vec3 v = Vec3At(values, i);
      const float length = glm::length(v);
      p.vertices[i].normal = length > 0.0f ? v / length : Vec3(0, 1, 0);
    }
  }
  if (const int uv = attribute("TEXCOORD_0"); uv >= 0) {
    size_t n = 0;
    if (!r.Floats(uv, TINYGLTF_TYPE_VEC2, values, n, kMaxModelVertices) || !same(n, "TEXCOORD_0"))
      return false;
    for (size_t i = 0; i < count; ++i) p.vertices[i].uv = {values[i * 2], values[i * 2 + 1]};
  }
  if (const int joints = attribute("JOINTS_0"); joints >= 0) {
    size_t n = 0;
    if (!r.Floats(joints, TINYGLTF_TYPE_VEC4, values, n, kMaxModelVertices) || !same(n, "JOINTS_0"))
      return false;
    // `i` runs over four joints for each vertex, so i = 6 is joint 2 of vertex 1. The range is
    // tested before the number is narrowed to 8 bits. Whether the skin has that joint is only
    // known later, in MeasureSkins.
    for (size_t i = 0; i < count * 4; ++i) {
      if (values[i] < 0.0f || values[i] >= static_cast<float>(kMaxSkinJoints))
        return r.Fail("JOINTS_0 names joint " + std::to_string(values[i]) + ", more than " +
                      std::to_string(kMaxSkinJoints));
      p.vertices[i / 4].joints[i % 4] = static_cast<uint8_t>(values[i]);
    }
  }
  if (const int weights = attribute("WEIGHTS_0"); weights >= 0) {
    size_t n = 0;
    if (!r.Floats(weights, TINYGLTF_TYPE_VEC4, values, n, kMaxModelVertices) ||
        !same(n, "WEIGHTS_0"))
      return false;
    // Negative weights count as 0, and the rest are scaled to add up to 1: (2, 1, 1, 0) becomes
    // (0.5, 0.25, 0.25, 0). With nothing left to scale, the vertex follows its first joint alone.
    for (size_t i = 0; i < count; ++i) {
      Vec4 w(values[i * 4], values[i * 4 + 1], values[i * 4 + 2], values[i * 4 + 3]);
      w = glm::max(w, Vec4(0.0f));
      const float sum = w.x + w.y + w.z + w.w;
      p.vertices[i].weights = sum > 0.0f ? w / sum : Vec4(1, 0, 0, 0);
    }
  }
  if (gp.indices >= 0) {
    if (!r.Indices(gp.indices, count, p.indices)) return false;
  } else {
    // Vertices without indices are taken three at a time as they come. Writing that out as 0, 1, 2
    // and so on gives the steps below a single form to deal with.
    p.indices.resize(count);
    for (size_t i = 0; i < count; ++i) p.indices[i] = static_cast<uint32_t>(i);
  }
  // FaceNormals and Optimise work on whole triangles.
  if (p.indices.size() % 3 != 0)
    return r.Fail("a primitive's index count is not a multiple of three");
  totalIndices += p.indices.size();
  if (totalIndices > kMaxModelIndices)
    return r.Fail("more than " + std::to_string(kMaxModelIndices) + " indices");
  if (gp.material >= 0 && static_cast<size_t>(gp.material) >= materialCount)
    return r.Fail("a primitive names no material " + std::to_string(gp.material));
  // Stays negative when the file names no material; DrawnAlike and JoinColours then use a default
  // ModelMaterial.
  p.material = gp.material;
  // Before Optimise, because the normals help decide which vertices are equal. It also needs the
  // indices, so it cannot run where the other attributes are read.
  if (normal < 0) FaceNormals(p);
  if (!p.indices.empty()) Optimise(p);
  // After Optimise, so that vertices no triangle uses no longer widen the box.
  p.bounds = VertexBounds(p.vertices);
  return true;
}

// Whether two primitives are drawn alike but for their materials' base colours: both opaque
// (no see-through colour either, which is drawn blended), the same texture or none, the same
// sides. The parts of one mesh share its node's skin.
bool DrawnAlike(const std::vector<ModelMaterial>& materials, int a, int b) {
  // Stands in for a primitive without a material, so such a primitive can be joined with one whose
  // material matches the defaults.
  const ModelMaterial plain;
  const ModelMaterial& x = a >= 0 ? materials[static_cast<size_t>(a)] : plain;
  const ModelMaterial& y = b >= 0 ? materials[static_cast<size_t>(b)] : plain;
  const auto opaque = [](const ModelMaterial& m) {
    return m.alphaMode == AlphaMode::Opaque && m.baseColor.a >= 1.0f;
  };
  return opaque(x) && opaque(y) && x.texture == y.texture && x.doubleSided == y.doubleSided;
}

// Joins the primitives of a mesh that are drawn alike into the first of them, with a material
// of its own in white: each vertex carries its part's base colour instead. Software GL's cost
// per draw call is more than a small part's triangles'.
void JoinColours(ModelMesh& mesh, std::vector<ModelMaterial>& materials) {
  std::vector<ModelPrimitive> joined;
  // Marks primitives already absorbed by an earlier group, so that none is drawn twice.
  std::vector<bool> taken(mesh.primitives.size(), false);
  for (size_t i = 0; i < mesh.primitives.size(); ++i) {
    if (taken[i]) continue;
    std::vector<size_t> group = {i};
    // Comparing with the group's first member is enough: being drawn alike means being opaque with
    // equal texture and sides, so members that match the first also match one another.
    for (size_t j = i + 1; j < mesh.primitives.size(); ++j)
      if (!taken[j] &&
          DrawnAlike(materials, mesh.primitives[i].material, mesh.primitives[j].material)) {
        group.push_back(j);
        taken[j] = true;
      }
    // A primitive with no partner keeps its own material and base colour, and its vertices are not
    // touched. See-through ones end here too, since DrawnAlike accepts only opaque pairs.
    if (group.size() == 1) {
      joined.push_back(std::move(mesh.primitives[i]));
      continue;
    }
    ModelPrimitive& p = joined.emplace_back();
    const int first = mesh.primitives[i].material;
    // A copy, because adding to the materials may move them in memory. The new one goes at the
    // end, so the indices already handed out stay right.
    ModelMaterial white = first >= 0 ? materials[static_cast<size_t>(first)] : ModelMaterial{};
    white.baseColor = Color::White();
    materials.push_back(white);
    p.material = static_cast<int>(materials.size() - 1);
    for (const size_t k : group) {
      const ModelPrimitive& part = mesh.primitives[k];
      const Color c = part.material >= 0 ? materials[static_cast<size_t>(part.material)].baseColor
                                         : Color::White();
      const float channels[4] = {c.r, c.g, c.b, c.a};
      // Each part's indices count from its own first vertex. When 24 vertices are already in
      // place, the next part's index 5 becomes 29.
      const auto offset = static_cast<uint32_t>(p.vertices.size());
      for (ModelVertex v : part.vertices) {
        // Colours are limited to 0..1 and rounded to a byte: 0.5 * 255 = 127.5 gives 128.
        for (int n = 0; n < 4; ++n)
          v.color[n] = static_cast<uint8_t>(std::lround(std::clamp(channels[n], 0.0f, 1.0f) * 255));
        p.vertices.push_back(v);
      }
      for (const uint32_t index : part.indices) p.indices.push_back(offset + index);
    }
    p.bounds = VertexBounds(p.vertices);
  }
  // The number of primitives can shrink here, so this must happen before ReadNodes lists them as
  // parts.
  mesh.primitives = std::move(joined);
}

// Materials keep the file's order, so the numbers in its primitives can be used as they are. The
// images must already be in the Model, because texture references are checked against them.
bool ReadMaterials(Reader& r, const tinygltf::Model& g, Model& m) {
  for (const tinygltf::Material& gm : g.materials) {
    ModelMaterial& mat = m.materials.emplace_back();
    const auto& pbr = gm.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      mat.baseColor = {
          static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
          static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
    if (const int t = pbr.baseColorTexture.index; t >= 0) {
      if (static_cast<size_t>(t) >= g.textures.size())
        return r.Fail("material \"" + gm.name + "\" names no texture " + std::to_string(t));
      // glTF goes from material to texture to image; the Model skips the middle step and stores
      // the image's index.
      const int source = g.textures[static_cast<size_t>(t)].source;
      if (source < 0 || static_cast<size_t>(source) >= m.images.size())
        return r.Fail("texture " + std::to_string(t) + " names no image " + std::to_string(source));
      mat.texture = source;
    }
    // A mode other than these two, or none, is drawn opaque.
    mat.alphaMode = gm.alphaMode == "BLEND"  ? AlphaMode::Blend
                    : gm.alphaMode == "MASK" ? AlphaMode::Mask
                                             : AlphaMode::Opaque;
    mat.alphaCutoff = static_cast<float>(gm.alphaCutoff);
    mat.doubleSided = gm.doubleSided;
  }
  return true;
}

// Fills the node's translation, rotation and scale and returns the same placement as a matrix. A
// matrix in the file takes precedence over the separate values, and values that are absent leave
// the node's defaults.
Mat4 LocalMatrix(const tinygltf::Node& gn, ModelNode& n) {
  if (gn.matrix.size() == 16) {
    Mat4 m;
    // Both glTF and glm store matrices column by column, so the numbers are copied in order.
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(gn.matrix[i]);
    // Translation, scale and rotation of a matrix without shear, which is what exporters write.
    n.translation = Vec3(m[3]);
    // The length of a column is the scale along its axis: a second column of (0, 2, 0) means a y
    // scale of 2.
    n.scale = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
    // Dividing the columns by their lengths leaves the pure rotation. With a scale of 0 on some
    // axis that is impossible, and the rotation keeps its default.
    if (n.scale.x > 0.0f && n.scale.y > 0.0f && n.scale.z > 0.0f)
      n.rotation = glm::normalize(glm::quat_cast(
          glm::mat3(Vec3(m[0]) / n.scale.x, Vec3(m[1]) / n.scale.y, Vec3(m[2]) / n.scale.z)));
    return m;
  }
  if (gn.translation.size() == 3)
    n.translation = Vec3(gn.translation[0], gn.translation[1], gn.translation[2]);
  // The file stores x, y, z, w, while the constructor takes w first.
  if (gn.rotation.size() == 4)
    n.rotation = glm::normalize(
        Quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
             static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2])));
  if (gn.scale.size() == 3) n.scale = Vec3(gn.scale[0], gn.scale[1], gn.scale[2]);
  // Read from the right: scale first, then rotate, then move.
  return glm::translate(Mat4(1.0f), n.translation) * glm::mat4_cast(n.rotation) *
         glm::scale(Mat4(1.0f), n.scale);
}

// Each node's coarse version, from its extras, once every node has its name and mesh.
bool ReadCoarseNodes(Reader& r, const tinygltf::Model& g, Model& m) {
  // m.nodes and g.nodes run in parallel, so `i` is the same node in both.
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const tinygltf::Value& extras = g.nodes[i].extras;
    if (!extras.IsObject() || !extras.Has("coarse")) continue;
    ModelNode& n = m.nodes[i];
    const tinygltf::Value& name = extras.Get("coarse");
    const tinygltf::Value& below = extras.Get("coarseBelow");
    // The first node of that name is taken when several share it. A name that is not a string
    // matches nothing and is refused below.
    const auto found = std::find_if(m.nodes.begin(), m.nodes.end(), [&](const ModelNode& c) {
      return name.IsString() && c.name == name.Get<std::string>();
    });
    const auto at = static_cast<size_t>(found - m.nodes.begin());
    // The coarse node must be a different node, since one standing in for itself makes no sense.
    if (n.mesh < 0 || found == m.nodes.end() || at == i || found->mesh < 0 || found->skin != n.skin)
      return r.Fail("node \"" + n.name +
                    "\" names no coarse node of a mesh and the same skin as its own");
    // Accepts values above 0 up to and including 1. The tests are written as negations so that
    // NaN, for which each comparison is false, is refused as well.
    if (!below.IsNumber() || !(below.GetNumberAsDouble() > 0.0) ||
        !(below.GetNumberAsDouble() <= 1.0))
      return r.Fail("node \"" + n.name + "\" has no coarseBelow from 0 to 1");
    n.coarse = static_cast<int>(at);
    found->isCoarse = true;
    n.coarseBelow = static_cast<float>(below.GetNumberAsDouble());
  }
  return true;
}

bool ReadNodes(Reader& r, const tinygltf::Model& g, Model& m) {
  if (g.nodes.size() > kMaxModelNodes)
    return r.Fail(std::to_string(g.nodes.size()) + " nodes, more than " +
                  std::to_string(kMaxModelNodes));
  // All nodes exist before the loop starts, because a node writes itself as parent into children
  // that may come later in the file.
  m.nodes.resize(g.nodes.size());
  std::vector<Mat4> local(g.nodes.size());
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const tinygltf::Node& gn = g.nodes[i];
    ModelNode& n = m.nodes[i];
    n.name = gn.name;
    if (gn.mesh >= 0 && static_cast<size_t>(gn.mesh) >= m.meshes.size())
      return r.Fail("node " + std::to_string(i) + " names no mesh " + std::to_string(gn.mesh));
    // Checked against the file's skins, as the Model's own are read only after the nodes.
    if (gn.skin >= 0 && static_cast<size_t>(gn.skin) >= g.skins.size())
      return r.Fail("node " + std::to_string(i) + " names no skin " + std::to_string(gn.skin));
    n.mesh = gn.mesh;
    n.skin = gn.skin;
    local[i] = LocalMatrix(gn, n);
    for (int child : gn.children) {
      if (child < 0 || static_cast<size_t>(child) >= g.nodes.size() ||
          static_cast<size_t>(child) == i)
        return r.Fail("node " + std::to_string(i) + " names no child node " +
                      std::to_string(child));
      // A child listed twice by the same node is caught here too. With one parent at most, the
      // visit below cannot reach a node by two routes.
      if (m.nodes[static_cast<size_t>(child)].parent >= 0)
        return r.Fail("node " + std::to_string(child) + " has two parents");
      m.nodes[static_cast<size_t>(child)].parent = static_cast<int>(i);
    }
  }
  // Depth first from the roots, parents' world matrices before their children's; a cycle leaves
  // nodes unseen.
  std::vector<std::vector<int>> children(g.nodes.size());
  for (size_t i = 0; i < g.nodes.size(); ++i)
    for (int c : g.nodes[i].children) children[i].push_back(c);
  size_t visited = 0;
  // Also lists the parts to draw, one for each primitive of the node's mesh, with the node's world
  // matrix.
  const std::function<void(int, const Mat4&)> visit = [&](int index, const Mat4& parent) {
    ++visited;
    ModelNode& n = m.nodes[static_cast<size_t>(index)];
    n.world = parent * local[static_cast<size_t>(index)];
    n.firstPart = m.parts.size();
    if (n.mesh >= 0)
      for (size_t p = 0; p < m.meshes[static_cast<size_t>(n.mesh)].primitives.size(); ++p)
        m.parts.push_back({index, n.mesh, static_cast<int>(p), n.world});
    // Counted before the children are visited, so the range from firstPart covers this node's own
    // mesh and none of its children's.
    n.partCount = m.parts.size() - n.firstPart;
    for (int c : children[static_cast<size_t>(index)]) visit(c, n.world);
  };
  for (size_t i = 0; i < m.nodes.size(); ++i)
    if (m.nodes[i].parent < 0) visit(static_cast<int>(i), Mat4(1.0f));
  // If node 0 has child 1 and node 1 has child 0, both have a parent and neither is a root. No
  // visit starts there, and 0 of 2 nodes are seen.
  if (visited != m.nodes.size()) return r.Fail("the nodes' children form a cycle");
  return ReadCoarseNodes(r, g, m);
}

// Runs after ReadNodes, since joints are numbers of nodes.
bool ReadSkins(Reader& r, const tinygltf::Model& g, Model& m) {
  for (const tinygltf::Skin& gs : g.skins) {
    ModelSkin& skin = m.skins.emplace_back();
    skin.name = gs.name;
    if (gs.joints.size() > kMaxSkinJoints)
      return r.Fail("skin \"" + gs.name + "\" has " + std::to_string(gs.joints.size()) +
                    " joints, more than " + std::to_string(kMaxSkinJoints));
    for (int j : gs.joints)
      if (j < 0 || static_cast<size_t>(j) >= m.nodes.size())
        return r.Fail("skin \"" + gs.name + "\" names no node " + std::to_string(j));
    skin.joints = gs.joints;
    // Identity matrices stand when the file brings none, so there is one matrix for each joint in
    // either case.
    skin.inverseBind.assign(skin.joints.size(), Mat4(1.0f));
    if (gs.inverseBindMatrices >= 0) {
      std::vector<float> values;
      size_t count = 0;
      if (!r.Floats(gs.inverseBindMatrices, TINYGLTF_TYPE_MAT4, values, count, kMaxSkinJoints))
        return false;
      if (count != skin.joints.size())
        return r.Fail("skin \"" + gs.name + "\" has " + std::to_string(count) +
                      " inverse bind matrices for " + std::to_string(skin.joints.size()) +
                      " joints");
      // Sixteen floats a matrix, column by column in both: matrix 2 starts at values[32].
      for (size_t i = 0; i < count; ++i)
        std::memcpy(glm::value_ptr(skin.inverseBind[i]), &values[i * 16], sizeof(Mat4));
    }
  }
  return true;
}

// Each skin's reach, from the meshes it bends; a vertex naming a joint the skin lacks is refused.
bool MeasureSkins(Reader& r, Model& m) {
  // -1 marks a joint that moves no vertex, and so differs from a joint whose vertices all lie
  // exactly on it, which gets 0.
  for (ModelSkin& skin : m.skins) skin.reach.assign(skin.joints.size(), -1.0f);
  for (const ModelNode& n : m.nodes) {
    if (n.mesh < 0 || n.skin < 0) continue;
    ModelSkin& skin = m.skins[static_cast<size_t>(n.skin)];
    const ModelMesh& mesh = m.meshes[static_cast<size_t>(n.mesh)];
    for (const ModelPrimitive& p : mesh.primitives)
      for (const ModelVertex& v : p.vertices)
        for (int k = 0; k < 4; ++k) {
          // A joint without weight has no effect on the vertex, so its number is neither checked
          // nor measured.
          if (v.weights[k] <= 0.0f) continue;
          const size_t j = v.joints[k];
          if (j >= skin.joints.size())
            return r.Fail("mesh \"" + mesh.name + "\" names joint " + std::to_string(j) +
                          " of skin \"" + skin.name + "\", which has " +
                          std::to_string(skin.joints.size()));
          // The inverse bind matrix takes the vertex into the joint's own space, where its length
          // is the distance from the joint. The greatest such distance is kept.
          skin.reach[j] = std::max(skin.reach[j],
                                   glm::length(Vec3(skin.inverseBind[j] * Vec4(v.position, 1.0f))));
        }
  }
  return true;
}

bool ReadClips(Reader& r, const tinygltf::Model& g, Model& m) {
  for (const tinygltf::Animation& ga : g.animations) {
    ModelClip& clip = m.clips.emplace_back();
    clip.name = ga.name;
    for (const tinygltf::AnimationChannel& gc : ga.channels) {
      if (gc.target_path == "weights") continue;  // morph targets are not drawn
      if (gc.sampler < 0 || static_cast<size_t>(gc.sampler) >= ga.samplers.size())
        return r.Fail("clip \"" + ga.name + "\" names no sampler " + std::to_string(gc.sampler));
      if (gc.target_node < 0 || static_cast<size_t>(gc.target_node) >= m.nodes.size())
        return r.Fail("clip \"" + ga.name + "\" names no node " + std::to_string(gc.target_node));
      const tinygltf::AnimationSampler& gs = ga.samplers[static_cast<size_t>(gc.sampler)];
      // Cubic splines store three values for each key, which neither the equal-count test below
      // nor the playback's blending between two keys allows for.
      if (gs.interpolation == "CUBICSPLINE")
        return r.Fail("clip \"" + ga.name + "\" uses cubic splines; export it as LINEAR");
      ClipChannel& c = clip.channels.emplace_back();
      c.node = gc.target_node;
      c.step = gs.interpolation == "STEP";
      const bool rotation = gc.target_path == "rotation";
      c.path = rotation                          ? ClipChannel::Path::Rotation
               : gc.target_path == "scale"       ? ClipChannel::Path::Scale
               : gc.target_path == "translation" ? ClipChannel::Path::Translation
                                                 : ClipChannel::Path::Translation;
      if (!rotation && gc.target_path != "scale" && gc.target_path != "translation")
        return r.Fail("clip \"" + ga.name + "\" animates \"" + gc.target_path + "\"");
      size_t keys = 0, count = 0;
      // A minute at 60 keys a second; more is a broken file.
      constexpr size_t kMaxKeys = 3600;
      if (!r.Floats(gs.input, TINYGLTF_TYPE_SCALAR, c.times, keys, kMaxKeys)) return false;
      std::vector<float> values;
      if (!r.Floats(gs.output, rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, values, count,
                    kMaxKeys))
        return false;
      // Empty channels are refused here, so front() and back() below have an element, as they do
      // in the animator's search for keys.
      if (keys == 0 || count != keys)
        return r.Fail("clip \"" + ga.name + "\" has " + std::to_string(keys) + " times for " +
                      std::to_string(count) + " values");
      // The search for the current key needs sorted times. Two keys at the same time are allowed
      // and make a jump.
      for (size_t k = 1; k < keys; ++k)
        if (!(c.times[k] >= c.times[k - 1]))
          return r.Fail("clip \"" + ga.name + "\" has times that go backwards");
      // The times are sorted by now, so looking at the first and the last covers them all.
      if (!(c.times.front() >= 0.0f) || c.times.back() > kMaxClipSeconds)
        return r.Fail("clip \"" + ga.name + "\" lasts more than " +
                      std::to_string(static_cast<int>(kMaxClipSeconds)) + " s");
      const size_t width = rotation ? 4 : 3;
      c.values.resize(keys);
      // Rotations take four numbers a key and the others three, with w left at 0. Key 2 of a
      // rotation is values[8] to values[11].
      for (size_t k = 0; k < keys; ++k)
        c.values[k] = Vec4(values[k * width], values[k * width + 1], values[k * width + 2],
                           rotation ? values[k * width + 3] : 0.0f);
      // The clip lasts as long as its longest channel; the animator holds a shorter channel's last
      // value until the loop starts again.
      clip.length = std::max(clip.length, c.times.back());
    }
  }
  return true;
}

}  // namespace

// Node names are tried across the whole model before mesh names, so a node's own name wins even
// over an earlier node whose mesh is called that. The pointer leads into this Model and is null
// when nothing matches.
const ModelNode* Model::FindNode(std::string_view name) const {
  for (const ModelNode& n : nodes)
    if (n.name == name) return &n;
  for (const ModelNode& n : nodes)
    if (n.mesh >= 0 && meshes[static_cast<size_t>(n.mesh)].name == name) return &n;
  return nullptr;
}

// The first clip wins when names repeat. Null is an ordinary answer: the animator takes it to mean
// that a state has no clip.
const ModelClip* Model::FindClip(std::string_view name) const {
  for (const ModelClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

// With a node, the box of that node's own mesh in the node's space, without its children; with
// null, the box of all parts in the model's space.
Bounds Model::BoundsOf(const ModelNode* node) const {
  const size_t first = node ? node->firstPart : 0;
  const size_t end = node ? node->firstPart + node->partCount : parts.size();
  // The parts carry world matrices, so the node's inverse takes them back into its own space.
  const Mat4 into = node ? glm::inverse(node->world) : Mat4(1.0f);
  Vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
  for (size_t i = first; i < end; ++i) {
    const ModelPart& part = parts[i];
    const Bounds b =
        TransformBounds(into * part.transform, meshes[static_cast<size_t>(part.mesh)]
                                                   .primitives[static_cast<size_t>(part.primitive)]
                                                   .bounds);
    low = glm::min(low, b.Min());
    high = glm::max(high, b.Max());
  }
  // Without parts the corners were never set, so a default box is returned.
  return first == end ? Bounds{} : Bounds{(low + high) * 0.5f, high - low};
}

std::shared_ptr<const Model> DecodeModel(std::span<const uint8_t> bytes, const std::string& path,
                                         const ModelFileReader& readFile, std::string& why) {
  // The path's ending decides, not the content: anything not ending in ".glb" is parsed as text.
  const bool binary = path.ends_with(".glb");
  // 12 bytes is the length of the binary format's header, which starts with these four letters.
  if (binary && (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0)) {
    why = "not a binary glTF file (bad magic)";
    return nullptr;
  }
  // tinygltf takes the length as an unsigned int, and a longer file would be cut short by the
  // casts below.
  if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
    why = "the model file is too large";
    return nullptr;
  }
  tinygltf::TinyGLTF loader;
  FileAccess access{&readFile, {}};
  loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &access});
  loader.SetImageLoader(&LoadImage, nullptr);
  tinygltf::Model g;
  std::string err, warn;
  // Files the model refers to are looked for beside it: "models/stage_0.glb" gives "models", and a
  // path without a slash gives an empty folder.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  const bool ok =
      binary
          ? loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(),
                                        static_cast<unsigned int>(bytes.size()), folder)
          : loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), folder);
  if (!ok) {
    // The file reader's own reason is more exact than what tinygltf makes of it, so it comes
    // first.
    if (!access.why.empty()) {
      why = access.why;
    } else {
      why = err.empty() ? "not a readable glTF file" : err;
      // tinygltf's messages end with a newline and may run over several lines.
      std::replace(why.begin(), why.end(), '\n', ' ');
      while (!why.empty() && why.back() == ' ') why.pop_back();
    }
    return nullptr;
  }
  auto m = std::make_shared<Model>();
  Reader r(g);
  for (const tinygltf::Image& gi : g.images) {
    // Four bytes a pixel are expected, as LoadImage delivers them. An image that never went
    // through it has no such data and is refused.
    if (gi.image.size() != static_cast<size_t>(gi.width) * gi.height * 4 || gi.width <= 0) {
      why = "image \"" + gi.name + "\" could not be decoded";
      return nullptr;
    }
    auto image = std::make_shared<ImageAsset>();
    image->width = gi.width;
    image->height = gi.height;
    image->rgba = gi.image;
    m->images.push_back(std::move(image));
  }
  bool good = ReadMaterials(r, g, *m);
  // Shared by all meshes, so the limits hold for the model as a whole.
  size_t vertices = 0, indices = 0;
  for (size_t i = 0; good && i < g.meshes.size(); ++i) {
    ModelMesh& mesh = m->meshes.emplace_back();
    mesh.name = g.meshes[i].name;
    for (const tinygltf::Primitive& gp : g.meshes[i].primitives) {
      good = ReadPrimitive(r, gp, mesh.primitives.emplace_back(), vertices, indices,
                           m->materials.size());
      if (!good) break;
    }
    // Only after all the mesh's primitives are read, since joining compares each with the ones
    // after it.
    if (good) JoinColours(mesh, m->materials);
  }
  // The chain stops at the first failure, so `why` names that one. ReadSkins and ReadClips need
  // the nodes, and MeasureSkins needs both nodes and skins.
  good = good && ReadNodes(r, g, *m) && ReadSkins(r, g, *m) && MeasureSkins(r, *m) &&
         ReadClips(r, g, *m);
  if (!good) {
    why = r.why;
    return nullptr;
  }
  return m;
}

}  // namespace engine
