/*
 * Makes a fixed pool of thin boxes once and reuses it for every burst. Play gives each piece a
 * random velocity, spin and starting angles and shows it; OnUpdate then moves the pieces by the
 * world's delta time until age_ reaches lifetime, when Hide deactivates them. Pieces whose object
 * is gone are skipped.
 */
#include "platform/render/confetti_burst.h"

#include <algorithm>
#include <cmath>

#include "platform/render/mesh_renderer.h"

namespace engine {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
// A card: wide, deep, thin.
const Vec3 kCard{1.0f, 0.12f, 0.6f};

}  // namespace

void ConfettiBurst::OnCreate() {
  pieces_.resize(static_cast<size_t>(std::max(count, 0)));
  Random& random = world().random();
  for (Piece& p : pieces_) {
    Object& o = world().CreateObject("ConfettiPiece", &transform());
    auto& mesh = o.AddComponent<MeshRenderer>();
    mesh.mesh = PrimitiveMesh::Box;
    mesh.castShadow = false;
    // With no colours to pick from, the piece keeps the renderer's default white.
    if (!colors.empty())
      mesh.color = colors[static_cast<size_t>(random.Range(0, static_cast<int>(colors.size())))];
    o.SetActive(false);
    p.object = &o;
  }
}

void ConfettiBurst::Play() {
  Random& random = world().random();
  const float cone = std::clamp(spread, 0.0f, 180.0f) * kDegrees;
  for (Piece& p : pieces_) {
    Object* o = p.object.Get();
    if (!o) continue;
    // A direction within the cone about the object's up, at a speed between 60% and 100%.
    const float tilt = cone * std::sqrt(random.Value());
    const float turn = random.Range(0.0f, 360.0f) * kDegrees;
    // A tilt of 0 gives (0, 1, 0), straight up; at 90 degrees y is 0 and the piece leaves
    // sideways.
    const Vec3 local{std::sin(tilt) * std::cos(turn), std::cos(tilt),
                     std::sin(tilt) * std::sin(turn)};
    p.velocity = transform().Rotation() * local * (speed * random.Range(0.6f, 1.0f));
    p.spin = {random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f),
              random.Range(-720.0f, 720.0f)};
    p.angles = {random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), 0.0f};
    o->transform().SetPositionAndRotation(transform().Position(), QuatFromEuler(p.angles));
    o->transform().LocalScale(kCard * size);
    o->SetActive(true);
  }
  // Resetting the age is what restarts a burst still in the air.
  age_ = 0;
  playing_ = !pieces_.empty();
}

void ConfettiBurst::OnUpdate() {
  if (!playing_) return;
  const float dt = world().time().DeltaTime();
  age_ += dt;
  // Leaving here also keeps a lifetime of 0 from reaching the division below.
  if (age_ >= lifetime) {
    Hide();
    return;
  }
  // Full size for the first half of the life, then shrinking to nothing.
  const float left = std::clamp(2.0f * (1.0f - age_ / lifetime), 0.0f, 1.0f);
  for (Piece& p : pieces_) {
    Object* o = p.object.Get();
    if (!o) continue;
    // Gravity pulls along world Y, however the object was turned at launch.
    p.velocity.y -= gravity * dt;
    // Air drag: paper flutters down rather than falling like a stone.
    p.velocity *= std::exp(-1.5f * dt);
    p.angles += p.spin * dt;
    Transform& t = o->transform();
    t.SetPositionAndRotation(t.Position() + p.velocity * dt, QuatFromEuler(p.angles));
    t.LocalScale(kCard * (size * left));
  }
}

void ConfettiBurst::Hide() {
  playing_ = false;
  for (Piece& p : pieces_)
    if (Object* o = p.object.Get()) o->SetActive(false);
}

}  // namespace engine
