// A skinned model drawn offscreen on desktop GL and on GLES (as in a browser): the two-bone strip
// of the art files, played by an Animator from the file's own clip, bends on the GPU where its
// weights say, at two times of the clip, and is culled where its joints are; a standing crowd
// of one model costs one draw, and only a figure that bends is drawn skinned.
#include "platform/animation/animator.h"
#include "platform/assets/model.h"
#include "platform/render/mesh_renderer.h"
#include "render_fixture.h"
#include "tests/support/art_files.h"

namespace render_test {
namespace {

const Color kSky{0.2f, 0.4f, 0.8f, 1.0f};

bool StripGreen(Rgb c) {
  return c.g > c.r + 60 && c.g > c.b + 60;
}

template <bool Gles>
class SkinTest : public RenderFixture<Gles> {
 protected:
  std::shared_ptr<const engine::Model> Decode(const testing_support::GltfBuilder& file) {
    std::string why;
    auto model = engine::DecodeModel(
        file.Glb(), "strip.glb",
        [](const std::string&, std::vector<uint8_t>&, std::string&) { return false; }, why);
    EXPECT_TRUE(model) << why;
    return this->Keep(std::move(model));
  }

  void BendsWithItsClip() {
    engine::Camera& camera = this->MakeCamera(kSky);
    testing_support::GltfBuilder file = testing_support::BendingStrip();
    file.doc["animations"][0]["name"] = "Walk";  // the clip of the Animator's Walk state
    const auto model = Decode(file);
    ASSERT_TRUE(model);

    // The strip stands 3 units tall, 5 ahead, its joint at the middle of the view; its joints
    // are objects below it named like their nodes, which the Animator turns.
    engine::World& world = this->world;
    Object& strip = world.CreateObject("Strip");
    strip.transform().Position({0, -1.5f, 5});
    strip.transform().LocalScale(Vec3(1.5f));
    auto& mesh = strip.AddComponent<engine::MeshRenderer>();
    mesh.model = model.get();
    mesh.node = "Strip";
    Object& root = world.CreateObject("Root", &strip.transform());
    world.CreateObject("Tip", &root.transform()).transform().LocalPosition({0, 1, 0});
    auto& animator = strip.AddComponent<engine::Animator>();
    animator.clips = model.get();
    animator.crossFade = 0.0f;
    animator.SetBool("Walk", true);

    // Where a point of the strip's own space shows on the screen.
    const auto pixel = [&](Vec3 local) {
      const Vec3 at = Vec3(strip.transform().LocalToWorld() * engine::Vec4(local, 1.0f));
      const Vec2 p = *camera.WorldToScreenPoint(at, Vec2(kWidth, kHeight));
      return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
    };
    const auto [topX, topY] = pixel({0, 1.8f, 0});    // the upper half, upright
    const auto [sideX, sideY] = pixel({0.8f, 1, 0});  // the upper half, turned to the right
    const auto [footX, footY] = pixel({0, 0.3f, 0});  // the lower half, which Root holds

    animator.Step(0.0f);
    const Frame upright = this->Draw();
    animator.Step(0.9f);  // the tip turned 81 degrees of its 90
    const Frame bent = this->Draw();

    EXPECT_TRUE(StripGreen(upright.At(topX, topY))) << Show(upright.At(topX, topY));
    EXPECT_TRUE(Near(upright.At(sideX, sideY), kSky)) << Show(upright.At(sideX, sideY));
    EXPECT_TRUE(Near(bent.At(topX, topY), kSky)) << Show(bent.At(topX, topY));
    EXPECT_TRUE(StripGreen(bent.At(sideX, sideY))) << Show(bent.At(sideX, sideY));
    for (const Frame* f : {&upright, &bent})
      EXPECT_TRUE(StripGreen(f->At(footX, footY))) << Show(f->At(footX, footY));
  }

  // A knocked figure's bodies fly from its renderer's object: what is culled is where the joints
  // are, so a strip whose object stands far out of view is drawn where its joints are, and one
  // whose object is in view but whose joints are all far away shows nothing there.
  void CulledWhereItsJointsAre() {
    this->MakeCamera(kSky);
    const auto model = Decode(testing_support::BendingStrip());
    ASSERT_TRUE(model);
    engine::World& world = this->world;
    Object& strip = world.CreateObject("Strip");
    auto& mesh = strip.AddComponent<engine::MeshRenderer>();
    mesh.model = model.get();
    mesh.node = "Strip";
    Object& root = world.CreateObject("Root", &strip.transform());
    world.CreateObject("Tip", &root.transform()).transform().LocalPosition({0, 1, 0});
    const auto centre = [&] { return this->Draw().At(kWidth / 2, kHeight / 2); };

    strip.transform().Position({40, -1, 5});  // far to the right, out of view
    root.transform().Position({0, -1, 5});    // its joints in the middle of the view
    EXPECT_TRUE(StripGreen(centre())) << Show(centre());
    strip.transform().Position({0, -1, 5});
    root.transform().Position({40, -1, 5});
    EXPECT_TRUE(Near(centre(), kSky)) << Show(centre());
  }

  // Strips whose joints stand as the file has them are one mesh at one transform each: drawn
  // plain, all in one call, and still where they stand; bending one makes it a skinned draw.
  void AStandingCrowdIsOneDraw() {
    this->MakeCamera(kSky);
    const auto model = Decode(testing_support::BendingStrip());
    ASSERT_TRUE(model);
    engine::World& world = this->world;
    std::vector<Object*> tips;
    for (const float x : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f}) {
      Object& strip = world.CreateObject("Strip");
      strip.transform().Position({x, -1, 8});
      auto& mesh = strip.AddComponent<engine::MeshRenderer>();
      mesh.model = model.get();
      mesh.node = "Strip";
      Object& root = world.CreateObject("Root", &strip.transform());
      tips.push_back(&world.CreateObject("Tip", &root.transform()));
      tips.back()->transform().LocalPosition({0, 1, 0});
    }
    const struct {
      const char* what;
      int draws, skinned;
    } cases[] = {{"all standing", 1, 0}, {"the middle one bent", 2, 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const Frame f = this->Draw();
      EXPECT_EQ(this->renderer_->SceneCounts().draws, c.draws);
      EXPECT_EQ(this->renderer_->SceneCounts().skinned, c.skinned);
      EXPECT_EQ(this->renderer_->SceneCounts().instances, 5);
      EXPECT_TRUE(StripGreen(f.At(kWidth / 2, kHeight / 2 - 5)))
          << Show(f.At(kWidth / 2, kHeight / 2 - 5));
      tips[2]->transform().LocalRotation(engine::QuatFromEuler({0, 0, 60}));
    }
  }
};

using SkinGlTest = SkinTest<false>;
using SkinGlesTest = SkinTest<true>;

TEST_F(SkinGlTest, AStripBendsWhereItsWeightsSayAtTwoTimesOfItsClip) {
  BendsWithItsClip();
}

TEST_F(SkinGlTest, IsCulledWhereItsJointsAreNotWhereItsObjectIs) {
  CulledWhereItsJointsAre();
}

TEST_F(SkinGlTest, AStandingCrowdOfOneModelIsOneDrawAndABentFigureOneMore) {
  AStandingCrowdIsOneDraw();
}

TEST_F(SkinGlesTest, AStripBendsWhereItsWeightsSayAtTwoTimesOfItsClip) {
  ASSERT_TRUE(window_->IsGles());
  BendsWithItsClip();
}

}  // namespace
}  // namespace render_test
