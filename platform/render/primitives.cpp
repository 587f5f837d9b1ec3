#include "platform/render/primitives.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Segments around and rings from pole to pole: enough for round shapes to look round at the
// size they are drawn, few enough for software GL, which shades vertices on one thread.
struct Tessellation {
  int segments, rings;
};

Tessellation For(MeshDetail detail) {
  return detail == MeshDetail::Fine ? Tessellation{12, 8} : Tessellation{8, 4};
}

void AddQuad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

uint16_t Index(const MeshData& m) {
  return static_cast<uint16_t>(m.vertices.size());
}

void Box(MeshData& m) {
  // Each face: its normal and two axes u, v with u x v = normal (counter-clockwise outside).
  const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& [n, u, v] : faces) {
    const uint16_t first = Index(m);
    const Vec3 centre = n * 0.5f;
    for (const Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)})
      m.vertices.push_back({centre + (u * corner.x + v * corner.y) * 0.5f, n});
    AddQuad(m, first, first + 1, first + 2, first + 3);
  }
}

// Rings of a surface of revolution around Y, from the bottom pole up; each ring gives its
// radius, height and the normal's (radial, vertical) components.
struct Ring {
  float radius, y, normalRadial, normalY;
};

void Revolve(MeshData& m, const std::vector<Ring>& rings, int segments) {
  const uint16_t first = Index(m);
  for (const Ring& r : rings) {
    for (int s = 0; s <= segments; ++s) {
      // Angle measured so that increasing s turns counter-clockwise seen from above (+Y).
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
      const Vec3 radial(std::sin(a), 0.0f, std::cos(a));
      m.vertices.push_back({radial * r.radius + Vec3(0, r.y, 0),
                            glm::normalize(radial * r.normalRadial + Vec3(0, r.normalY, 0))});
    }
  }
  const int stride = segments + 1;
  // At a pole a ring shrinks to a point and half of each quad to nothing: those triangles are
  // left out, as software GL would still transform and set up every one of them.
  const auto pole = [](const Ring& r) { return std::abs(r.radius) < 1e-6f; };
  for (size_t ring = 0; ring + 1 < rings.size(); ++ring)
    for (int s = 0; s < segments; ++s) {
      const auto at = [&](size_t rr, int ss) {
        return static_cast<uint16_t>(first + rr * stride + static_cast<size_t>(ss));
      };
      const uint16_t a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s + 1),
                     d = at(ring + 1, s);
      if (pole(rings[ring]))
        m.indices.insert(m.indices.end(), {a, c, d});
      else if (pole(rings[ring + 1]))
        m.indices.insert(m.indices.end(), {a, b, c});
      else
        AddQuad(m, a, b, c, d);
    }
}

// A half sphere's rings from its pole (bottom: from -pi/2) to its equator, at a height offset.
void HemisphereRings(std::vector<Ring>& rings, int count, float radius, float offsetY,
                     bool bottom) {
  for (int i = 0; i <= count; ++i) {
    const float t = static_cast<float>(i) / count;
    const float angle = (bottom ? -1.0f + t : t) * std::numbers::pi_v<float> / 2.0f;
    rings.push_back({radius * std::cos(angle), offsetY + radius * std::sin(angle), std::cos(angle),
                     std::sin(angle)});
  }
}

void Disc(MeshData& m, float radius, float y, bool up, int segments) {
  const uint16_t centre = Index(m);
  const Vec3 n(0, up ? 1.0f : -1.0f, 0);
  m.vertices.push_back({Vec3(0, y, 0), n});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
    m.vertices.push_back({Vec3(std::sin(a) * radius, y, std::cos(a) * radius), n});
  }
  for (int s = 0; s < segments; ++s) {
    const auto a = static_cast<uint16_t>(centre + 1 + s);
    const auto b = static_cast<uint16_t>(a + 1);
    if (up)
      m.indices.insert(m.indices.end(), {centre, a, b});
    else
      m.indices.insert(m.indices.end(), {centre, b, a});
  }
}

}  // namespace

MeshData BuildPrimitive(PrimitiveMesh mesh, MeshDetail detail) {
  const auto [segments, ringCount] = For(detail);
  MeshData m;
  std::vector<Ring> rings;
  switch (mesh) {
    case PrimitiveMesh::Box:
      Box(m);
      break;
    case PrimitiveMesh::Sphere:
      for (int i = 0; i <= ringCount; ++i) {
        const float angle = (-0.5f + static_cast<float>(i) / ringCount) * std::numbers::pi_v<float>;
        rings.push_back(
            {0.5f * std::cos(angle), 0.5f * std::sin(angle), std::cos(angle), std::sin(angle)});
      }
      Revolve(m, rings, segments);
      break;
    case PrimitiveMesh::Capsule:
      HemisphereRings(rings, ringCount / 2, 0.5f, -0.5f, true);
      HemisphereRings(rings, ringCount / 2, 0.5f, 0.5f, false);
      Revolve(m, rings, segments);
      break;
    case PrimitiveMesh::Cylinder:
      Revolve(m, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}}, segments);
      Disc(m, 0.5f, 1.0f, true, segments);
      Disc(m, 0.5f, -1.0f, false, segments);
      break;
    case PrimitiveMesh::Plane: {
      const Vec3 up(0, 1, 0);
      for (const Vec2 c : {Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1), Vec2(-1, -1)})
        m.vertices.push_back({Vec3(c.x * 0.5f, 0.0f, c.y * 0.5f), up});
      AddQuad(m, 0, 1, 2, 3);
      break;
    }
  }
  return m;
}

}  // namespace engine
