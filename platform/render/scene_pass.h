// The 3D pass: every enabled MeshRenderer drawn with one lit shader (a directional light, a
// little sky light, fog into the camera's background far away), instanced per mesh: per
// primitive, and per primitive of each model (a model's meshes are uploaded the first time one
// is drawn). Opaque meshes go first, the large scenery before the small ones; meshes whose
// colour has alpha below 1 (the flat shadows under characters) or whose material blends follow,
// back to front, blended, without writing depth. Textured materials are drawn by a second
// program that samples their base-colour texture, and cut out below the cutoff of a mask. A
// skinned model's mesh is posed on the GPU from its joints' objects, one draw each, unless its
// joints all stand as the mesh was made: then it is drawn plain, instanced with the others of
// its mesh. What lies wholly beyond the fog's end is not drawn (it would be the sky's colour).
#pragma once

#include <epoxy/gl.h>

#include <glm/gtc/matrix_access.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/textures.h"

namespace engine {

class ScenePass {
 public:
  // Builds the primitives' buffers and the shaders; needs a current GL context. Textures are
  // the renderer's, shared with the UI.
  explicit ScenePass(Textures& textures);
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  // Draws into the bound framebuffer, depth test on; renderHeight (pixels) picks the detail.
  void Draw(const Renderers& renderers, const Camera& camera, const Mat4& viewProjection,
            int renderHeight);
  // Draws, where nothing shows, in one of the ways Draw can (plain or textured, opaque or
  // blended, one-sided or both, skinned or not, from a shape's vertices or a model's: way 0 to
  // kWarmUpWays - 1) into the bound framebuffer: software GL builds the code for a way of drawing
  // at its first draws, and for each layout of vertices it reads, which would land on the first
  // frames that show a level.
  static constexpr int kWarmUpWays = 32;
  void WarmUp(int way);

  // What the last Draw sent to GL: its draw calls, the skinned ones among them, and the
  // instances they drew.
  struct Counts {
    int draws = 0, skinned = 0, instances = 0;
  };
  const Counts& LastCounts() const { return counts_; }

  // A mesh in GPU buffers, with what its material asks of the drawing.
  struct GpuMesh {
    GLuint vertexArray = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    // A model's material: its texture (0: none), the alpha below which a mask cuts pixels out
    // (0: none), and its base colour, which tints the renderer's.
    GLuint texture = 0;
    float cutoff = 0.0f;
    Vec4 baseColor{1.0f};
    bool blend = false;
    bool doubleSided = false;
  };

 private:
  // A model's primitives in the order of its meshes, then of their primitives.
  struct GpuModel {
    std::vector<GpuMesh> meshes;
    std::vector<size_t> firstOfMesh;
  };
  struct Shader {
    Shader(const char* name, const char* defines);
    GlProgram program;
    GLint viewProjection, eye, lightDirection, fogColor, fogRange, cutoff, joints;
  };
  // What one drawn mesh needs, as the instance attributes read it.
  struct Instance {
    Vec4 rows[3];  // the model matrix's top three
    Vec4 color;
    static Instance Of(const Mat4& model, const Vec4& color) {
      return {{glm::row(model, 0), glm::row(model, 1), glm::row(model, 2)}, color};
    }
  };
  // One instance before sorting.
  struct Record {
    const GpuMesh* mesh;
    bool mirrored;
    bool transparent;
    bool large;
    // Along the camera's view: of the centre, or of the far end for a large mesh.
    float depth;
    Instance instance;
    // A skinned mesh's joints: their rows in skinRows_ from skinAt (-1: not skinned).
    int skinAt;
    int jointCount;
  };

  static void Upload(GpuMesh& m, PrimitiveMesh kind, MeshDetail detail);
  const GpuModel& ModelMeshes(const Model& model);
  void Add(const MeshRenderer& r, const Mat4& viewProjection, const Vec3& eye, const Vec3& forward,
           float pixelsAtOne, float screenHeight);
  // Draws the records as sorted, with their instances.
  void DrawSorted(const Mat4& viewProjection, const Vec3& eye, const Color& sky);
  void DrawRuns(size_t first, size_t end);

  Textures& textures_;
  // Skinned meshes are drawn one at a time by programs of their own, with their joints.
  Shader plain_, textured_, skinned_, skinnedTextured_;
  // Every primitive in every detail: mesh kind + 5 * detail.
  GpuMesh meshes_[10];
  // The box again, in a model's layout of vertices, for the warm-up.
  GpuMesh modelBox_;
  std::unordered_map<const Model*, std::unique_ptr<GpuModel>> models_;
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  const Shader* using_ = nullptr;
  std::vector<Record> records_;
  std::vector<Vec4> skinRows_;
  std::vector<Mat4> jointMatrices_;  // one skin's, before they join skinRows_
  std::vector<Instance> sorted_;
  Counts counts_;
};

}  // namespace engine
