/*
 * Turns the canvases of a world into textured quads and draws them in two parts, world-space
 * canvases apart from the screen's UI. Collect lists a root matrix per canvas and an item per
 * visible graphic, sorts the items and lets Build turn them into vertices and batches. Draw then
 * replays the batches of one mode, so it depends on the last Collect. AddImage, AddPicture and
 * AddText choose rectangles, textures and shape values; AddQuad writes the vertices and picks the
 * shader program. WarmUp borrows the same vertex, batch and root lists and leaves them empty.
 */
#include "platform/render/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/sprites.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

// Full-coverage texels of one channel, side by side, left bound.
GLuint WhiteTexels(GLint filter, int side) {
  const std::vector<unsigned char> white(static_cast<size_t>(side * side), 255);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, white.data());
  // Without mipmaps the filter has to be a plain one, or the texture would be incomplete. WarmUp
  // relies on the texture still being bound on return, as it sets the wrap modes afterwards.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  return texture;
}

// The locations here must match the attribute pointers set in UiPass's constructor. Shape, fill
// and size are flat because the four corners of a quad carry the same values.
const char* const kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aFill;
layout(location = 5) in vec2 aSize;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec2 vSize;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vFill = aFill;
  vSize = aSize;
  gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

// Software GL runs every branch of a shader for every pixel, so each kind of quad has a program
// of its own, compiled with only the parts its pixels need: none for a plain rectangle, ROUNDED
// for rounded rectangles, TEXT for the glyphs' texture, SHAPES for the other sprites, and all
// of them with RADIAL for the rare quad with a radial fill. Shapes are distance functions in the
// element's own square (-1..1 across it, y up, stretched as a sprite would be), their edges
// smoothed over one pixel. The shape codes' constants come first (ShapeConstants).
const char* const kFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;  // shape, corner radius, outline, quarter turns
flat in vec4 vFill;   // radial fills: method, amount, origin, clockwise
flat in vec2 vSize;   // canvas units
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;

const float kTurn = 6.28318531;

float Cover(float d) {
  return clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0);
}
float RoundBox(vec2 p, vec2 extent, float r) {
  vec2 q = abs(p) - extent + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
#ifdef SHAPES
float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
float Triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  vec2 q0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 q1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 q2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(q0, q0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(q1, q1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(q2, q2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
float Star(vec2 p, float r, float inner) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float Heart(vec2 q) {
  vec2 p = vec2(abs(q.x) * 0.6, (q.y + 1.0) * 0.55);
  float d;
  if (p.y + p.x > 1.0) {
    d = length(p - vec2(0.25, 0.75)) - 0.353553;
  } else {
    vec2 a = p - vec2(0.0, 1.0), b = p - 0.5 * max(p.x + p.y, 0.0);
    d = sqrt(min(dot(a, a), dot(b, b))) * sign(p.x - p.y);
  }
  return d / 0.6;
}

float Shape(int shape, vec2 q) {
  if (shape == kShapeCircle) return length(q) - 1.0;
  if (shape == kShapeRing) return abs(length(q) - 0.82) - 0.14;
  if (shape == kShapeStar) return Star(q + vec2(0.0, 0.06), 0.98, 0.42);
  if (shape == kShapeArrow)
    return min(RoundBox(q - vec2(-0.38, 0.0), vec2(0.52, 0.2), 0.0),
               Triangle(q, vec2(0.05, 0.78), vec2(0.95, 0.0), vec2(0.05, -0.78)));
  if (shape == kShapeCheck)
    return min(Segment(q, vec2(-0.68, 0.02), vec2(-0.2, -0.48)),
               Segment(q, vec2(-0.2, -0.48), vec2(0.72, 0.56))) - 0.17;
  if (shape == kShapeCross)
    return min(Segment(q, vec2(-0.7, -0.7), vec2(0.7, 0.7)),
               Segment(q, vec2(-0.7, 0.7), vec2(0.7, -0.7))) - 0.17;
  if (shape == kShapeCrown) {
    float d = RoundBox(q - vec2(0.0, -0.45), vec2(0.8, 0.3), 0.06);
    d = min(d, Triangle(q, vec2(-0.8, -0.2), vec2(-0.15, -0.2), vec2(-0.78, 0.55)));
    d = min(d, Triangle(q, vec2(-0.42, -0.2), vec2(0.42, -0.2), vec2(0.0, 0.7)));
    d = min(d, Triangle(q, vec2(0.15, -0.2), vec2(0.8, -0.2), vec2(0.78, 0.55)));
    d = min(d, length(q - vec2(-0.78, 0.6)) - 0.12);
    d = min(d, length(q - vec2(0.0, 0.76)) - 0.12);
    return min(d, length(q - vec2(0.78, 0.6)) - 0.12);
  }
  if (shape == kShapeGem) {
    float d = Triangle(q, vec2(-0.45, 0.6), vec2(0.45, 0.6), vec2(0.92, 0.15));
    d = min(d, Triangle(q, vec2(-0.45, 0.6), vec2(0.92, 0.15), vec2(-0.92, 0.15)));
    return min(d, Triangle(q, vec2(-0.92, 0.15), vec2(0.92, 0.15), vec2(0.0, -0.85)));
  }
  if (shape == kShapeVideo)
    return max(RoundBox(q, vec2(0.92, 0.7), 0.22),
               -Triangle(q, vec2(-0.24, 0.38), vec2(0.42, 0.0), vec2(-0.24, -0.38)));
  if (shape == kShapeHeart) return Heart(q);
  if (shape == kShapeHand) {
    // A hand pointing up: the palm, the index finger raised, the thumb to its left.
    float d = RoundBox(q - vec2(0.1, -0.42), vec2(0.4, 0.4), 0.2);
    d = min(d, Segment(q, vec2(-0.08, -0.1), vec2(-0.08, 0.76)) - 0.19);
    d = min(d, Segment(q, vec2(-0.28, -0.42), vec2(-0.6, -0.08)) - 0.16);
    return d;
  }
  return -1.0;
}

#endif

#ifdef RADIAL
// A radial fill: what is swept from the origin side (0 bottom, 1 right, 2 top, 3 left), either
// way round. Horizontal and vertical fills need nothing here: their quads are cut to the part
// shown.
bool Swept() {
  float amount = vFill.y;
  int origin = int(vFill.z + 0.5);
  vec2 q = vUv * 2.0 - 1.0;
  vec2 start = origin == 0 ? vec2(0.0, -1.0)
             : origin == 1 ? vec2(1.0, 0.0)
             : origin == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
  float ccw = atan(start.x * q.y - start.y * q.x, dot(start, q));
  if (ccw < 0.0) ccw += kTurn;
  float swept = vFill.w > 0.5 ? mod(kTurn - ccw, kTurn) : ccw;
  return swept <= amount * kTurn;
}
#endif

void main() {
#ifdef RADIAL
  if (!Swept()) discard;
#endif
  int shape = int(vShape.x + 0.5);
  vec3 tint = vec3(1.0);
  float a = 1.0;
#ifdef TEXT
  if (shape == kShapeText) a = texture(uTexture, vUv).r;
#endif
#ifdef PICTURE
  vec4 picture = texture(uTexture, vUv);
  tint = picture.rgb;
  a = picture.a;
#endif
#ifdef ROUNDED
  if (shape == kShapeRounded)
    a = Cover(RoundBox((vUv - 0.5) * vSize, 0.5 * vSize, min(vShape.y, 0.5 * min(vSize.x, vSize.y))));
#endif
#ifdef SHAPES
  vec2 q = vUv * 2.0 - 1.0;
  // Turning the shape counter-clockwise is reading it at the point turned the other way.
  int turns = int(vShape.w + 0.5);
  if (turns == 1) q = vec2(q.y, -q.x);
  if (turns == 2) q = -q;
  if (turns == 3) q = vec2(-q.y, q.x);
  if (shape == kShapeCoin) {
    float r = length(q);
    a = Cover(r - 1.0);
    vec3 rim = vec3(0.86, 0.55, 0.05), face = vec3(1.0, 0.80, 0.16);
    tint = mix(rim, face, Cover(r - 0.8));
    tint = mix(tint, rim, Cover(abs(r - 0.6) - 0.05) * 0.8);
    tint = mix(tint, vec3(1.0, 0.93, 0.6), Cover(length(q - vec2(-0.3, 0.32)) - 0.16) * 0.7);
  } else if (shape == kShapeRays) {
    float r = length(q);
    float f = fract(atan(q.y, q.x) / kTurn * 12.0) - 0.5;
    a = Cover((abs(f) - 0.25) * r * kTurn / 12.0) * (1.0 - smoothstep(0.3, 1.0, r));
  } else if (shape > kShapeRounded && shape != kShapeText) {
    float d = Shape(shape, q);
    if (vShape.z > 0.5) d = abs(d + 0.07) - 0.07;
    a = Cover(d);
    if (shape == kShapeGem && vShape.z < 0.5) tint = vec3(q.y < 0.15 ? 0.82 : 1.0);
  }
#endif
  fragColor = vec4(vColor.rgb * tint, vColor.a * a);
}
)";

// The shader's names for the shape codes, made from the list the enum is made from.
std::string ShapeConstants() {
  // Counts from 0 as the enum does: Rectangle is 0, Rounded 1, Circle 2. The fragment shader also
  // tests shape > kShapeRounded, so Rectangle and Rounded must stay the first two of the list.
  std::string out;
  int code = 0;
#define RUNNER_SPRITE_SHAPE_CONSTANT(name) \
  out += "const int kShape" #name " = " + std::to_string(code++) + ";\n";
  RUNNER_SPRITE_SHAPES(RUNNER_SPRITE_SHAPE_CONSTANT)
#undef RUNNER_SPRITE_SHAPE_CONSTANT
  return out;
}

// The programs, in the order of UiProgram, with the parts each compiles in.
enum UiProgram { kPlain, kRounded, kText, kShapes, kRadial, kPicture };
// The defines are put in front of the shared fragment source and switch on its #ifdef parts.
struct ProgramParts {
  const char* name;
  const char* defines;
};
// A UiProgram value indexes the programs built from this table. The radial entry takes ROUNDED and
// SHAPES as well, because ProgramFor chooses it before looking at the shape.
constexpr ProgramParts kProgramParts[] = {
    {"UI", ""},
    {"UI rounded", "#define ROUNDED\n"},
    {"UI text", "#define TEXT\n"},
    {"UI shapes", "#define SHAPES\n"},
    {"UI radial fill", "#define RADIAL\n#define ROUNDED\n#define SHAPES\n"},
    {"UI picture", "#define PICTURE\n"},
};

// World-space texts are rasterized at sizes in steps of this many pixels, so a canvas moving
// a little nearer or farther keeps its textures.
constexpr int kWorldTextStep = 4;

// Clamps before scaling, so colours outside 0..1 do not wrap around: 0.5 gives 128 and 1.7 gives
// 255.
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Relies on TextAlignment counting in rows of three, left to right and then down. Value 5 gives 5
// % 3 = 2, Right, and VerticalRow gives 5 / 3 = 1, middle.
TextAlign Horizontal(TextAlignment a) {
  return static_cast<TextAlign>(static_cast<int>(a) % 3);
}

// 0 upper, 1 middle, 2 lower.
int VerticalRow(TextAlignment a) {
  return static_cast<int>(a) / 3;
}

// The program with what a quad's pixels need.
UiProgram ProgramFor(float shapeCode, bool radial) {
  // Tested first: a radial fill needs the sweep test whatever its shape is.
  if (radial) return kRadial;
  // The code travels as a float in the vertex; small whole numbers are exact there, so the cast
  // gets the enum value back.
  switch (static_cast<SpriteShape>(static_cast<int>(shapeCode))) {
    case SpriteShape::Rectangle:
      return kPlain;
    case SpriteShape::Rounded:
      return kRounded;
    case SpriteShape::Text:
      return kText;
    case SpriteShape::Picture:
      return kPicture;
    default:
      return kShapes;
  }
}

}  // namespace

// Keeps a reference to the textures, which must outlive this pass. It compiles the programs and
// records the vertex layout once, so that Draw has only the vertex array, program, matrix and
// texture to bind. Needs a current GL context.
UiPass::UiPass(Textures& textures) : textures_(textures) {
  for (const ProgramParts& parts : kProgramParts) {
    Program& p = programs_.emplace_back();
    // The defines must come before the body that tests them, and the shape constants before the
    // code that compares with them.
    p.gl = std::make_unique<GlProgram>(
        parts.name, kVertex, (std::string(parts.defines) + ShapeConstants() + kFragment).c_str());
    p.matrix = p.gl->Uniform("uMatrix");
    // glUniform1i acts on the program in use. The sampler's unit 0 stays stored in the program,
    // matching the GL_TEXTURE0 that Draw selects.
    glUseProgram(p.gl->Id());
    glUniform1i(p.gl->Uniform("uTexture"), 0);
  }
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenBuffers(1, &vertexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  // The index buffer's binding belongs to the bound vertex array, so drawing later needs only the
  // vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  // With a buffer bound, GL takes the pointer argument as a byte offset into it.
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalized: the bytes written by Byte reach the shader as 0..1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        at(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, shape)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, fill)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, size)));
  glBindVertexArray(0);

  // Sprites sample nothing; a white texel keeps every batch's texture complete.
  white_ = WhiteTexels(GL_NEAREST, 1);
}

UiPass::~UiPass() {
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
}

// Rebuilds the draw lists from nothing, so results of an earlier call are gone. It also uploads
// the vertices and may make text and picture textures, which takes a current GL context.
void UiPass::Collect(World& world, const UiView& view, TextCache& texts) {
  roots_.clear();
  items_.clear();
  sequence_ = 0;
  bool worldSpace = false;
  WalkCanvases(
      world,
      [&](const Object& o, const Canvas& canvas) {
        worldSpace = canvas.renderMode == RenderMode::WorldSpace;
        // Without a camera a world-space canvas has no view to be placed in. It gets no root, and
        // Add must not be called for its elements, as they would take the root of the canvas
        // before.
        if (worldSpace && !view.camera) return false;
        roots_.push_back(RootOf(o, canvas, view));
        return true;
      },
      [&](const CanvasElement& e) { Add(e, static_cast<int>(roots_.size()) - 1, worldSpace); });
  // World-space items come first so that their batches form one run at the front. Within a mode,
  // the lower order is drawn first and so lies underneath. std::sort does not keep equal items in
  // place, hence the sequence number as the last test.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.worldSpace != b.worldSpace) return a.worldSpace;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
  Build(texts);
}

// Gives the matrix from canvas units to clip space, the number of render pixels a canvas unit
// covers, and whether texts snap to whole pixels.
UiPass::Root UiPass::RootOf(const Object& o, const Canvas& canvas, const UiView& view) {
  if (canvas.renderMode != RenderMode::WorldSpace) {
    // The matrix works in screen units, but texts are rasterized for the render size. With a scale
    // factor of 2, a screen 1000 wide and a render width of 500, a canvas unit is 2 * 500 / 1000 =
    // 1 render pixel.
    return {
        glm::ortho(0.0f, view.screen.x, 0.0f, view.screen.y, -1.0f, 1.0f) * canvas.CanvasMatrix(),
        canvas.ScaleFactor() * view.render.x / std::max(view.screen.x, 1.0f), true};
  }
  const Transform& t = o.transform();
  const Transform& eye = view.camera->transform();
  const auto* rt = o.GetComponent<RectTransform>();
  // The canvas point that lands on the object's position: the RectTransform's pivot, or the middle
  // without one.
  const Vec2 pivotAt = (rt ? rt->pivot : Vec2(0.5f)) * canvas.Size();
  // The lower limit keeps the pixel size below from dividing by zero when the camera stands on the
  // canvas.
  const float distance = std::max(glm::distance(t.Position(), eye.Position()), 0.01f);
  // Half the height the camera sees at that distance. With a 60 degree view, distance 10 and 1080
  // render rows, 11.55 world units fill the height, about 93.5 pixels each; a canvas scale of 0.01
  // then gives 0.935 pixels per canvas unit.
  const float halfHeight = std::tan(glm::radians(view.camera->fieldOfView) * 0.5f) * distance;
  // Turned with the camera, so the canvas always faces it squarely and stays upright.
  return {view.viewProjection * glm::translate(Mat4(1.0f), t.Position()) *
              glm::mat4_cast(eye.Rotation()) * glm::scale(Mat4(1.0f), t.LossyScale()) *
              glm::translate(Mat4(1.0f), Vec3(-pivotAt, 0.0f)),
          t.LossyScale().x * view.render.y / (2.0f * halfHeight), false};
}

// Adds an item for each visible image or text of the element, in component order. The item keeps a
// bare pointer to the graphic, which Build reads before Collect returns.
void UiPass::Add(const CanvasElement& e, int root, bool worldSpace) {
  for (const auto& c : e.object.Components()) {
    const auto* g = dynamic_cast<const Graphic*>(c.get());
    if (!g || !g->ActiveAndEnabled()) continue;
    const bool text = dynamic_cast<const Text*>(g) != nullptr;
    // A bare Graphic is an invisible hit area.
    if (!text && !dynamic_cast<const Image*>(g)) continue;
    // The group's and the graphic's own alpha multiplied. AddQuad writes this product, not the
    // colour's alpha, into the vertices.
    const float alpha = e.groups.alpha * g->color.a;
    if (alpha <= 0.0f) continue;
    items_.push_back({worldSpace, e.order, sequence_++, root, g, text, e.frame, alpha});
  }
}

// Runs over the sorted items, so the order of batches is the drawing order. World items move
// firstScreenBatch_ to the end of the list so far, and it ends as the number of world batches. A
// screen item cannot join the last of them, because batches join only within one root and a root
// belongs to one canvas.
void UiPass::Build(TextCache& texts) {
  vertices_.clear();
  batches_.clear();
  firstScreenBatch_ = 0;
  coversFrame_ = false;
  for (const Item& item : items_) {
    if (item.text)
      AddText(item, texts);
    else
      AddImage(item);
    if (item.worldSpace) firstScreenBatch_ = batches_.size();
  }
  if (vertices_.empty()) return;
  // One upload a frame: rewriting a buffer that queued draws still read makes software GL stop
  // and finish them first.
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The storage keeps the largest size reached, so smaller frames ask for the same size again.
  vertexCapacity_ = std::max(vertices_.size(), vertexCapacity_);
  // Passing no data gives the buffer fresh storage, while draws still queued keep the old one. The
  // vertices are then copied into it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * sizeof(Vertex)), nullptr,
               GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                  vertices_.data());
  const size_t quads = vertices_.size() / 4;
  // Doubling keeps slowly growing scenes from rebuilding often: 10 quads against a capacity of 8
  // give 16.
  if (quads > quadIndexCapacity_) {
    // Every quad is two triangles of its four corners; the pattern only grows.
    quadIndexCapacity_ = std::max(quads, quadIndexCapacity_ * 2);
    // Quad 2 owns vertices 8 to 11 and gets the indices 8, 9, 10, 8, 10, 11.
    std::vector<GLuint> indices;
    indices.reserve(quadIndexCapacity_ * 6);
    for (GLuint q = 0; q < quadIndexCapacity_; ++q)
      for (GLuint corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + corner);
    // The vertex array has to be bound for GL_ELEMENT_ARRAY_BUFFER to mean this pass's index
    // buffer.
    glBindVertexArray(vertexArray_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
  }
}

// Call it with ways from 0 up to twice the number of programs. It empties the lists Draw reads, so
// it must not come between a frame's Collect and its Draw.
void UiPass::WarmUp(int way) {
  // A program with the kind of texture it meets (a text's coverage, a picture with its mipmaps,
  // the white texel for the rest), in the world (the first ways) or on the screen: one invisible
  // quad. Software GL builds a way for each program and texture kind drawn together; pairs that
  // never meet are not drawn.
  static const ImageAsset kTexel{1, 1, {255, 255, 255, 255}};
  // With six programs, way 8 is program 8 % 6 = 2, the text one, and as 8 is not below 6 it is
  // drawn on the screen.
  const int program = way % static_cast<int>(programs_.size());
  const bool worldSpace = way < static_cast<int>(programs_.size());
  GLuint texture = white_, text = 0;
  if (program == kText) {
    // Sampled as a text's texture is (text_cache.cpp), and as it, no side a power of two.
    texture = text = WhiteTexels(GL_LINEAR, 3);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else if (program == kPicture) {
    // kTexel is static, so its address stays the same and the texture cache does not upload it
    // again.
    texture = textures_.Get(kTexel);
  }
  // An identity matrix makes the positions below clip coordinates.
  roots_.assign(1, Root{Mat4(1.0f), 1.0f, false});
  vertices_.assign(4, Vertex{});
  // A hundredth of a clip unit in the lower left corner, 5 pixels on a target 1000 wide, so that
  // pixels really are shaded.
  const Vec2 corners[] = {{-1.0f, -1.0f}, {-0.99f, -1.0f}, {-0.99f, -0.99f}, {-1.0f, -0.99f}};
  for (size_t i = 0; i < 4; ++i) vertices_[i].position = corners[i];
  batches_.assign(1, {0, texture, program, 0, 1});
  // Puts the single batch on the side of the split that Draw is asked for below.
  firstScreenBatch_ = worldSpace ? 1 : 0;
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_DYNAMIC_DRAW);
  // Before the first Build there are no indices yet. A capacity of 1 lets Build replace this
  // pattern when it needs more quads.
  if (quadIndexCapacity_ == 0) {
    const GLuint quad[] = {0, 1, 2, 0, 2, 3};
    glBindVertexArray(vertexArray_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glBindVertexArray(0);
    quadIndexCapacity_ = 1;
  }
  Draw(worldSpace ? RenderMode::WorldSpace : RenderMode::ScreenSpace);
  if (text) glDeleteTextures(1, &text);
  batches_.clear();
  vertices_.clear();
  roots_.clear();
  firstScreenBatch_ = 0;
}

// Draws one side of the split in batch order. A frame needs one call for each mode, and both read
// the buffers that Build uploaded.
void UiPass::Draw(RenderMode mode) {
  const bool worldSpace = mode == RenderMode::WorldSpace;
  const size_t first = worldSpace ? 0 : firstScreenBatch_;
  const size_t end = worldSpace ? firstScreenBatch_ : batches_.size();
  if (first == end) return;
  // World-space canvases hide behind what stands in front of them; the screen's UI covers all.
  if (worldSpace)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  glBindVertexArray(vertexArray_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that an opaque target stays opaque: half-transparent over 1
  // gives 0.5 + 1 * 0.5 = 1. With the colour's factors it would drop to 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Quads of a canvas lie in one plane and are layered by drawing order, so they leave no depth
  // that could hide later ones.
  glDepthMask(GL_FALSE);
  // A canvas mirrored by a negative scale turns its quads' winding round, and culling could drop
  // them.
  glDisable(GL_CULL_FACE);
  for (size_t i = first; i < end; ++i) {
    const Batch& b = batches_[i];
    const Program& p = programs_[static_cast<size_t>(b.program)];
    glUseProgram(p.gl->Id());
    glUniformMatrix4fv(p.matrix, 1, GL_FALSE,
                       glm::value_ptr(roots_[static_cast<size_t>(b.root)].matrix));
    glBindTexture(GL_TEXTURE_2D, b.texture);
    // The offset is in bytes: a batch starting at quad 3 begins at 3 * 6 * 4 = 72.
    glDrawElements(
        GL_TRIANGLES, b.quadCount * 6, GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(GLuint)));
  }
  // Restored because glClear obeys the depth mask too. Blending, culling and the depth test stay
  // as set here.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Draws an image by its sprite name, unless it has a picture, which goes to AddPicture and takes
// precedence. The cast holds because Add lets through only texts and images, and Build sends the
// texts elsewhere.
void UiPass::AddImage(const Item& item) {
  const auto& image = static_cast<const Image&>(*item.graphic);
  if (image.image) {
    AddPicture(item, image);
    return;
  }
  std::optional<Sprite> sprite = FindSprite(image.sprite);
  if (!sprite) {
    // insert reports whether the name is new, so a bad name is logged once and not in each frame.
    if (warnedSprites_.insert(image.sprite).second)
      Log::Warning("No sprite named \"" + image.sprite + "\" (on " + image.object().Path() +
                   "): drawing a plain rectangle");
    sprite = Sprite{};
  }
  const Rect r = item.frame.CanvasRect();
  const Vec2 size = r.Size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  // A horizontal or vertical fill shows a part of the rectangle from its origin side, drawn as
  // a quad over that part alone; a radial one is cut out per pixel.
  float method = 0.0f, amount = 1.0f;
  Vec2 uvLow(0.0f), uvHigh(1.0f);
  if (image.type == ImageType::Filled && image.fillMethod != FillMethod::None) {
    amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    // A fill of nothing draws nothing, whatever its method.
    if (amount <= 0.0f) return;
    if (image.fillMethod == FillMethod::Radial360) {
      // AddQuad recognizes a radial fill by a method other than 0, so horizontal and vertical
      // fills leave it at 0 and keep the cheaper programs.
      method = static_cast<float>(image.fillMethod);
    } else {
      const int axis = image.fillMethod == FillMethod::Horizontal ? 0 : 1;
      // With an amount of 0.25, a horizontal fill from origin 1 shows uv 0.75 to 1, the right
      // quarter; from the other side it shows 0 to 0.25. On the vertical axis the same values give
      // the top or the bottom quarter.
      if (image.fillOrigin == 1)
        uvLow[axis] = 1.0f - amount;
      else
        uvHigh[axis] = amount;
    }
  }
  // "rounded" in a box of 200 by 80 gets 0.25 * 80 = 20 units. The shader further limits a radius
  // to half the shorter side, so "rounded:24" in a box 30 high is drawn with 15.
  const float radius =
      sprite->radiusShare > 0.0f ? sprite->radiusShare * std::min(size.x, size.y) : sprite->radius;
  // Position, uv and colour stay empty here, as AddQuad fills them in for each corner. The size is
  // that of the whole rectangle, also for a partial fill, so rounded corners keep their place.
  const Vertex style{
      {},
      {},
      {},
      {static_cast<float>(sprite->shape), radius, sprite->outline ? 1.0f : 0.0f,
       static_cast<float>(sprite->turns)},
      {method, amount, static_cast<float>(image.fillOrigin), image.fillClockwise ? 1.0f : 0.0f},
      size};
  AddQuad(item, r.min, r.max, white_, style, uvLow, uvHigh);
  // Notes that an opaque plain rectangle hides the whole frame. Anything that could let a pixel
  // through rules it out: transparency, another shape, an outline or a partial fill.
  if (!item.worldSpace && item.alpha >= 1.0f && sprite->shape == SpriteShape::Rectangle &&
      !sprite->outline && method == 0.0f && uvLow == Vec2(0.0f) && uvHigh == Vec2(1.0f)) {
    const Mat4& toClip = roots_[static_cast<size_t>(item.root)].matrix;
    // Clip space runs from -1 to 1, so the rectangle covers the target when its corners reach both
    // limits on both axes. The min and max allow for a matrix that swaps the corners.
    const Vec4 a = toClip * Vec4(r.min, 0.0f, 1.0f), b = toClip * Vec4(r.max, 0.0f, 1.0f);
    if (std::min(a.x, b.x) <= -1.0f && std::max(a.x, b.x) >= 1.0f && std::min(a.y, b.y) <= -1.0f &&
        std::max(a.y, b.y) >= 1.0f)
      coversFrame_ = true;
  }
}

// Draws a picture as one quad, or as a nine-slice when it has a border: the corners keep their
// size while the edges and the middle stretch.
void UiPass::AddPicture(const Item& item, const Image& image) {
  const ImageAsset& picture = *image.image;
  const Rect r = item.frame.CanvasRect();
  const Vec2 size = r.Size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const GLuint texture = textures_.Get(picture);
  const Vertex style{{}, {}, {}, {static_cast<float>(SpriteShape::Picture), 0, 0, 0}, {}, size};
  // Texture rows run top down, canvas units bottom up.
  const auto quad = [&](Vec2 low, Vec2 high, Vec2 uvLow, Vec2 uvHigh) {
    // Parts without area are left out, for instance the left column when the left border is 0.
    if (high.x <= low.x || high.y <= low.y) return;
    AddQuad(item, low, high, texture, style);
    // AddQuad derives positions from the uv it is given, so the picture's own uv is written
    // afterwards into the four vertices just added. The corner order must match AddQuad's.
    Vertex* v = &vertices_[vertices_.size() - 4];
    const Vec2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      const Vec2 t = uvLow + (uvHigh - uvLow) * corners[i];
      v[i].uv = {t.x, 1.0f - t.y};
    }
  };
  const Vec2 pixels(static_cast<float>(picture.width), static_cast<float>(picture.height));
  // The border is in picture pixels: x left, y bottom, z right, w top. Clamping keeps each cut
  // inside the picture.
  const Vec4 b = glm::clamp(image.border, Vec4(0.0f), Vec4(pixels, pixels));
  if (b == Vec4(0.0f)) {
    Vec2 low = r.min, high = r.max, uvLow(0.0f), uvHigh(1.0f);
    if (image.type == ImageType::Filled &&
        (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical)) {
      const float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
      const int axis = image.fillMethod == FillMethod::Horizontal ? 0 : 1;
      // The box and the uv are cut by the same share, so the visible part is not squeezed. A box
      // 200 wide filled to 0.25 from the left is 50 wide and shows the picture's left quarter.
      if (image.fillOrigin == 1) {
        uvLow[axis] = 1.0f - amount;
        low[axis] = r.min[axis] + size[axis] * (1.0f - amount);
      } else {
        uvHigh[axis] = amount;
        high[axis] = r.min[axis] + size[axis] * amount;
      }
    }
    quad(low, high, uvLow, uvHigh);
    return;
  }
  // Borders in canvas units, shrunk together where the box is smaller than they are.
  Vec4 edge = b * std::max(image.borderScale, 0.0f);
  // Left and right borders of 40 in a box 60 wide get the factor 60 / 80 = 0.75, so 30 each, which
  // leaves no middle column. Each axis has its own factor.
  const float fitX = edge.x + edge.z > size.x ? size.x / (edge.x + edge.z) : 1.0f;
  const float fitY = edge.y + edge.w > size.y ? size.y / (edge.y + edge.w) : 1.0f;
  edge *= Vec4(fitX, fitY, fitX, fitY);
  const float xs[] = {r.min.x, r.min.x + edge.x, r.max.x - edge.z, r.max.x};
  const float ys[] = {r.min.y, r.min.y + edge.y, r.max.y - edge.w, r.max.y};
  // The cuts in the picture come from the unscaled border: 16 of 64 pixels is 0.25, whatever
  // borderScale makes of it on the canvas.
  const float us[] = {0.0f, b.x / pixels.x, 1.0f - b.z / pixels.x, 1.0f};
  const float vs[] = {0.0f, b.y / pixels.y, 1.0f - b.w / pixels.y, 1.0f};
  // Row 0 is the bottom one. The parts share root, texture and program, so they end up in one
  // batch.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      quad({xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}, {us[column], vs[row]},
           {us[column + 1], vs[row + 1]});
}

// Picks a pixel size for the text, gets its texture from the cache, and places it in the element's
// box by its alignment. Layout is done in the element's own units and only then moved to the
// canvas.
void UiPass::AddText(const Item& item, TextCache& texts) {
  const auto& text = static_cast<const Text&>(*item.graphic);
  if (text.text.empty() || text.fontSize <= 0) return;
  const Root& root = roots_[static_cast<size_t>(item.root)];
  const float wanted = static_cast<float>(text.fontSize) * root.pixelsPerUnit;
  int pixels = static_cast<int>(std::lround(wanted));
  // A wanted size of 29 becomes 28 and 30 becomes 32. unitsPerPixel below makes up for the
  // difference: font size 24 at 32 pixels gives 0.75 units per pixel, so the text keeps its size
  // on the canvas.
  if (!root.snapToPixels)
    pixels = static_cast<int>(std::lround(wanted / kWorldTextStep)) * kWorldTextStep;
  pixels = std::max(pixels, root.snapToPixels ? 1 : kWorldTextStep);
  // The element's own units (before its transform's scale) per text pixel.
  const float unitsPerPixel = static_cast<float>(text.fontSize) / static_cast<float>(pixels);
  const Rect& local = item.frame.local;
  // The box width in text pixels: 300 units at 0.75 units per pixel wrap at 400. A width of 0 or
  // less turns wrapping off.
  const int wrap = static_cast<int>(std::lround(local.Size().x / unitsPerPixel));
  const TextTexture& tex =
      texts.Get(text.text, pixels, std::max(wrap, 0), Horizontal(text.alignment));
  // The cache gives texture 0 when a text could not be rendered; there is nothing to draw then.
  if (!tex.texture) return;
  Vec2 size(static_cast<float>(tex.width) * unitsPerPixel,
            static_cast<float>(tex.height) * unitsPerPixel);
  // A text larger than its box (a word longer than the width, more lines than the height) is
  // drawn smaller until it fits, so no text spills out of its box on a narrow screen.
  const Vec2 room = local.Size();
  // One factor for both axes keeps the letters' proportions: 150 units of text in a box 100 wide
  // are scaled by 2/3. The outer max turns a box of negative size into a factor of 0.
  if (size.x > room.x || size.y > room.y)
    size *= std::max(0.0f, std::min(room.x / size.x, room.y / size.y));
  Vec2 low(0.0f);
  switch (Horizontal(text.alignment)) {
    case TextAlign::Left:
      low.x = local.min.x;
      break;
    case TextAlign::Center:
      low.x = local.Center().x - size.x * 0.5f;
      break;
    case TextAlign::Right:
      low.x = local.max.x - size.x;
      break;
  }
  const int row = VerticalRow(text.alignment);
  // Canvas units run upwards, so the upper row hangs from the box's max.y and the lower one stands
  // on min.y.
  low.y = row == 0   ? local.max.y - size.y
          : row == 1 ? local.Center().y - size.y * 0.5f
                     : local.min.y;
  const RectFrame& f = item.frame;
  // From here on the corners are in canvas units. A negative scale can put b below a, which is why
  // the quad is made from their min and max.
  Vec2 a = f.origin + f.scale * low;
  Vec2 b = f.origin + f.scale * (low + size);
  if (root.snapToPixels) {
    // Whole render pixels keep glyphs sharp.
    const Vec2 snapped = glm::round(a * root.pixelsPerUnit) / root.pixelsPerUnit;
    // Both corners move by the same amount, so the size does not change. At 2 pixels per unit,
    // 10.3 is 20.6 pixels, rounds to 21 and becomes 10.5.
    b += snapped - a;
    a = snapped;
  }
  const Vertex style{
      {}, {}, {}, {static_cast<float>(SpriteShape::Text), 0, 0, 0}, {}, glm::abs(b - a)};
  AddQuad(item, glm::min(a, b), glm::max(a, b), tex.texture, style, Vec2(0.0f),
          Vec2(tex.uEnd, tex.vEnd));
}

// Adds the four vertices of a quad and counts it in a batch. Shape, fill and size come from the
// style, the colour from the item's graphic.
void UiPass::AddQuad(const Item& item, Vec2 min, Vec2 max, GLuint texture, const Vertex& style,
                     Vec2 uvLow, Vec2 uvHigh) {
  const Color& c = item.graphic->color;
  Vertex v = style;
  v.color[0] = Byte(c.r);
  v.color[1] = Byte(c.g);
  v.color[2] = Byte(c.b);
  v.color[3] = Byte(item.alpha);
  for (const Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
    v.uv = uvLow + (uvHigh - uvLow) * corner;
    // The position follows the uv, so a narrower uv range also cuts the rectangle: an image fill
    // with uv.x from 0.75 to 1 covers the right quarter of its box.
    v.position = min + (max - min) * v.uv;
    vertices_.push_back(v);
  }
  const int quad = static_cast<int>(vertices_.size() / 4) - 1;
  // fill[0] is the fill method, which is not 0 for radial fills alone.
  const UiProgram program = ProgramFor(style.shape[0], style.fill[0] != 0.0f);
  // Only the last batch is tried, because joining an earlier one would change what lies on top:
  // textures A, B, A make three batches. Quads of a batch are thus consecutive, and a first quad
  // and a count describe it.
  if (!batches_.empty() && batches_.back().root == item.root &&
      batches_.back().texture == texture && batches_.back().program == program)
    ++batches_.back().quadCount;
  else
    batches_.push_back({item.root, texture, program, quad, 1});
}

}  // namespace engine
