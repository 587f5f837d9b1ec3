// The UI pass, drawn offscreen and probed: fills, sprites, canvas groups, sorting, texts and a
// world-space canvas at its place in the scene.
#include <functional>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "render_fixture.h"

namespace render_test {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlack{0, 0, 0, 1};

// A point at fractions of the screen.
Vec2 At(float fx, float fy) {
  // Heights run upwards: fy 0 is the bottom edge, as the vertical fill below shows, and 1 lies
  // just past the last row.
  return {fx * kWidth, fy * kHeight};
}

class UiRenderTest : public RenderTest {
 protected:
  // The fraction of a pixel is cut off, so the point must lie inside the frame: a coordinate equal
  // to the width or height is already one pixel too far.
  Rgb Probe(const Frame& f, Vec2 p) { return f.At(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

// The probes stand a quarter of the width from either side, well away from the fill's edge in the
// middle. No camera is made, and what the image leaves uncovered is expected to be black.
TEST_F(UiRenderTest, AHorizontalHalfFillCoversTheLeftHalfOnly) {
  auto& image = MakeImage(MakeCanvas("Canvas"), kRed);
  image.type = engine::ImageType::Filled;
  image.fillMethod = engine::FillMethod::Horizontal;
  image.fillAmount = 0.5f;
  Frame f = Draw();
  EXPECT_TRUE(Near(Probe(f, At(0.25f, 0.5f)), kRed)) << Show(Probe(f, At(0.25f, 0.5f)));
  EXPECT_TRUE(Near(Probe(f, At(0.75f, 0.5f)), kBlack)) << Show(Probe(f, At(0.75f, 0.5f)));
  // The same amount now grows from the other side, so the two probes swap their colours.
  image.fillOrigin = 1;  // from the right
  f = Draw();
  EXPECT_TRUE(Near(Probe(f, At(0.25f, 0.5f)), kBlack));
  EXPECT_TRUE(Near(Probe(f, At(0.75f, 0.5f)), kRed));
}

TEST_F(UiRenderTest, AVerticalFillGrowsFromTheBottom) {
  auto& image = MakeImage(MakeCanvas("Canvas"), kRed);
  image.type = engine::ImageType::Filled;
  image.fillMethod = engine::FillMethod::Vertical;
  // The fill's edge is at 0.3 of the height: the probe at 0.1 is under it and the one at 0.6 is
  // above it.
  image.fillAmount = 0.3f;
  const Frame f = Draw();
  EXPECT_TRUE(Near(Probe(f, At(0.5f, 0.1f)), kRed));
  EXPECT_TRUE(Near(Probe(f, At(0.5f, 0.6f)), kBlack));
}

TEST_F(UiRenderTest, ARadialQuarterFromTheTopClockwiseIsTheTopRightQuarter) {
  auto& image = MakeImage(MakeCanvas("Canvas"), kRed);
  image.type = engine::ImageType::Filled;
  image.fillMethod = engine::FillMethod::Radial360;
  // Origin 2 starts the sweep at the top for a radial fill. A quarter of the circle, turned
  // clockwise, then covers the top right; the other two probes would catch a wrong origin or
  // direction.
  image.fillOrigin = 2;
  image.fillAmount = 0.25f;
  Frame f = Draw();
  EXPECT_TRUE(Near(Probe(f, At(0.75f, 0.75f)), kRed)) << Show(Probe(f, At(0.75f, 0.75f)));
  EXPECT_TRUE(Near(Probe(f, At(0.25f, 0.75f)), kBlack));
  EXPECT_TRUE(Near(Probe(f, At(0.75f, 0.25f)), kBlack));
  // From the same origin the quarter sweeps the other way and covers the top left.
  image.fillClockwise = false;
  f = Draw();
  EXPECT_TRUE(Near(Probe(f, At(0.25f, 0.75f)), kRed));
  EXPECT_TRUE(Near(Probe(f, At(0.75f, 0.75f)), kBlack));
}

TEST_F(UiRenderTest, ASimpleImageIgnoresItsFillAmount) {
  auto& image = MakeImage(MakeCanvas("Canvas"), kRed);
  // The type is left at its default. Were the amount applied, a tenth of the image could not reach
  // the probe at 0.9 of both sides along with the rest.
  image.fillAmount = 0.1f;
  EXPECT_TRUE(Near(Probe(Draw(), At(0.9f, 0.9f)), kRed));
}

TEST_F(UiRenderTest, CanvasGroupAlphaFadesAndAtZeroHides) {
  Object& canvas = MakeCanvas("Canvas");
  Object& panel = Element("Panel", canvas);
  auto& group = panel.AddComponent<engine::CanvasGroup>();
  MakeImage(panel, {1, 1, 1, 1});
  group.alpha = 0.0f;
  EXPECT_TRUE(Near(Probe(Draw(), At(0.5f, 0.5f)), kBlack));
  group.alpha = 0.5f;
  // Half of white over black is 0.5 in each channel. The tolerance of 4 leaves room for rounding
  // when blending into bytes.
  EXPECT_TRUE(Near(Probe(Draw(), At(0.5f, 0.5f)), {0.5f, 0.5f, 0.5f}, 4));
}

TEST_F(UiRenderTest, AHigherSortingOrderIsOnTopWhicheverCanvasCameFirst) {
  // The canvas of order 5 is made first, so drawing by age alone would put the blue one over it
  // and fail.
  MakeImage(MakeCanvas("Top", 5), kRed);
  Object& bottom = MakeCanvas("Bottom", 0);
  MakeImage(bottom, {0, 0, 1, 1});
  EXPECT_TRUE(Near(Probe(Draw(), At(0.5f, 0.5f)), kRed));
  // A nested canvas with its own order rises above both.
  Object& nested = Element("Nested", bottom);
  auto& own = nested.AddComponent<engine::Canvas>();
  // The nested canvas leaves its parent's order of 0 for its own 9, which beats the 5 of the other
  // root. Its parent's place no longer matters.
  own.overrideSorting = true;
  own.sortingOrder = 9;
  MakeImage(nested, {0, 1, 0, 1});
  EXPECT_TRUE(Near(Probe(Draw(), At(0.5f, 0.5f)), {0, 1, 0}));
}

TEST_F(UiRenderTest, ALaterSiblingDrawsOverAnEarlierOneAndInactiveOnesNotAtAll) {
  Object& canvas = MakeCanvas("Canvas");
  MakeImage(canvas, {0, 0, 1, 1});
  engine::Image& over = MakeImage(canvas, kRed);
  EXPECT_TRUE(Near(Probe(Draw(), At(0.5f, 0.5f)), kRed));
  // Switching the later image off must uncover the earlier one, which shows that it was hidden and
  // not left undrawn for good.
  over.object().SetActive(false);
  EXPECT_TRUE(Near(Probe(Draw(), At(0.5f, 0.5f)), {0, 0, 1}));
}

TEST_F(UiRenderTest, SpritesAreShapesInTheirRectangles) {
  Object& canvas = MakeCanvas("Canvas");
  // Square cells, so round shapes stay round.
  struct Case {
    const char* sprite;
    // Whether the sprite is expected to be lit at the middle and at the corner of its cell.
    // Outlines are dark at both, filled round shapes only at the corner.
    bool centre, corner;
  };
  const Case cases[] = {{"", true, true},       {"circle", true, false},
                        {"star", true, false},  {"rounded", true, false},
                        {"ring", false, false}, {"coin", true, false},
                        {"heart", true, false}, {"star_outline", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    // The cell takes the full width and two thirds of the height, which is square when the frame
    // is half again as tall as it is wide. Its middle is therefore at a third of the height.
    engine::Image& image = MakeImage(canvas, {1, 1, 1, 1}, {0, 0}, {1, 2.0f / 3.0f});
    image.sprite = c.sprite;
    const Frame f = Draw();
    const Rgb centre = Probe(f, At(0.5f, 1.0f / 3.0f));
    // Two pixels in from the corner, so the very edge of the cell does not decide the result.
    const Rgb corner = Probe(f, {2, 2});
    EXPECT_EQ(centre.r > 128, c.centre) << Show(centre);
    EXPECT_EQ(corner.r > 128, c.corner) << Show(corner);
    world.Destroy(image.object());
    // Destroying waits for the end of a frame, so a frame of zero seconds carries it out.
    // Otherwise this shape would still be drawn under the next one and light up the holes of a
    // ring.
    world.Frame(0.0f);
  }
}

TEST_F(UiRenderTest, AnUnknownSpriteDrawsARectangleAndWarnsOnce) {
  // The recorder has to exist before the first draw, which is when the warning is expected.
  engine::LogRecorder log;
  MakeImage(MakeCanvas("Canvas"), kRed).sprite = "no_such_sprite";
  EXPECT_TRUE(Near(Probe(Draw(), {1, 1}), kRed));
  // A second frame with the same sprite: the count below stays at 1 only if the name is remembered
  // between frames.
  Draw();
  ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_NE(log.Texts(engine::LogLevel::Warning)[0].find("no_such_sprite"), std::string::npos);
}

TEST_F(UiRenderTest, ATextDrawsGlyphsInsideItsRectangleOnly) {
  Object& canvas = MakeCanvas("Canvas");
  auto& text = Element("Label", canvas, {0.1f, 0.4f}, {0.9f, 0.6f}).AddComponent<engine::Text>();
  text.text = "Level 1";
  text.fontSize = 30;
  text.alignment = engine::TextAlignment::MiddleCenter;
  const Frame f = Draw();
  int inside = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The background is black, so a red value above 100 marks a pixel that a glyph covers for
      // the greater part. Fainter edge pixels are left out of both counts.
      const bool lit = f.At(x, y).r > 100;
      const bool in =
          x >= 0.1f * kWidth && x < 0.9f * kWidth && y >= 0.4f * kHeight && y < 0.6f * kHeight;
      (in ? inside : outside) += lit;
    }
  EXPECT_GT(inside, 100);
  // A single lit pixel outside fails, while inside a hundred are asked for, so a text that is not
  // drawn at all cannot pass.
  EXPECT_EQ(outside, 0);
}

TEST_F(UiRenderTest, AWorldSpaceCanvasShowsWhereItsPositionProjects) {
  engine::Camera& camera = MakeCamera();
  Object& canvas = world.CreateObject("Bar");
  canvas.transform().Position({1.0f, 0.5f, 6.0f});
  // At this scale the rectangle of 60 by 30 units is 0.6 by 0.3 in the world, small enough for the
  // mirrored probe below to miss it.
  canvas.transform().LocalScale(Vec3(0.01f));
  auto& rt = canvas.AddComponent<engine::RectTransform>();
  rt.sizeDelta = {60, 30};
  canvas.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
  MakeImage(canvas, kRed);
  // The expected place is worked out from the renderer's own view and projection, applied to the
  // canvas's position. The test thus holds for whatever camera the fixture makes.
  const engine::Vec4 clip = engine::Renderer::ViewProjection(camera, float(kWidth) / kHeight) *
                            engine::Vec4(1.0f, 0.5f, 6.0f, 1.0f);
  // Dividing by w gives coordinates from -1 to 1, which the next step maps to pixels: 0.5 becomes
  // 0.75 of the width.
  const Vec2 ndc = Vec2(clip) / clip.w;
  const Vec2 expected = (ndc * 0.5f + 0.5f) * Vec2(kWidth, kHeight);
  const Frame f = Draw();
  EXPECT_TRUE(Near(Probe(f, expected), kRed)) << Show(Probe(f, expected));
  // The canvas must be right of the middle, or the mirrored point probed next would lie on the
  // canvas itself.
  EXPECT_GT(expected.x, kWidth / 2.0f);
  EXPECT_TRUE(Near(Probe(f, {kWidth - expected.x, expected.y}), {0.2f, 0.4f, 0.8f}));
  // Behind a box nearer the camera it is hidden.
  Object& wall = world.CreateObject("Wall");
  wall.transform().Position({1.0f, 0.5f, 3.0f});
  wall.AddComponent<engine::MeshRenderer>().color = {0, 1, 0, 1};
  // Only the lead of green over red is checked, as shading may change the exact colour of the box.
  const Rgb hidden = Probe(Draw(), expected);
  EXPECT_TRUE(hidden.g > hidden.r + 60) << Show(hidden);
}

// What a player sees on top must be what a finger hits: one table of overlapping layouts, each
// drawn and hit-tested at the screen's centre. `top` names the element expected on top.
TEST_F(UiRenderTest, TheTopmostElementDrawnIsTheOneAPressHits) {
  struct Layout {
    // The layouts run in one world, one after the other. Within each layout the colours differ, so
    // a colour is enough to tell which element was drawn or hit.
    const char* name;
    std::function<void()> build;
    Color top;
  };
  const Color kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1}, kWhite{1, 1, 1, 1};
  // The builders capture the colours and the fixture by reference, so they may be run only while
  // this test is still in scope, as the loop below does.
  const std::vector<Layout> layouts = {
      {"a later sibling over an earlier one",
       [&] {
         Object& c = MakeCanvas("C");
         MakeImage(c, kRed);
         MakeImage(c, kGreen);
       },
       kGreen},
      {"a child over its parent, an uncle over both",
       [&] {
         Object& c = MakeCanvas("C");
         // The green image is placed on the red image's object, one level deeper. Drawing goes
         // parent, child, then the parent's next sibling: red, green, blue.
         MakeImage(MakeImage(c, kRed).object(), kGreen);
         MakeImage(c, kBlue);
       },
       kBlue},
      {"an overriding nested canvas over a later sibling",
       [&] {
         Object& c = MakeCanvas("C");
         Object& nested = Element("Nested", c);
         auto& canvas = nested.AddComponent<engine::Canvas>();
         canvas.overrideSorting = true;
         // Order 5 lifts the nested canvas above its root, so it covers the green image although
         // that one comes later among the siblings.
         canvas.sortingOrder = 5;
         MakeImage(nested, kYellow);
         MakeImage(c, kGreen);
       },
       kYellow},
      {"an overriding nested canvas under its root's order",
       [&] {
         Object& c = MakeCanvas("C", 2);
         MakeImage(c, kGreen);
         Object& nested = Element("Nested", c);
         auto& canvas = nested.AddComponent<engine::Canvas>();
         canvas.overrideSorting = true;
         // The override works downwards too: order 1 is below the root's 2, so the nested canvas
         // goes under an image that was made before it.
         canvas.sortingOrder = 1;
         MakeImage(nested, kYellow);
       },
       kGreen},
      {"the top one under an inactive parent is not there",
       [&] {
         Object& c = MakeCanvas("C");
         MakeImage(c, kRed);
         Object& hidden = Element("Hidden", c);
         MakeImage(hidden, kGreen);
         // The green image itself stays active. It must vanish from both the picture and the hit
         // test because of its parent.
         hidden.SetActive(false);
       },
       kRed},
      {"a disabled nested canvas takes its subtree away",
       [&] {
         Object& c = MakeCanvas("C");
         MakeImage(c, kRed);
         Object& nested = Element("Nested", c);
         // The object stays active here and just its canvas is disabled, which must still remove
         // the image below it.
         nested.AddComponent<engine::Canvas>().Enabled(false);
         MakeImage(nested, kGreen);
       },
       kRed},
      {"a root canvas of a higher order made first",
       [&] {
         MakeImage(MakeCanvas("High", 3), kBlue);
         MakeImage(MakeCanvas("Low", 1), kRed);
       },
       kBlue},
      {"two root canvases of one order: the later one",
       [&] {
         // With equal orders the canvas made later is on top.
         MakeImage(MakeCanvas("First"), kBlue);
         MakeImage(MakeCanvas("Second"), kWhite);
       },
       kWhite},
  };
  const Vec2 centre = At(0.5f, 0.5f);
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    layout.build();
    const Rgb drawn = Probe(Draw(), centre);
    // The hit is taken from the state that was just drawn, at the same point, so the two answers
    // can be compared.
    const auto hit = world.Service<engine::UIEventSystem>().HitTest(centre);
    ASSERT_NE(hit.object, nullptr);
    const auto* image = hit.object->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Near(drawn, layout.top)) << Show(drawn);
    // The drawn colour is compared with the table and with the element hit. The first check alone
    // would miss a hit on a covered element, the second a case where both agree on the wrong one.
    EXPECT_TRUE(Near(drawn, image->color))
        << "drawn " << Show(drawn) << ", hit " << hit.object->Name();
    // Out of the way of the next layout.
    for (const auto& o : world.Objects())
      if (!o->transform().Parent()) o->SetActive(false);
  }
}

}  // namespace
}  // namespace render_test
