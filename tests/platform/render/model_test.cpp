// Models from glTF files drawn offscreen and probed: base colour, base-colour texture, the alpha
// modes, parts in several colours drawn in one call, a node's coarse version drawn while it is
// small, and UI pictures drawn whole and nine-slice.
#include <functional>

#include "platform/assets/model.h"
#include "platform/render/mesh_renderer.h"
#include "render_fixture.h"
#include "tests/support/art_files.h"

namespace render_test {
namespace {

const Color kSky{0.2f, 0.4f, 0.8f, 1.0f};

std::shared_ptr<const engine::Model> Decode(const testing_support::GltfBuilder& b) {
  std::string why;
  auto model = engine::DecodeModel(
      b.Glb(), "m.glb",
      [](const std::string&, std::vector<uint8_t>&, std::string&) { return false; }, why);
  EXPECT_TRUE(model) << why;
  return RenderTest::Keep(std::move(model));
}

// Two pixels side by side: left then right.
std::vector<uint8_t> TwoPixels(std::vector<uint8_t> left, std::vector<uint8_t> right) {
  left.insert(left.end(), right.begin(), right.end());
  return testing_support::Png(2, 1, left);
}

class ModelRenderTest : public RenderTest {
 protected:
  // The model five units ahead, facing the camera and four units across.
  engine::MeshRenderer& Place(const engine::Model& model, float z = 5.0f) {
    Object& o = world.CreateObject("Model");
    o.transform().Position({0, 0, z});
    o.transform().LocalScale(Vec3(4));
    o.transform().LocalEulerAngles({0, 180, 0});  // the quad faces +Z, the camera looks along it
    auto& mesh = o.AddComponent<engine::MeshRenderer>();
    mesh.model = &model;
    return mesh;
  }
  Rgb Centre(const Frame& f, float dx = 0.0f) {
    return f.At(static_cast<int>(kWidth * (0.5f + dx)), kHeight / 2);
  }
};

TEST_F(ModelRenderTest, AModelShowsInItsMaterialsBaseColourTintedByTheRenderers) {
  MakeCamera(kSky);
  const auto model = Decode(testing_support::QuadModel({0.9f, 0.1f, 0.1f, 1.0f}));
  auto& mesh = Place(*model);
  Rgb c = Centre(Draw());
  EXPECT_TRUE(c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60) << Show(c);
  mesh.color = {0.0f, 1.0f, 1.0f, 1.0f};  // red times cyan is black
  c = Centre(Draw());
  EXPECT_TRUE(c.r < 20 && c.g < 20 && c.b < 20) << Show(c);
}

TEST_F(ModelRenderTest, ATexturedModelShowsItsTextureTheRightWayRound) {
  MakeCamera(kSky);
  const auto model = Decode(
      testing_support::QuadModel({1, 1, 1, 1}, TwoPixels({20, 220, 20, 255}, {230, 230, 20, 255})));
  Place(*model);
  const Frame f = Draw();
  // Turned to face the camera, the texture's left is on the screen's right.
  const Rgb left = Centre(f, -0.2f), right = Centre(f, 0.2f);
  EXPECT_TRUE(right.g > right.r + 60 && right.g > right.b + 60) << Show(right);
  EXPECT_TRUE(left.r > 100 && left.g > 100 && left.b < 60) << Show(left);
}

TEST_F(ModelRenderTest, AlphaModesBlendAndCutOut) {
  MakeCamera(kSky);
  // Behind: a red box filling the view.
  Object& wall = world.CreateObject("Wall");
  wall.transform().Position({0, 0, 9});
  wall.transform().LocalScale(Vec3(20, 20, 1));
  wall.AddComponent<engine::MeshRenderer>().color = {0.9f, 0.1f, 0.1f, 1.0f};
  const Rgb behind = Centre(Draw());

  testing_support::GltfBuilder blend = testing_support::QuadModel({0.1f, 0.1f, 0.9f, 0.5f});
  blend.doc["materials"][0]["alphaMode"] = "BLEND";
  const auto blended = Decode(blend);
  auto& blendMesh = Place(*blended);
  const Rgb mixed = Centre(Draw());
  EXPECT_TRUE(mixed.b > behind.b + 40 && mixed.r < behind.r - 40 && mixed.r > 40)
      << Show(mixed) << " over " << Show(behind);
  blendMesh.object().SetActive(false);

  // Left texel clear, right texel opaque green: the mask cuts the clear half out.
  testing_support::GltfBuilder mask =
      testing_support::QuadModel({1, 1, 1, 1}, TwoPixels({0, 0, 0, 0}, {20, 220, 20, 255}));
  mask.doc["materials"][0]["alphaMode"] = "MASK";
  const auto masked = Decode(mask);
  Place(*masked);
  const Frame f = Draw();
  const Rgb cut = Centre(f, 0.2f), kept = Centre(f, -0.2f);
  EXPECT_TRUE(std::abs(cut.r - behind.r) < 8 && std::abs(cut.g - behind.g) < 8) << Show(cut);
  EXPECT_TRUE(kept.g > kept.r + 60) << Show(kept);
}

// One mesh of three parts side by side along x, red, green and blue, one primitive each over
// the same vertices; the middle part's material as `middle` makes it. The file also holds a
// white texture, 0, for a part to name.
testing_support::GltfBuilder ThreeParts(const std::function<void(nlohmann::json&)>& middle) {
  testing_support::GltfBuilder b =
      testing_support::QuadModel({1, 1, 1, 1}, testing_support::Png(1, 1, {255, 255, 255, 255}));
  b.doc["meshes"] = nlohmann::json::array();
  b.doc["materials"] = nlohmann::json::array();
  std::vector<float> positions, normals, uvs;
  for (int i = 0; i <= 3; ++i)
    for (const float y : {-0.5f, 0.5f}) {
      positions.insert(positions.end(), {-0.6f + 0.4f * static_cast<float>(i), y, 0});
      normals.insert(normals.end(), {0, 0, 1});
      uvs.insert(uvs.end(), {0, 0});
    }
  const int p = b.Floats(positions, "VEC3", 3);
  const int n = b.Floats(normals, "VEC3", 3);
  const int t = b.Floats(uvs, "VEC2", 2);
  const std::vector<std::vector<float>> colours = {
      {0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.8f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1}};
  for (uint16_t k = 0; k < 3; ++k) {
    const auto v = static_cast<uint16_t>(2 * k);
    const uint16_t indices[] = {v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3),
                                v, static_cast<uint16_t>(v + 3), static_cast<uint16_t>(v + 1)};
    b.doc["meshes"][0]["primitives"].push_back(
        {{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TEXCOORD_0", t}}},
         {"indices", b.Accessor(indices, sizeof indices, 5123, "SCALAR", 6)},
         {"material", k}});
    b.doc["materials"].push_back({{"pbrMetallicRoughness", {{"baseColorFactor", colours[k]}}}});
  }
  b.doc["meshes"][0]["name"] = "Parts";
  b.doc["nodes"] = {{{"name", "Parts"}, {"mesh", 0}}};
  middle(b.doc["materials"][1]);
  return b;
}

TEST_F(ModelRenderTest, PartsDifferingOnlyInColourAreOnePrimitiveDrawnInOneCall) {
  MakeCamera(kSky);
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> middle;
    size_t primitives;
  } cases[] = {
      {"all opaque", [](nlohmann::json&) {}, 1},
      {"middle blended", [](nlohmann::json& m) { m["alphaMode"] = "BLEND"; }, 2},
      {"middle see-through",
       [](nlohmann::json& m) { m["pbrMetallicRoughness"]["baseColorFactor"][3] = 0.99; }, 2},
      {"middle textured",
       [](nlohmann::json& m) {
         m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = Decode(ThreeParts(c.middle));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->meshes[0].primitives.size(), c.primitives);
    auto& mesh = Place(*model);
    const Frame f = Draw();
    EXPECT_EQ(renderer_->SceneCounts().draws, static_cast<int>(c.primitives));
    // Turned to face the camera, the first part (at -x) is on the screen's right.
    const Rgb right = Centre(f, 0.33f), middle = Centre(f), left = Centre(f, -0.33f);
    EXPECT_TRUE(right.r > right.g + 60 && right.r > right.b + 60) << Show(right);
    EXPECT_TRUE(middle.g > middle.r + 60 && middle.g > middle.b + 40) << Show(middle);
    EXPECT_TRUE(left.b > left.r + 60 && left.b > left.g + 60) << Show(left);
    mesh.object().SetActive(false);
  }
}

TEST_F(ModelRenderTest, ANodeSmallOnTheScreenDrawsItsCoarseVersion) {
  // A red quad whose coarse version is a green one, drawn below 30% of the screen's height.
  testing_support::GltfBuilder b = testing_support::QuadModel({0.9f, 0.1f, 0.1f, 1.0f});
  b.doc["materials"].push_back(
      {{"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.8, 0.1, 1}}}}});
  b.doc["meshes"].push_back(b.doc["meshes"][0]);
  b.doc["meshes"][1]["primitives"][0]["material"] = 1;
  b.doc["nodes"] = {
      {{"name", "Near"}, {"mesh", 0}, {"extras", {{"coarse", "Far"}, {"coarseBelow", 0.3}}}},
      {{"name", "Far"}, {"mesh", 1}}};
  const auto model = Decode(b);
  ASSERT_TRUE(model);
  MakeCamera(kSky);
  const struct {
    const char* node;
    float z;
    bool coarse;
  } cases[] = {{"Near", 5, false}, {"Near", 40, true}, {"", 40, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " at " + std::to_string(c.z));
    auto& mesh = Place(*model, c.z);
    mesh.node = c.node;
    const Rgb centre = Centre(Draw());
    EXPECT_EQ(centre.g > centre.r + 60, c.coarse) << Show(centre);
    EXPECT_EQ(centre.r > centre.g + 60, !c.coarse) << Show(centre);
    // The whole model leaves the coarse version out.
    EXPECT_EQ(renderer_->SceneCounts().instances, 1);
    mesh.object().SetActive(false);
  }
}

TEST_F(ModelRenderTest, APictureWithBordersKeepsItsCornersAndStretchesItsMiddle) {
  // Thirty by thirty pixels in blocks of ten: red corners, green edges, a blue middle.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const int edges = (x / 10 == 1) + (y / 10 == 1);
      const std::vector<uint8_t> px = edges == 0   ? std::vector<uint8_t>{255, 0, 0, 255}
                                      : edges == 1 ? std::vector<uint8_t>{0, 255, 0, 255}
                                                   : std::vector<uint8_t>{0, 0, 255, 255};
      rgba.insert(rgba.end(), px.begin(), px.end());
    }
  std::string why;
  const auto picture = Keep(engine::DecodeImage(testing_support::Png(30, 30, rgba), why));
  ASSERT_TRUE(picture) << why;
  auto& image = MakeImage(MakeCanvas("Canvas"), Color::White());
  image.image = picture.get();
  image.border = {10, 10, 10, 10};
  image.borderScale = 3.0f;  // 30 screen pixels a border
  const Frame f = Draw();
  const struct {
    int x, y;
    Color want;
  } probes[] = {
      {8, 8, {1, 0, 0}},           {kWidth - 8, kHeight - 8, {1, 0, 0}}, {kWidth / 2, 8, {0, 1, 0}},
      {8, kHeight / 2, {0, 1, 0}}, {kWidth / 2, kHeight / 2, {0, 0, 1}}, {40, 40, {0, 0, 1}}};
  for (const auto& p : probes)
    EXPECT_TRUE(Near(f.At(p.x, p.y), p.want, 40))
        << p.x << "," << p.y << " " << Show(f.At(p.x, p.y));
  // Without borders the picture is stretched whole: a corner texel covers a third of the width.
  image.border = engine::Vec4(0.0f);
  EXPECT_TRUE(Near(Draw().At(40, 40), {1, 0, 0}, 60)) << Show(Draw().At(40, 40));
}

}  // namespace
}  // namespace render_test
