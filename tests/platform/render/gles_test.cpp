// The same passes on a GLES 3.0 context, as phones and browsers have: the shaders compile as
// GLSL ES with highp and draw what desktop GL draws.
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using GlesRenderTest = RenderFixture<true>;

TEST_F(GlesRenderTest, DrawsTheSceneAndTheUiOnGles) {
  ASSERT_TRUE(window_->IsGles());
  MakeCamera();
  Object& box = world.CreateObject("Box");
  box.transform().Position({0, 0, 5});
  box.AddComponent<engine::MeshRenderer>().color = {0.9f, 0.1f, 0.1f, 1.0f};
  Object& canvas = MakeCanvas("Canvas");
  auto& bar = MakeImage(canvas, {0, 1, 0, 1}, {0, 0}, {1, 0.2f});
  bar.type = engine::ImageType::Filled;
  bar.fillAmount = 0.5f;
  auto& text = Element("Label", canvas, {0, 0.8f}, {1, 1}).AddComponent<engine::Text>();
  text.text = "GLES";
  text.alignment = engine::TextAlignment::MiddleCenter;
  const Frame f = Draw();
  const Rgb centre = f.At(kWidth / 2, kHeight / 2);
  EXPECT_TRUE(centre.r > centre.g + 60) << Show(centre);
  EXPECT_TRUE(Near(f.At(kWidth / 4, kHeight / 10), {0, 1, 0}));
  EXPECT_TRUE(Near(f.At(kWidth * 3 / 4, kHeight / 10), {0.2f, 0.4f, 0.8f}));
  int lit = 0;
  for (int x = 0; x < kWidth; ++x) lit += f.At(x, kHeight * 9 / 10).r > 150;
  EXPECT_GT(lit, 5) << "the text";
}

}  // namespace
}  // namespace render_test
