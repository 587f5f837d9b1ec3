// What the renderer computes without GL: the primitives' meshes, the letterbox, sprite names.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/render/primitives.h"
#include "platform/render/sprites.h"
#include "platform/render/viewport.h"

namespace {

using engine::PrimitiveMesh;
using engine::Vec3;

// Each parameter pairs a primitive kind with a mesh detail, so a TEST_P body checks one
// combination and a failure points to that pair.
class PrimitiveTest
    : public ::testing::TestWithParam<std::tuple<PrimitiveMesh, engine::MeshDetail>> {
 protected:
  PrimitiveMesh Kind() const { return std::get<0>(GetParam()); }
  engine::MeshData Build() const { return engine::BuildPrimitive(Kind(), std::get<1>(GetParam())); }
};

// The extremes must match the bounds on both sides: a mesh that stops short of them fails just as
// one that pokes out does.
TEST_P(PrimitiveTest, FillsItsLocalBoundsExactly) {
  const engine::MeshData m = Build();
  engine::MeshRenderer renderer;
  renderer.mesh = Kind();
  const engine::Bounds expected = renderer.LocalBounds();
  // The start values are inverted so that the first vertex replaces both; a mesh without vertices
  // leaves them at 1e9 and -1e9 and fails below.
  Vec3 low(1e9f), high(-1e9f);
  for (const auto& v : m.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(low[axis], expected.Min()[axis], 1e-5f) << "axis " << axis;
    EXPECT_NEAR(high[axis], expected.Max()[axis], 1e-5f) << "axis " << axis;
  }
}

TEST_P(PrimitiveTest, TrianglesFaceOutwardsWithUnitNormals) {
  const engine::MeshData m = Build();
  // The loop reads indices in threes, so a leftover one or two would send it past the end; hence
  // ASSERT, which stops the test here.
  ASSERT_EQ(m.indices.size() % 3, 0u);
  int faces = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    // The cross product's length is twice the triangle's area, and its direction follows the
    // winding.
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::length(n), 1e-7f) << "triangle " << i / 3 << " has no area";
    ++faces;
    // Counter-clockwise seen from outside: the winding agrees with the vertex normals.
    EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
  }
  // With no indices the loop checks nothing and would pass, so at least one triangle is required.
  EXPECT_GT(faces, 0);
  for (const auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Every, PrimitiveTest,
                         ::testing::Combine(::testing::ValuesIn(engine::kPrimitiveMeshes),
                                            ::testing::ValuesIn(engine::kMeshDetails)));

// Three indices make a triangle, so comparing index counts compares triangle counts.
TEST(PrimitiveDetailTest, CoarseRoundMeshesHaveFewerTriangles) {
  for (PrimitiveMesh kind :
       {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder})
    EXPECT_LT(engine::BuildPrimitive(kind, engine::MeshDetail::Coarse).indices.size(),
              engine::BuildPrimitive(kind, engine::MeshDetail::Fine).indices.size());
}

// The content's size comes first, then the window's. Spare space is halved between the two bars:
// (1000 - 540) / 2 = 230 across, (300 - 100) / 2 = 100 up.
TEST(LetterboxTest, KeepsTheProportionsCentredAndFillsWhenTheyMatch) {
  EXPECT_EQ(engine::Letterbox(540, 960, 1080, 1920), (engine::Viewport{0, 0, 1080, 1920}));
  // A wider window: bars left and right.
  EXPECT_EQ(engine::Letterbox(540, 960, 1000, 960), (engine::Viewport{230, 0, 540, 960}));
  // A taller one: bars below and above.
  EXPECT_EQ(engine::Letterbox(100, 100, 100, 300), (engine::Viewport{0, 100, 100, 100}));
}

TEST(SpriteNamesTest, NamesShapesOutlinesTurnsAndRadii) {
  EXPECT_EQ(engine::FindSprite("")->shape, engine::SpriteShape::Rectangle);
  EXPECT_EQ(engine::FindSprite("coin")->shape, engine::SpriteShape::Coin);
  const auto outline = engine::FindSprite("crown_outline");
  // The result is empty for an unknown name, so it is checked before being dereferenced.
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->shape, engine::SpriteShape::Crown);
  EXPECT_TRUE(outline->outline);
  EXPECT_FALSE(engine::FindSprite("crown")->outline);
  EXPECT_EQ(engine::FindSprite("arrow_down")->turns, 3);
  // The number after the colon becomes the radius, while a pill's radius is given as a share
  // instead.
  EXPECT_EQ(engine::FindSprite("rounded:24")->radius, 24.0f);
  EXPECT_EQ(engine::FindSprite("pill")->radiusShare, 0.5f);
  // Rejected names yield an empty result: a missing or negative radius, an outline of a shape that
  // has none, and a name in the wrong case.
  EXPECT_FALSE(engine::FindSprite("rounded:"));
  EXPECT_FALSE(engine::FindSprite("rounded:-3"));
  EXPECT_FALSE(engine::FindSprite("coin_outline"));
  EXPECT_FALSE(engine::FindSprite("Coin"));
}

}  // namespace
