#include "platform/render/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>
#include <optional>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/render/primitives.h"

namespace engine {

namespace {

// Lit per vertex: the meshes are flat-coloured and lit by a sun and the sky alone, so faces look
// the same as lit per pixel, and software GL (which shades every pixel on the CPU) draws the
// frame at a fraction of the cost. Only the fog is per pixel.
const char* const kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
// The instance's model matrix, its top three rows (the last is 0 0 0 1).
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aColor;
layout(location = 10) in vec2 aUv;
#ifdef SKINNED
// Each joint's matrix (from the mesh's space to the mesh's space, posed) as its three top rows.
layout(location = 11) in uvec4 aJoints;
layout(location = 12) in vec4 aWeights;
uniform vec4 uJoints[3 * MAX_JOINTS];
#endif
// A model's part's own colour where its mesh joins parts of several colours; else white.
layout(location = 13) in vec4 aVertexColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uLightDirection;
out vec4 vColor;
out float vDistance;
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
#ifdef TEXTURED
  vUv = aUv;
#endif
  vec4 local = vec4(aPosition, 1.0);
  vec3 normal = aNormal;
#ifdef SKINNED
  vec4 row0 = vec4(0.0), row1 = vec4(0.0), row2 = vec4(0.0);
  for (int i = 0; i < 4; ++i) {
    int j = 3 * int(aJoints[i]);
    row0 += aWeights[i] * uJoints[j];
    row1 += aWeights[i] * uJoints[j + 1];
    row2 += aWeights[i] * uJoints[j + 2];
  }
  local = vec4(dot(row0, local), dot(row1, local), dot(row2, local), 1.0);
  normal = vec3(dot(row0.xyz, normal), dot(row1.xyz, normal), dot(row2.xyz, normal));
#endif
  vec3 world = vec3(dot(aRow0, local), dot(aRow1, local), dot(aRow2, local));
  // A normal turns by the inverse transpose of the model's linear part: its cofactors over its
  // determinant, whose sign alone counts once normalized. Software GL fetches every instance
  // attribute for every vertex, and these are three fewer than a normal matrix of its own.
  vec3 r0 = aRow0.xyz, r1 = aRow1.xyz, r2 = aRow2.xyz;
  vec3 c0 = cross(r1, r2);
  vec3 n = normalize(vec3(dot(c0, normal), dot(cross(r2, r0), normal), dot(cross(r0, r1), normal)));
  if (dot(r0, c0) < 0.0) n = -n;
  float sun = max(dot(n, uLightDirection), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec4 color = aColor * aVertexColor;
  vColor = vec4(color.rgb * (0.52 + 0.1 * sky + 0.42 * sun), color.a);
  vDistance = distance(world, uEye);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Only textured materials sample: software GL pays for a texture fetch on every pixel.
const char* const kFragment = R"(
in vec4 vColor;
in float vDistance;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uCutoff;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 color = vColor;
#ifdef TEXTURED
  color *= texture(uTexture, vUv);
  if (color.a < uCutoff) discard;
#endif
  float fog = clamp((vDistance - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(color.rgb, uFogColor, fog * fog), color.a);
}
)";

const std::string kSkinnedDefines =
    "#define SKINNED\n#define MAX_JOINTS " + std::to_string(kMaxSkinJoints) + "\n";

// Towards the sun: high, a little to the right and behind a camera that looks along +Z, so
// tops are brightest and the faces the camera sees are lit.
const Vec3 kLightDirection = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));
// Fog starts past the usual length of a level's visible track.
constexpr float kFogStart = 60.0f;
constexpr float kFogEnd = 160.0f;
// Meshes bigger than this (world units around) are scenery sorted on their own.
constexpr float kLargeRadius = 2.5f;

// Round meshes whose sphere is fewer pixels across than this are drawn coarse.
constexpr float kCoarseBelowPixels = 24.0f;

// Whether every joint of a posed skin moves the mesh the same way: then the skin stands as it
// was made (a character nobody has knocked yet), and the mesh is a plain one at that transform.
bool Rigid(const std::vector<Mat4>& joints) {
  constexpr float kSame = 1e-4f;
  for (const Mat4& m : joints)
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row)
        if (std::abs(m[c][row] - joints.front()[c][row]) > kSame) return false;
  return true;
}

// Whether a sphere lies wholly beyond the fog's end: the fog paints each of its pixels in the
// sky's colour, which the clear has put there already.
bool BeyondFog(const Vec3& centre, float radius, const Vec3& eye) {
  return glm::distance(centre, eye) - radius > kFogEnd;
}

int MeshIndex(PrimitiveMesh mesh, MeshDetail detail) {
  return static_cast<int>(mesh) + 5 * static_cast<int>(detail);
}

// Whether a box in local space lies wholly beyond one side of the view volume: then none of its
// triangles reaches the screen, and software GL would transform and clip them all for nothing.
bool OutsideView(const Mat4& localToClip, const Bounds& local) {
  const Vec3 low = local.Min(), high = local.Max();
  Vec4 corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = localToClip * Vec4((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y,
                                    (i & 4) ? high.z : low.z, 1.0f);
  for (int axis = 0; axis < 3; ++axis)
    for (const float side : {-1.0f, 1.0f})
      if (std::all_of(std::begin(corners), std::end(corners),
                      [&](const Vec4& c) { return side * c[axis] > c.w; }))
        return true;
  return false;
}

void EnableInstanceAttributes() {
  for (GLuint a = 2; a <= 5; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
}

}  // namespace

ScenePass::Shader::Shader(const char* name, const char* defines)
    : program(name, (std::string(defines) + kVertex).c_str(),
              (std::string(defines) + kFragment).c_str()),
      viewProjection(program.Uniform("uViewProjection")),
      eye(program.Uniform("uEye")),
      lightDirection(program.Uniform("uLightDirection")),
      fogColor(program.Uniform("uFogColor")),
      fogRange(program.Uniform("uFogRange")),
      cutoff(program.Uniform("uCutoff")),
      joints(program.Uniform("uJoints")) {
  glUseProgram(program.Id());
  if (const GLint texture = program.Uniform("uTexture"); texture >= 0) glUniform1i(texture, 0);
}

// Fills a mesh's vertex array: positions and normals (and for a model's vertices the texture
// coordinates, joints, colours and weights), then the indices, then the per-instance attributes.
template <class Vertex, class Index>
void Fill(ScenePass::GpuMesh& m, const std::vector<Vertex>& vertices,
          const std::vector<Index>& indices) {
  m.indexCount = static_cast<GLsizei>(indices.size());
  m.indexType = sizeof(Index) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  glGenVertexArrays(1, &m.vertexArray);
  glBindVertexArray(m.vertexArray);
  glGenBuffers(1, &m.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, normal)));
  if constexpr (std::is_same_v<Vertex, ModelVertex>) {
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(11);
    glVertexAttribIPointer(11, 4, GL_UNSIGNED_BYTE, sizeof(Vertex), at(offsetof(Vertex, joints)));
    glEnableVertexAttribArray(12);
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, weights)));
    glEnableVertexAttribArray(13);
    glVertexAttribPointer(13, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          at(offsetof(Vertex, color)));
  }
  glGenBuffers(1, &m.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(Index)),
               indices.data(), GL_STATIC_DRAW);
  EnableInstanceAttributes();
}

ScenePass::ScenePass(Textures& textures)
    : textures_(textures),
      plain_("scene", ""),
      textured_("scene textured", "#define TEXTURED\n"),
      skinned_("scene skinned", kSkinnedDefines.c_str()),
      skinnedTextured_("scene skinned textured", (kSkinnedDefines + "#define TEXTURED\n").c_str()) {
  glGenBuffers(1, &instanceBuffer_);
  for (MeshDetail detail : kMeshDetails)
    for (PrimitiveMesh kind : kPrimitiveMeshes)
      Upload(meshes_[MeshIndex(kind, detail)], kind, detail);
  const MeshData box = BuildPrimitive(PrimitiveMesh::Box, MeshDetail::Coarse);
  std::vector<ModelVertex> vertices(box.vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].position = box.vertices[i].position;
    vertices[i].normal = box.vertices[i].normal;
  }
  Fill(modelBox_, vertices, std::vector<uint32_t>(box.indices.begin(), box.indices.end()));
  glBindVertexArray(0);
}

void ScenePass::Upload(GpuMesh& m, PrimitiveMesh kind, MeshDetail detail) {
  const MeshData data = BuildPrimitive(kind, detail);
  Fill(m, data.vertices, data.indices);
}

const ScenePass::GpuModel& ScenePass::ModelMeshes(const Model& model) {
  auto& slot = models_[&model];
  if (slot) return *slot;
  slot = std::make_unique<GpuModel>();
  for (const ModelMesh& mesh : model.meshes) {
    slot->firstOfMesh.push_back(slot->meshes.size());
    for (const ModelPrimitive& p : mesh.primitives) {
      GpuMesh& m = slot->meshes.emplace_back();
      if (p.material >= 0) {
        const ModelMaterial& material = model.materials[static_cast<size_t>(p.material)];
        const Color& c = material.baseColor;
        m.baseColor = Vec4(c.r, c.g, c.b, c.a);
        m.blend = material.alphaMode == AlphaMode::Blend;
        m.doubleSided = material.doubleSided;
        if (material.alphaMode == AlphaMode::Mask) m.cutoff = std::max(material.alphaCutoff, 1e-4f);
        if (material.texture >= 0)
          m.texture = textures_.Get(*model.images[static_cast<size_t>(material.texture)]);
      }
      Fill(m, p.vertices, p.indices);
    }
  }
  glBindVertexArray(0);
  return *slot;
}

ScenePass::~ScenePass() {
  const auto release = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vertexArray);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  };
  for (GpuMesh& m : meshes_) release(m);
  release(modelBox_);
  for (auto& [model, gpu] : models_)
    for (GpuMesh& m : gpu->meshes) release(m);
  glDeleteBuffers(1, &instanceBuffer_);
}

void ScenePass::Add(const MeshRenderer& r, const Mat4& viewProjection, const Vec3& eye,
                    const Vec3& forward, float pixelsAtOne, float screenHeight) {
  const Mat4 world = r.transform().LocalToWorld();
  // A posed skin may reach beyond the box of its rest pose: it is culled by its joints below.
  const bool skinned = r.model && !r.model->skins.empty();
  if (!skinned && OutsideView(viewProjection * world, r.LocalBounds())) return;
  // Each part of a model, or the one primitive, with the box around it in its own space.
  const auto add = [&](const GpuMesh& m, const Mat4& model, const Bounds& local,
                       const GpuMesh* coarse, int skinAt, int jointCount) {
    Vec4 color = Vec4(r.color.r, r.color.g, r.color.b, r.color.a) * m.baseColor;
    if (m.cutoff > 0.0f && !m.texture) {
      // A mask without a texture is all in or all out.
      if (color.a < m.cutoff) return;
      color.a = 1.0f;
    }
    const glm::mat3 linear(model);
    const Vec3 size = local.size;
    const float radius =
        0.5f * glm::length(Vec3(glm::length(linear[0]) * size.x, glm::length(linear[1]) * size.y,
                                glm::length(linear[2]) * size.z));
    const Vec3 centre(model * Vec4(local.center, 1.0f));
    if (skinAt < 0 && BeyondFog(centre, radius, eye)) return;
    const float depth = glm::dot(centre - eye, forward);
    const bool large = radius > kLargeRadius;
    const bool transparent = color.a < 1.0f || m.blend;
    // Translucent meshes go far to near whatever their mesh: near and far ones in two details
    // would alternate, and each change is a draw of its own (software GL's cost per draw is
    // more than a few dozen triangles').
    const bool small =
        !transparent && 2.0f * radius * pixelsAtOne < kCoarseBelowPixels * std::max(depth, 0.1f);
    records_.push_back({coarse && small ? coarse : &m, glm::determinant(linear) < 0.0f, transparent,
                        large, large ? depth + radius : depth, Instance::Of(model, color), skinAt,
                        jointCount});
  };
  if (!r.model) {
    // The unit shapes' boxes are 1 across on every axis they have.
    add(meshes_[MeshIndex(r.mesh, MeshDetail::Fine)], world, {Vec3(0), Vec3(1)},
        &meshes_[MeshIndex(r.mesh, MeshDetail::Coarse)], -1, 0);
    return;
  }
  const Model& model = *r.model;
  const GpuModel& gpu = ModelMeshes(model);
  const ModelNode* node = r.Node();
  const Mat4 base = node ? world * glm::inverse(node->world) : world;
  const ModelSkin* posed = nullptr;
  int skinAt = -1;
  bool skinInView = false;
  // The transform of a skin whose joints all move it alike (drawn plain, with the others of
  // its mesh), or none.
  std::optional<Mat4> rigid;
  // Poses a skin once for all the parts it bends; the world box its mesh keeps within.
  const auto pose = [&](const ModelSkin& s) {
    posed = &s;
    const Bounds box = r.PoseSkin(s, jointMatrices_);
    skinInView = !OutsideView(viewProjection, box) &&
                 !BeyondFog(box.center, 0.5f * glm::length(box.size), eye);
    rigid.reset();
    if (!jointMatrices_.empty() && Rigid(jointMatrices_)) rigid = world * jointMatrices_.front();
    skinAt = static_cast<int>(skinRows_.size());
    if (skinInView && !rigid)
      for (const Mat4& m : jointMatrices_)
        for (int row = 0; row < 3; ++row) skinRows_.push_back(glm::row(m, row));
    return box;
  };
  // A node small on the screen draws its coarse version, sized where it stands (a skin where
  // its joints are).
  const ModelNode* drawn = node;
  if (node && node->coarse >= 0) {
    const Bounds box = node->skin >= 0 ? pose(model.skins[static_cast<size_t>(node->skin)])
                                       : TransformBounds(world, r.LocalBounds());
    const float depth = std::max(glm::dot(box.center - eye, forward), 0.1f);
    if (glm::length(box.size) * pixelsAtOne < node->coarseBelow * screenHeight * depth)
      drawn = &model.nodes[static_cast<size_t>(node->coarse)];
  }
  const size_t first = drawn ? drawn->firstPart : 0;
  const size_t end = drawn ? drawn->firstPart + drawn->partCount : model.parts.size();
  for (size_t i = first; i < end; ++i) {
    const ModelPart& part = model.parts[i];
    const ModelNode& partNode = model.nodes[static_cast<size_t>(part.node)];
    // The whole model is drawn in its fine versions.
    if (!drawn && partNode.isCoarse) continue;
    const size_t mesh =
        gpu.firstOfMesh[static_cast<size_t>(part.mesh)] + static_cast<size_t>(part.primitive);
    const Bounds& bounds = model.meshes[static_cast<size_t>(part.mesh)]
                               .primitives[static_cast<size_t>(part.primitive)]
                               .bounds;
    if (partNode.skin < 0) {
      add(gpu.meshes[mesh], base * part.transform, bounds, nullptr, -1, 0);
      continue;
    }
    // The joints place a skinned mesh; its node's own transform does not count.
    const ModelSkin& s = model.skins[static_cast<size_t>(partNode.skin)];
    if (posed != &s) pose(s);
    if (!skinInView) continue;
    if (rigid)
      add(gpu.meshes[mesh], *rigid, bounds, nullptr, -1, 0);
    else
      add(gpu.meshes[mesh], world, bounds, nullptr, skinAt, static_cast<int>(s.joints.size()));
  }
}

void ScenePass::Draw(const Renderers& renderers, const Camera& camera, const Mat4& viewProjection,
                     int renderHeight) {
  const Vec3 eye = camera.transform().Position();
  const Vec3 forward = camera.transform().Forward();
  // Pixels across for one world unit at one unit in front of the camera.
  const float pixelsAtOne =
      static_cast<float>(renderHeight) / (2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
  records_.clear();
  skinRows_.clear();
  counts_ = {};
  for (const MeshRenderer* r : renderers.Meshes())
    if (r->color.a > 0.0f)
      Add(*r, viewProjection, eye, forward, pixelsAtOne, static_cast<float>(renderHeight));
  // Large opaque meshes (ground, track) first, by their far end, so the track goes before the
  // ground under it and the depth test rejects the ground's hidden pixels before shading; then
  // the small ones by mesh (fewer draws), near first; then the transparent ones far first, so
  // nearer ones blend over them.
  std::sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
    if (a.transparent != b.transparent) return b.transparent;
    if (a.transparent) return a.depth > b.depth;
    if (a.large != b.large) return a.large;
    if (!a.large && a.mesh != b.mesh) return std::less<>()(a.mesh, b.mesh);
    if (!a.large && a.mirrored != b.mirrored) return b.mirrored;
    // The skinned ones, a draw each, after the plain ones of their mesh, which go in one.
    if (!a.large && (a.skinAt < 0) != (b.skinAt < 0)) return a.skinAt < 0;
    return a.depth < b.depth;
  });
  DrawSorted(viewProjection, eye, camera.backgroundColor);
}

void ScenePass::WarmUp(int way) {
  // A way a mesh is drawn: plain or textured, opaque or blended, one-sided or both, skinned (by
  // one joint that moves nothing) or not; at the far plane, where the frame's clear leaves
  // nothing of it. Four times over: drawn once, a way still built more code at the first draws
  // of a level (a crowd's instances, a second skinned figure), 55 to 190 ms each in software GL
  // with an empty shader cache.
  static const ImageAsset kTexel{1, 1, {255, 255, 255, 255}};
  // The box has no joints: a skinned program reads the joints' constant value instead, which
  // must be unsigned as the attribute is, or WebGL refuses the draw.
  glVertexAttribI4ui(11, 0, 0, 0, 0);
  skinRows_.assign({Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, 1, 0)});
  const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), Vec3(0.0f, 0.0f, 0.999f)), Vec3(0.01f));
  GpuMesh m = (way & 16) ? modelBox_ : meshes_[MeshIndex(PrimitiveMesh::Box, MeshDetail::Coarse)];
  if (way & 1) m.texture = textures_.Get(kTexel);
  m.blend = (way & 2) != 0;
  m.doubleSided = (way & 4) != 0;
  const bool skinned = (way & 8) != 0;
  records_.assign(4, {&m, false, m.blend, false, 0.0f, Instance::Of(model, Vec4(1.0f)),
                      skinned ? 0 : -1, skinned ? 1 : 0});
  DrawSorted(Mat4(1.0f), Vec3(0.0f), Color::Black());
  records_.clear();
  skinRows_.clear();
  counts_ = {};
}

void ScenePass::DrawSorted(const Mat4& viewProjection, const Vec3& eye, const Color& sky) {
  sorted_.clear();
  for (const Record& r : records_) sorted_.push_back(r.instance);
  if (sorted_.empty()) return;

  // Fresh storage every frame, so the upload never waits for last frame's draws.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  instanceCapacity_ = std::max(sorted_.size(), instanceCapacity_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)),
               nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sorted_.size() * sizeof(Instance)),
                  sorted_.data());

  for (const Shader* shader : {&textured_, &plain_, &skinned_, &skinnedTextured_}) {
    glUseProgram(shader->program.Id());
    glUniformMatrix4fv(shader->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(shader->eye, 1, glm::value_ptr(eye));
    glUniform3fv(shader->lightDirection, 1, glm::value_ptr(kLightDirection));
    glUniform3f(shader->fogColor, sky.r, sky.g, sky.b);
    glUniform2f(shader->fogRange, kFogStart, kFogEnd);
  }
  using_ = nullptr;
  // The built-in shapes have no vertex colours: they read this constant instead.
  glVertexAttrib4f(13, 1.0f, 1.0f, 1.0f, 1.0f);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);

  const auto first = [this](auto&& pred) {
    return static_cast<size_t>(std::find_if(records_.begin(), records_.end(), pred) -
                               records_.begin());
  };
  const size_t firstSmall = first([](const Record& r) { return !r.large || r.transparent; });
  const size_t firstTransparent = first([](const Record& r) { return r.transparent; });
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // Software GL rasterises what has been flushed on threads of its own, while this thread sets
  // up the triangles of the draws after it. The large meshes are most of the pixels in a few
  // triangles, the small ones the other way round: flushed in between, the screen fills while
  // the characters are set up. Only once, as every flush wakes all of those threads.
  DrawRuns(0, firstSmall);
  glFlush();
  DrawRuns(firstSmall, firstTransparent);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Flat shadows lie on the ground they darken; pulled a hair towards the camera they do not
  // flicker into it.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  DrawRuns(firstTransparent, records_.size());
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

void ScenePass::DrawRuns(size_t first, size_t end) {
  // A run: consecutive instances of one mesh and one handedness, drawn in one call; a skinned
  // mesh is a run of its own.
  for (size_t begin = first; begin < end;) {
    const Record& head = records_[begin];
    const bool skinned = head.skinAt >= 0;
    size_t stop = begin + 1;
    while (!skinned && stop < end && records_[stop].mesh == head.mesh &&
           records_[stop].mirrored == head.mirrored && records_[stop].skinAt < 0)
      ++stop;
    const GpuMesh& m = *head.mesh;
    const Shader* shader =
        skinned ? (m.texture ? &skinnedTextured_ : &skinned_) : (m.texture ? &textured_ : &plain_);
    if (shader != using_) {
      using_ = shader;
      glUseProgram(shader->program.Id());
    }
    if (m.texture) {
      glBindTexture(GL_TEXTURE_2D, m.texture);
      glUniform1f(shader->cutoff, m.cutoff);
    }
    if (skinned)
      glUniform4fv(shader->joints, 3 * head.jointCount,
                   glm::value_ptr(skinRows_[static_cast<size_t>(head.skinAt)]));
    glBindVertexArray(m.vertexArray);
    const size_t base = begin * sizeof(Instance);
    const auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    for (GLuint row = 0; row < 3; ++row)
      glVertexAttribPointer(2 + row, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            at(offsetof(Instance, rows) + row * sizeof(Vec4)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, color)));
    // The view mirrors x (Renderer::ViewProjection), so outward faces turn up clockwise on the
    // screen, unless the object's own transform mirrors them back.
    glFrontFace(head.mirrored ? GL_CCW : GL_CW);
    if (m.doubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, m.indexType, nullptr,
                            static_cast<GLsizei>(stop - begin));
    ++counts_.draws;
    counts_.instances += static_cast<int>(stop - begin);
    if (skinned) ++counts_.skinned;
    begin = stop;
  }
}

}  // namespace engine
