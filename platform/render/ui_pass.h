// The UI pass: images (our sprites, fills) and texts of every active root canvas, in the order
// the pointer dispatch hit-tests them (higher sorting order on top, then the later root canvas,
// then later in the tree), with canvas groups' alpha applied. Quads are batched: one draw for
// every run of elements that share a canvas, a texture (each text has its own) and a program
// (one for each kind of element: plain, rounded, text, other sprites, radial fills, pictures).
// World-space canvases (the bar and caption above the runner) stand at their place in the scene,
// turned to face the camera, depth tested against the scene; screen-space ones cover the frame.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/text_cache.h"
#include "platform/render/textures.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace engine {

// What the UI is drawn for this frame.
struct UiView {
  // The camera that world-space canvases face (nullptr: they are not drawn) and its
  // world-to-clip matrix.
  const Camera* camera = nullptr;
  Mat4 viewProjection{1.0f};
  // The screen in pixels (the UI's layout space) and the size drawn at.
  Vec2 screen{0.0f};
  Vec2 render{0.0f};
};

class UiPass {
 public:
  // Builds the shader and buffers; needs a current GL context. Pictures' textures are the
  // renderer's, shared with the scene.
  explicit UiPass(Textures& textures);
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  // Gathers what the active root canvases draw this frame, in drawing order, and uploads it.
  void Collect(World& world, const UiView& view, TextCache& texts);
  // Whether what was gathered holds an opaque plain rectangle over the whole frame on the
  // screen (a cover while a level loads): nothing drawn before it would show.
  bool CoversFrame() const { return coversFrame_; }
  // Draws the gathered canvases of one render mode into the bound framebuffer.
  void Draw(RenderMode mode);
  // Draws once, invisibly, in one of the ways Draw can (way 0 to WarmUpWays() - 1), into the
  // bound framebuffer: software GL builds the code for a way of drawing at its first draw, which
  // would land on the first frames.
  int WarmUpWays() const { return 2 * static_cast<int>(programs_.size()); }
  void WarmUp(int way);

 private:
  struct Root {
    Mat4 matrix;  // canvas units to clip space
    // Render pixels per canvas unit, for the size texts are rasterized at.
    float pixelsPerUnit;
    bool snapToPixels;
  };
  struct Item {
    bool worldSpace;
    int order;
    int sequence;
    int root;
    const Graphic* graphic;
    bool text;
    RectFrame frame;
    float alpha;
  };
  struct Vertex {
    Vec2 position;  // canvas units
    Vec2 uv;        // 0..1 across the element
    uint8_t color[4];
    float shape[4];  // sprite shape, corner radius, outline, quarter turns
    float fill[4];   // fill method (radial ones only, else 0), amount, origin, clockwise
    Vec2 size;       // the element's size in canvas units
  };
  struct Batch {
    int root;
    GLuint texture;
    int program;  // index into programs_
    int firstQuad;
    int quadCount;
  };
  struct Program {
    std::unique_ptr<GlProgram> gl;
    GLint matrix = -1;  // uMatrix
  };

  // How a root canvas's units reach the screen this frame.
  static Root RootOf(const Object& o, const Canvas& canvas, const UiView& view);
  // The element's images and texts, gathered for drawing.
  void Add(const CanvasElement& e, int root, bool worldSpace);
  void AddImage(const Item& item);
  // A picture, whole (cut to its fill) or nine-slice.
  void AddPicture(const Item& item, const Image& image);
  void AddText(const Item& item, TextCache& texts);
  // One quad with the style's shape, fill and size; position, uv and colour are filled in. It
  // covers the part uvLow..uvHigh of the rectangle min..max.
  void AddQuad(const Item& item, Vec2 min, Vec2 max, GLuint texture, const Vertex& style,
               Vec2 uvLow = Vec2(0.0f), Vec2 uvHigh = Vec2(1.0f));
  void Build(TextCache& texts);

  Textures& textures_;
  std::vector<Program> programs_;
  GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, white_ = 0;
  size_t vertexCapacity_ = 0, quadIndexCapacity_ = 0;
  std::vector<Root> roots_;
  std::vector<Item> items_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  // The world-space canvases' batches come first.
  size_t firstScreenBatch_ = 0;
  std::set<std::string, std::less<>> warnedSprites_;
  int sequence_ = 0;
  bool coversFrame_ = false;
};

}  // namespace engine
