/*
 * Checks where the layout puts rectangles, in three sets of units: canvas units, screen pixels and
 * world space. The tests build small trees with the fixture's helpers on a 1080 x 1920 screen, set
 * fields directly and read the rectangles back without running a frame, so a result has to reflect
 * the fields as they stand when it is asked for. Expected numbers are worked out by hand from
 * anchors, pivot, offsets and scale rather than taken from the layout code.
 */
#include <cmath>

#include "tests/platform/ui/ui_fixture.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vec2;
using ui_test::UiTest;

// Compares corner by corner with a tolerance, since anchors and scales go through float
// arithmetic. A miss is reported at these lines, not at the caller's, so callers that loop add a
// SCOPED_TRACE.
void ExpectRect(const Rect& actual, Vec2 min, Vec2 max) {
  EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
  EXPECT_NEAR(actual.max.x, max.x, 1e-3f);
  EXPECT_NEAR(actual.max.y, max.y, 1e-3f);
}

struct ScalerCase {
  int width, height;
  float match;
  float factor;
};

TEST_F(UiTest, ScalerBlendsWidthAndHeightRatiosLogarithmically) {
  // Reference 1080 x 1920. 1440 x 3040: ratios 4/3 and 19/12, geometric mean sqrt(19)/3.
  // 1536 x 2048: ratios 64/45 and 16/15, geometric mean 32/(15 sqrt(3)).
  const ScalerCase cases[] = {
      {1080, 1920, 0.0f, 1.0f},
      {1080, 1920, 0.5f, 1.0f},
      {1080, 1920, 1.0f, 1.0f},
      {1440, 3040, 0.0f, 4.0f / 3.0f},
      {1440, 3040, 0.5f, std::sqrt(19.0f) / 3.0f},
      {1440, 3040, 1.0f, 19.0f / 12.0f},
      {1536, 2048, 0.0f, 64.0f / 45.0f},
      {1536, 2048, 0.5f, 32.0f / (15.0f * std::sqrt(3.0f))},
      {1536, 2048, 1.0f, 16.0f / 15.0f},
  };
  // The scaler's referenceResolution is not set here, so the expected factors also rest on its
  // default being 1080 x 1920.
  engine::Canvas& canvas = RootCanvas();
  auto& scaler = canvas.object().AddComponent<engine::CanvasScaler>();
  scaler.scaleMode = engine::ScaleMode::ScaleWithScreenSize;
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " match " +
                 std::to_string(c.match));
    world.screen().SetScreenSize(c.width, c.height);
    scaler.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.ScaleFactor(), c.factor, 1e-5f);
    // The canvas always measures screen divided by factor: 1440 x 3040 at match 1 gives a height
    // of 3040 / (19/12) = 1920, the reference height. The tolerance is wider than the factor's
    // because sizes run into the thousands.
    EXPECT_NEAR(canvas.Size().x, c.width / c.factor, 1e-2f);
    EXPECT_NEAR(canvas.Size().y, c.height / c.factor, 1e-2f);
  }
  // The last case left a 1536 x 2048 screen and match 1 behind; in this mode neither may matter,
  // so the factor is exactly the number set.
  scaler.scaleMode = engine::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 2.0f;
  EXPECT_EQ(canvas.ScaleFactor(), 2.0f);
}

TEST_F(UiTest, RootCanvasRectIsTheScreenInCanvasUnits) {
  // The display-quality measure: a 1440 x 3040 screen on a 720 x 1520 reference.
  world.screen().SetScreenSize(1440, 3040);
  engine::Canvas& canvas = RootCanvas();
  auto& scaler = canvas.object().AddComponent<engine::CanvasScaler>();
  scaler.scaleMode = engine::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {720, 1520};
  // Both ratios are 2 here (1440/720 and 3040/1520), so any match value would give the same
  // factor.
  scaler.matchWidthOrHeight = 0.5f;
  const auto& rt = *canvas.GetComponent<RectTransform>();
  EXPECT_EQ(rt.LocalRect().Size(), Vec2(720, 1520));
  ExpectRect(rt.CanvasRect(), {0, 0}, {720, 1520});
  ExpectRect(rt.ScreenRect(), {0, 0}, {1440, 3040});
}

struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 min, max;
};

// The anchors span a part of the parent, sizeDelta is added to the size of that part, and the
// pivot lands at its own fraction of the part plus anchoredPosition. For the stretched case the
// size is 1080 - 40 by 1920 - 100 = 1040 x 1820 and the pivot sits at (540 + 10, 960 - 20) = (550,
// 940), so the minimum is (550 - 520, 940 - 910) = (30, 30).
TEST_F(UiTest, AnchorsPivotAndOffsetsPlaceTheRectInItsParent) {
  const AnchorCase cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {490, 910}, {590, 1010}},
      {"stretched with insets",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {10, -20},
       {-40, -100},
       {30, 30},
       {1070, 1850}},
      {"top-right corner, pivot on the corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-20, -30},
       {200, 100},
       {860, 1790},
       {1060, 1890}},
      {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 50}, {0, 120}, {0, 50}, {1080, 170}},
      {"middle half, pivot bottom-left",
       {.25f, .5f},
       {.75f, .5f},
       {0, 0},
       {0, 0},
       {0, 80},
       {270, 960},
       {810, 1040}},
  };
  // No scaler is added, so the expected values take one canvas unit as one pixel of the 1080 x
  // 1920 screen.
  engine::Canvas& canvas = RootCanvas();
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases stay in the tree as siblings; a rectangle depends on its parent only, so they
    // do not disturb later ones.
    auto& rt = world.CreateObject(c.name, &canvas.transform()).AddComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    ExpectRect(rt.CanvasRect(), c.min, c.max);
    EXPECT_EQ(rt.LocalRect().Size(), c.max - c.min);
  }
}

TEST_F(UiTest, NestedRectsFollowTheirParentsScaleAndContainersWithoutRect) {
  engine::Canvas& canvas = RootCanvas();
  auto& panel = Box("Panel", canvas.object(), {100, 200}, {500, 500});
  auto& inner = Stretch("Inner", panel);
  auto& innerRt = *inner.GetComponent<RectTransform>();
  // With equal anchors-to-parent stretch, a negative delta insets: 20 less in each direction about
  // a central pivot leaves 10 on every side.
  innerRt.sizeDelta = {-20, -20};
  // A plain object in between passes its parent's rectangle on.
  auto& group = world.CreateObject("Group", &inner.transform());
  auto& corner = world.CreateObject("Corner", &group.transform()).AddComponent<RectTransform>();
  // Anchors and pivot all sit on the top-right corner, so the pivot is at (490 - 5, 490 - 5) =
  // (485, 485) and the 50 x 50 box reaches back to 435.
  corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
  corner.anchoredPosition = {-5, -5};
  corner.sizeDelta = {50, 50};

  ExpectRect(innerRt.CanvasRect(), {110, 210}, {490, 490});
  ExpectRect(engine::CanvasRectOf(group), {110, 210}, {490, 490});
  ExpectRect(corner.CanvasRect(), {435, 435}, {485, 485});

  // Scaling the panel about its pivot (its bottom-left corner) scales everything inside.
  panel.transform().LocalScale({2, 2, 1});
  ExpectRect(engine::CanvasRectOf(panel), {100, 200}, {900, 800});
  // Distances from the panel's pivot (100, 200) double: the right edge goes from 485 to 100 + 385
  // * 2 = 870, the top edge to 200 + 285 * 2 = 770.
  ExpectRect(corner.CanvasRect(), {770, 670}, {870, 770});
  EXPECT_EQ(corner.LocalRect(), (Rect{{-50, -50}, {0, 0}})) << "own units stay unscaled";
}

TEST_F(UiTest, ScreenRectIsTheCanvasRectTimesTheScaleFactor) {
  world.screen().SetScreenSize(2160, 3840);
  engine::Canvas& canvas = RootCanvas();
  auto& scaler = canvas.object().AddComponent<engine::CanvasScaler>();
  scaler.scaleMode = engine::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1080, 1920};
  auto& button =
      *Box("Button", canvas.object(), {40, 60}, {240, 160}).GetComponent<RectTransform>();
  ExpectRect(button.CanvasRect(), {40, 60}, {240, 160});
  ExpectRect(button.ScreenRect(), {80, 120}, {480, 320});
  // Outside any canvas there is no layout.
  auto& loose = world.CreateObject("Loose").AddComponent<RectTransform>();
  EXPECT_EQ(loose.CanvasRect(), Rect{});
  // Without a parent the local rectangle still exists, from the default 100 x 100 size about a
  // central pivot.
  EXPECT_EQ(loose.LocalRect(), (Rect{{-50, -50}, {50, 50}}));
}

TEST_F(UiTest, WorldSpaceCanvasStandsAtItsObjectWithItsPivot) {
  engine::Object& bar = world.CreateObject("Bar");
  auto& rt = bar.AddComponent<RectTransform>();
  rt.sizeDelta = {200, 50};
  rt.pivot = {0.5f, 0.0f};
  auto& canvas = bar.AddComponent<engine::Canvas>();
  canvas.renderMode = engine::RenderMode::WorldSpace;
  bar.AddComponent<engine::CanvasScaler>().scaleFactor = 3.0f;  // not used in the world
  bar.transform().LocalPosition({0, 3, 5});
  bar.transform().LocalScale({0.01f, 0.01f, 0.01f});
  auto& fill = *Stretch("Fill", bar).GetComponent<RectTransform>();

  EXPECT_EQ(canvas.ScaleFactor(), 1.0f);
  // Canvas units start at the bottom-left corner wherever the pivot is, so the pivot (0.5, 0) of a
  // 200 x 50 canvas is the point (100, 0).
  ExpectRect(fill.CanvasRect(), {0, 0}, {200, 50});
  const auto worldPoint = [&](Vec2 p) {
    return engine::Vec3(canvas.CanvasMatrix() * engine::Vec4(p, 0, 1));
  };
  const engine::Vec3 pivot = worldPoint({100, 0});
  const engine::Vec3 corner = worldPoint({200, 50});
  EXPECT_NEAR(glm::distance(pivot, engine::Vec3(0, 3, 5)), 0.0f, 1e-5f);
  // From the pivot the top-right corner is (100, 50) units away, which the 0.01 scale turns into
  // (1, 0.5) in the world, added to (0, 3, 5).
  EXPECT_NEAR(glm::distance(corner, engine::Vec3(1, 3.5f, 5)), 0.0f, 1e-5f);
}

}  // namespace
