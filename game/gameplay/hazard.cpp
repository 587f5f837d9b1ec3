/*
 * Fails the run when the runner touches a hazard, and undoes that fail on a continue. Hit records
 * the hazard in the shared _failedBy and raises OnGameFail. Enabled hazards all hear retry and
 * continue, but only the recorded one acts, clearing the record first.
 */
#include "game/gameplay/hazard.h"

#include <algorithm>
#include <cmath>

#include "game/flow/game_manager.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"
#include "game/gameplay/player_controller.h"
#include "game/services/m_haptic.h"

namespace game {

void Hazard::Describe(engine::TypeDescriptor<Hazard>&) {}

Hazard::Span Hazard::Footprint() const {
  const engine::Vec3 at = transform().Position();
  const engine::Vec3 scale = transform().LossyScale();
  // The span starts as a single point at the object's own position, which is also the result when
  // there is no box or sphere. A centred box 2 wide, scaled by 1.5 and standing at x 4, widens it
  // to 2.5 to 5.5.
  Span span{at.x, at.x, at.z, at.z};
  for (const auto& c : object().Components()) {
    engine::Vec3 half(0.0f);
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c.get()))
      half = 0.5f * box->size * glm::abs(scale);
    else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(c.get()))
      half = engine::Vec3(sphere->radius * std::max(std::abs(scale.x), std::abs(scale.z)));
    else
      continue;
    // The offset keeps the sign of the scale, so a mirrored hazard has its collider on the other
    // side, while the half size stays positive.
    const engine::Vec3 centre = at + static_cast<const engine::Collider*>(c.get())->center * scale;
    span.minX = std::min(span.minX, centre.x - half.x);
    span.maxX = std::max(span.maxX, centre.x + half.x);
    span.minZ = std::min(span.minZ, centre.z - half.z);
    span.maxZ = std::max(span.maxZ, centre.z + half.z);
  }
  return span;
}

void Hazard::OnEnable() {
  M_Observer::OnGameRetry.Subscribe<&Hazard::GameRetry>(this);
  M_Observer::OnGameContinue.Subscribe<&Hazard::GameContinue>(this);
}

void Hazard::OnDisable() {
  M_Observer::OnGameRetry.Unsubscribe<&Hazard::GameRetry>(this);
  M_Observer::OnGameContinue.Unsubscribe<&Hazard::GameContinue>(this);
}

void Hazard::OnTriggerEnter(engine::Collider& other) {
  Hit(other.object());
}

void Hazard::OnCollisionBegin(const engine::Collision& collision) {
  if (collision.gameObject) Hit(*collision.gameObject);
}

void Hazard::Hit(const engine::Object& other) {
  if (!other.CompareTag("Player") || !PlayerController::Running()) return;
  // Set before the event goes out, so that a listener asking FailedBy during OnGameFail already
  // gets this hazard.
  _failedBy = this;
  if (M_Haptic* haptic = M_Haptic::I()) haptic->HazardHit();
  M_Observer::OnGameFail.Raise();
}

void Hazard::GameRetry() {
  if (_failedBy.Get() != this) return;
  _failedBy = nullptr;
  // The level number has not moved: the loader loads this level's scene again.
  if (M_LevelLoader* loader = M_LevelLoader::I()) loader->LoadNextLevel();
}

void Hazard::GameContinue() {
  if (_failedBy.Get() != this) return;
  _failedBy = nullptr;
  // The runner stands in it: it lets the runner through from now on.
  for (const auto& c : object().Components())
    if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->Enabled(false);
  // PlayerController moves the runner only while Running() is true, which needs this flag down;
  // RunOn by itself only restores the walking state and animation.
  GameManager::GameHasFailed = false;
  if (PlayerController* runner = PlayerController::Instance()) runner->RunOn();
}

}  // namespace game
