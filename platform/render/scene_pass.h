// The 3D pass: every enabled MeshRenderer drawn with one lit shader (a directional light, a
// little sky light, fog into the camera's background far away), instanced per primitive.
// Opaque meshes go first, the large scenery before the small ones; meshes whose colour has
// alpha below 1 (the flat shadows under characters) follow, back to front, blended, without
// writing depth.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/camera/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"

namespace engine {

class ScenePass {
 public:
  // Builds the primitives' buffers and the shader; needs a current GL context.
  ScenePass();
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  // Draws into the bound framebuffer, depth test on; renderHeight (pixels) picks the detail.
  void Draw(const Renderers& renderers, const Camera& camera, const Mat4& viewProjection,
            int renderHeight);

 private:
  struct GpuMesh {
    GLuint vertexArray = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
  };
  // What one drawn mesh needs, as the instance attributes read it.
  struct Instance {
    Mat4 model;
    glm::mat3 normal;
    Vec4 color;
  };
  // One instance before sorting.
  struct Record {
    int mesh;  // index into meshes_
    bool mirrored;
    bool transparent;
    bool large;
    // Along the camera's view: of the centre, or of the far end for a large mesh.
    float depth;
    Instance instance;
  };

  static void Upload(GpuMesh& m, PrimitiveMesh kind, MeshDetail detail);
  void DrawRuns(size_t first, size_t end);

  GlProgram program_;
  GLint viewProjection_, eye_, lightDirection_, fogColor_, fogRange_;
  // Every primitive in every detail: mesh kind + 5 * detail.
  GpuMesh meshes_[10];
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  std::vector<Record> records_;
  std::vector<Instance> sorted_;
};

}  // namespace engine
