// The 3D pass, drawn offscreen and probed: the sky, a lit box in its colour, the handedness of
// the view, depth, and the render resolution scaled up to the window.
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "render_fixture.h"

namespace render_test {
namespace {

engine::MeshRenderer& MakeBox(engine::World& world, Vec3 at, Color color, Vec3 scale = Vec3(1)) {
  Object& o = world.CreateObject("Box");
  o.transform().Position(at);
  o.transform().LocalScale(scale);
  auto& mesh = o.AddComponent<engine::MeshRenderer>();
  mesh.color = color;
  return mesh;
}

bool Reddish(Rgb c) {
  return c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60;
}

TEST_F(RenderTest, TheSkyColourFillsWhereNothingIsDrawn) {
  MakeCamera({0.2f, 0.4f, 0.8f, 1.0f});
  const Frame f = Draw();
  for (const auto& [x, y] : {std::pair{1, 1}, {kWidth / 2, kHeight / 2}, {kWidth - 2, kHeight - 2}})
    EXPECT_TRUE(Near(f.At(x, y), {0.2f, 0.4f, 0.8f})) << x << "," << y << " " << Show(f.At(x, y));
}

TEST_F(RenderTest, ABoxInFrontOfTheCameraShowsInItsColourLit) {
  MakeCamera();
  MakeBox(world, {0, 0, 5}, {0.9f, 0.1f, 0.1f, 1.0f});
  const Frame f = Draw();
  const Rgb centre = f.At(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Reddish(centre)) << Show(centre);
  // Lit, not flat: the face towards the camera is not the full colour.
  EXPECT_LT(centre.r, 0.9f * 255.0f);
  EXPECT_TRUE(Near(f.At(2, 2), {0.2f, 0.4f, 0.8f})) << Show(f.At(2, 2));
}

TEST_F(RenderTest, AFaceIsLitByItsNormalInTheWorldHoweverItsObjectIsScaled) {
  // A turned box, scaled unevenly, mirrored or under a parent scaled unevenly (which shears
  // it), shows its -Z face in the centre; a box only turned, so that its -Z face has the same
  // normal in the world (the inverse transpose of the model's linear part), shows the same
  // shade there.
  const engine::Quat turn = glm::angleAxis(glm::radians(25.0f), glm::normalize(Vec3(1, 2, 0)));
  const struct {
    const char* what;
    Vec3 scale, parentScale;
  } cases[] = {
      {"scaled unevenly", {1.6f, 0.6f, 1.2f}, {1, 1, 1}},
      {"mirrored", {-1, 1, 1}, {1, 1, 1}},
      {"under a parent scaled unevenly", {1, 1, 1}, {1.8f, 1, 0.6f}},
  };
  MakeCamera();
  const auto centre = [&] { return Draw().At(kWidth / 2, kHeight / 2); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Object& parent = world.CreateObject("Parent");
    parent.transform().Position({0, 0, 5});
    parent.transform().LocalScale(c.parentScale);
    Object& box = MakeBox(world, {0, 0, 5}, {0.9f, 0.6f, 0.2f, 1.0f}).object();
    box.transform().SetParent(&parent.transform(), false);
    box.transform().LocalPosition(Vec3(0));
    box.transform().LocalRotation(turn);
    box.transform().LocalScale(c.scale);
    const Vec3 normal = glm::normalize(
        glm::inverseTranspose(glm::mat3(box.transform().LocalToWorld())) * Vec3(0, 0, -1));
    const Rgb scaled = centre();
    parent.SetActive(false);
    Object& plain = MakeBox(world, {0, 0, 5}, {0.9f, 0.6f, 0.2f, 1.0f}).object();
    plain.transform().Rotation(glm::rotation(Vec3(0, 0, -1), normal));
    const Rgb turned = centre();
    plain.SetActive(false);
    EXPECT_TRUE(Near(scaled, {turned.r / 255.0f, turned.g / 255.0f, turned.b / 255.0f}, 2))
        << Show(scaled) << " against " << Show(turned);
  }
}

TEST_F(RenderTest, WorldPlusXIsOnTheRightOfACameraLookingAlongPlusZ) {
  MakeCamera();
  MakeBox(world, {1.5f, 0, 6}, {0.9f, 0.1f, 0.1f, 1.0f});
  const Frame f = Draw();
  EXPECT_TRUE(Reddish(f.At(kWidth * 3 / 4, kHeight / 2)))
      << Show(f.At(kWidth * 3 / 4, kHeight / 2));
  EXPECT_FALSE(Reddish(f.At(kWidth / 4, kHeight / 2))) << Show(f.At(kWidth / 4, kHeight / 2));
}

TEST_F(RenderTest, AMeshReachingIntoViewIsDrawnWhereverItsCentreIs) {
  // Meshes wholly out of view are skipped; these have their centres out of view (far to the
  // left; behind the camera, as a track under it) and still cover the probed pixel.
  const struct {
    const char* what;
    Vec3 at, scale;
    int x, y;
  } cases[] = {
      {"a long wall from the far left", {-9.5f, 0, 6}, {20, 1, 1}, kWidth / 2, kHeight / 2},
      {"a floor from behind the camera", {0, -1.5f, -10}, {4, 1, 30}, kWidth / 2, kHeight / 8},
  };
  MakeCamera();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Object& box = MakeBox(world, c.at, {0.9f, 0.1f, 0.1f, 1.0f}, c.scale).object();
    const Rgb probed = Draw().At(c.x, c.y);
    EXPECT_TRUE(Reddish(probed)) << Show(probed);
    box.SetActive(false);
  }
}

TEST_F(RenderTest, WhatLiesWhollyBeyondTheFogIsNotDrawn) {
  // The fog turns all of a box 170 ahead into the sky's colour; one 150 ahead still shows.
  MakeCamera();
  const struct {
    float distance;
    int instances;
  } cases[] = {{150, 1}, {170, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Object& box = MakeBox(world, {0, 0, c.distance}, {0.9f, 0.1f, 0.1f, 1.0f}).object();
    Draw();
    EXPECT_EQ(renderer_->SceneCounts().instances, c.instances);
    box.SetActive(false);
  }
}

TEST_F(RenderTest, UnderAnOpaqueCoverOfTheWholeFrameTheSceneIsNotDrawn) {
  // A level loading behind its curtain: a box in view, and a screen-space rectangle over it.
  MakeCamera();
  MakeBox(world, {0, 0, 5}, {0.9f, 0.1f, 0.1f, 1.0f});
  const Color cover{0.1f, 0.15f, 0.25f, 1.0f};
  const struct {
    const char* what;
    float alpha;
    Vec2 max;
    int draws;
  } cases[] = {{"opaque, whole", 1.0f, Vec2(1), 0},
               {"seen through", 0.9f, Vec2(1), 1},
               {"opaque, half the frame", 1.0f, Vec2(1, 0.5f), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Object& canvas = MakeCanvas("Cover");
    MakeImage(canvas, {cover.r, cover.g, cover.b, c.alpha}, Vec2(0), c.max);
    const Frame f = Draw();
    EXPECT_EQ(renderer_->SceneCounts().draws, c.draws);
    // Where the box stands, the cover alone.
    if (c.draws == 0) {
      EXPECT_TRUE(Near(f.At(kWidth / 2, kHeight / 2), cover))
          << Show(f.At(kWidth / 2, kHeight / 2));
    }
    canvas.SetActive(false);
  }
}

TEST_F(RenderTest, ANearerBoxHidesAFartherOneWhateverTheOrder) {
  MakeCamera();
  MakeBox(world, {0, 0, 4}, {0.1f, 0.8f, 0.1f, 1.0f});
  MakeBox(world, {0, 0, 8}, {0.9f, 0.1f, 0.1f, 1.0f}, Vec3(3));
  const Rgb c = Draw().At(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(c.g > c.r + 60 && c.g > c.b + 60) << Show(c);
}

TEST_F(RenderTest, ATranslucentShadowDarkensTheGroundItLiesOn) {
  // The track, a character's shadow and the camera as a level has them: the shadow is a flat
  // cylinder whose top is level with the track's top, ten units ahead of the camera.
  engine::Camera& camera = MakeCamera();
  camera.transform().SetPositionAndRotation({0, 7, -8},
                                            engine::LookRotation(Vec3(0, 0, 10) - Vec3(0, 7, -8)));
  MakeBox(world, {0, 0.005f, 35}, {0.95f, 0.96f, 0.98f, 1.0f}, {6.6f, 0.02f, 90});
  const engine::Vec4 clip = engine::Renderer::ViewProjection(camera, float(kWidth) / kHeight) *
                            engine::Vec4(0, 0.015f, 10, 1);
  const Vec2 at = (Vec2(clip) / clip.w * 0.5f + 0.5f) * Vec2(kWidth, kHeight);
  const auto probe = [&](const Frame& f) { return f.At(int(at.x), int(at.y)); };
  const Rgb bare = probe(Draw());
  Object& shadow = world.CreateObject("Shadow");
  shadow.transform().Position({0, 0.01f, 10});
  shadow.transform().LocalScale({0.9f, 0.005f, 0.9f});
  auto& mesh = shadow.AddComponent<engine::MeshRenderer>();
  mesh.mesh = engine::PrimitiveMesh::Cylinder;
  mesh.color = {0, 0, 0, 0.25f};
  const Rgb shaded = probe(Draw());
  EXPECT_LT(shaded.r, bare.r - 25) << Show(bare) << " " << Show(shaded);
  EXPECT_GT(shaded.r, 100) << "a quarter-alpha shadow is not black: " << Show(shaded);
}

TEST_F(RenderTest, TranslucentRoundMeshesOfOneKindAreOneDrawNearAndFar) {
  // Far to near, small and big on the screen in turn: an opaque set of these would draw the
  // small ones coarse; translucent ones are sorted by depth alone, so they keep one detail.
  MakeCamera();
  const struct { float scale, depth; } shadows[] = {{1, 30}, {2.5f, 20}, {0.5f, 15}, {1, 10}};
  for (const auto& c : shadows)
    MakeBox(world, {0, -1, c.depth}, {0, 0, 0, 0.5f}, Vec3(c.scale)).mesh =
        engine::PrimitiveMesh::Cylinder;
  Draw();
  EXPECT_EQ(renderer_->SceneCounts().draws, 1);
  EXPECT_EQ(renderer_->SceneCounts().instances, 4);
  // Opaque, the small ones (12 pixels across) are coarse: a draw for each detail.
  for (auto* r : world.FindService<engine::Renderers>()->Meshes()) r->color.a = 1.0f;
  Draw();
  EXPECT_EQ(renderer_->SceneCounts().draws, 2);
}

TEST_F(RenderTest, ASmallerRenderResolutionIsScaledUpToTheWindow) {
  world.screen().SetResolution(kWidth / 2, kHeight / 2, engine::FullScreenMode::Windowed);
  Object& canvas = MakeCanvas("Canvas");
  MakeImage(canvas, {1, 0, 0, 1}, {0, 0}, {0.5f, 1});
  const Frame f = Draw();
  ASSERT_EQ(f.width, kWidth);
  // Drawn 1:1 the half-size frame would end a quarter of the way across.
  EXPECT_TRUE(Near(f.At(kWidth * 3 / 8, kHeight / 2), {1, 0, 0}))
      << Show(f.At(kWidth * 3 / 8, kHeight / 2));
  EXPECT_TRUE(Near(f.At(kWidth * 5 / 8, kHeight / 2), {0, 0, 0}));
}

TEST_F(RenderTest, ARenderResolutionOfOtherProportionsIsLetterboxed) {
  world.screen().SetResolution(kWidth, kWidth, engine::FullScreenMode::Windowed);
  MakeCamera({1, 1, 1, 1});
  const Frame f = Draw();
  EXPECT_TRUE(Near(f.At(kWidth / 2, kHeight / 2), {1, 1, 1}));
  EXPECT_TRUE(Near(f.At(kWidth / 2, 5), {0, 0, 0})) << "bars below and above";
  EXPECT_TRUE(Near(f.At(kWidth / 2, kHeight - 5), {0, 0, 0}));
}

// A page warms up a way of drawing between frames: nothing of it may show on them, at the
// target's own render resolution or a lower one, and it ends.
TEST_F(RenderTest, AWarmUpAWayAtATimeBetweenFramesLeavesThemAsTheyWere) {
  MakeCamera();
  MakeBox(world, {0, 0, 5}, {0.9f, 0.1f, 0.1f, 1.0f});
  Object& canvas = MakeCanvas("Canvas");
  MakeImage(canvas, {0, 1, 0, 1}, {0, 0}, {1, 0.2f});
  auto& text = Element("Label", canvas, {0, 0.8f}, {1, 1}).AddComponent<engine::Text>();
  text.text = "Warm";
  for (const bool lowered : {false, true}) {
    SCOPED_TRACE(lowered ? "lowered render resolution" : "the target's own");
    if (lowered) world.screen().SetResolution(kWidth / 2, kHeight / 2, world.screen().Mode());
    engine::Renderer renderer;
    const engine::RenderTarget target = window_->Target();
    renderer.Draw(world, target);
    const std::vector<unsigned char> before = renderer.ReadPixels(target);
    int ways = 0;
    for (bool left = true; left && ways < 1000; ++ways) {
      left = renderer.WarmUp(target, {.ownFramebuffer = lowered, .ways = 1});
      renderer.Draw(world, target);
      ASSERT_EQ(renderer.ReadPixels(target), before) << "after way " << ways;
    }
    EXPECT_LT(ways, 1000);
    EXPECT_FALSE(renderer.WarmUp(target, {.ownFramebuffer = lowered, .ways = 1}));
  }
}

}  // namespace
}  // namespace render_test
