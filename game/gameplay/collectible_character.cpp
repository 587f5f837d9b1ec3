/*
 * Holds a character's ragdoll switched off until the player enters its trigger, then lets it fall
 * when knocked and clears it away afterwards. FallDownWithForce releases the pin, pushes the first
 * muscle and starts LeaveOnceGone. That routine polls AtRest and OutOfView and destroys the object
 * once both hold in the same check.
 */
#include "game/gameplay/collectible_character.h"

#include "game/services/m_audio.h"
#include "platform/camera/camera.h"
#include "platform/tween/tween.h"

namespace game {

void CollectibleCharacter::Describe(engine::TypeDescriptor<CollectibleCharacter>& d) {
  d.Field("MappingWeight", &CollectibleCharacter::MappingWeight)
      .Field("PinWeight", &CollectibleCharacter::PinWeight)
      .Field("MuscleWeight", &CollectibleCharacter::MuscleWeight)
      .Field("Ragdoll", &CollectibleCharacter::Ragdoll)
      .Field("CharacterTypeCode", &CollectibleCharacter::CharacterTypeCode)
      .Field("Force", &CollectibleCharacter::Force);
}

void CollectibleCharacter::OnFirstFrame() {
  engine::ActiveRagdoll* ragdoll = Ragdoll.Get();
  if (!ragdoll) return;
  ragdoll->mappingWeight = MappingWeight;
  ragdoll->pinWeight = PinWeight;
  ragdoll->muscleWeight = MuscleWeight;
  ragdoll->Mode(engine::RagdollMode::Disabled);
}

void CollectibleCharacter::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  if (engine::ActiveRagdoll* ragdoll = Ragdoll.Get()) ragdoll->Mode(engine::RagdollMode::Active);
  if (auto* first = object().GetComponent<engine::Collider>()) first->Enabled(false);
}

// Mass is multiplied in and an impulse divides it out again, so heavy and light bodies leave at
// the same speed: a direction 1.2 long with Force 5 adds 6 units per second. Without a ragdoll
// nothing happens, and the character does not count as knocked.
void CollectibleCharacter::FallDownWithForce(const engine::Vec3& direction) {
  engine::ActiveRagdoll* ragdoll = Ragdoll.Get();
  if (!ragdoll) return;
  knocked_ = true;
  if (M_Audio* audio = M_Audio::I()) audio->KnockPlay();
  ragdoll->pinWeight = 0;
  if (!ragdoll->muscles.empty())
    if (engine::Rigidbody* body = ragdoll->muscles.front().Get())
      body->AddForce(direction * body->mass * Force, engine::ForceMode::Impulse);
  // The muscles weaken to 0.6 over half a second rather than at once, so the body keeps some
  // tension as it falls.
  engine::Tweens::Float(
      *ragdoll, [ragdoll] { return ragdoll->muscleWeight; },
      [ragdoll](float v) { ragdoll->muscleWeight = v; }, 0.6f, 0.5f);
  StartRoutine(LeaveOnceGone());
}

bool CollectibleCharacter::AtRest() const {
  const engine::ActiveRagdoll* ragdoll = Ragdoll.Get();
  // A lost ragdoll counts as at rest, and OutOfView answers the same way, so a running
  // LeaveOnceGone still ends.
  if (!ragdoll) return true;
  // A body that fell below the physics layer's kill depth is out of the world, its object off.
  for (const auto& muscle : ragdoll->muscles)
    if (const engine::Rigidbody* body = muscle.Get();
        body && body->object().ActiveInHierarchy() && !body->IsSleeping() &&
        (glm::length(body->Velocity()) > 0.1f || glm::length(body->AngularVelocity()) > 0.3f))
      return false;
  return true;
}

bool CollectibleCharacter::OutOfView() const {
  const engine::Camera* camera = engine::Camera::Main(world());
  const engine::ActiveRagdoll* ragdoll = Ragdoll.Get();
  if (!camera || !ragdoll) return true;
  const engine::Vec2 size(static_cast<float>(world().screen().Width()),
                          static_cast<float>(world().screen().Height()));
  // A body's centre off the screen by less than this may still show a limb.
  const engine::Vec2 margin = 0.2f * size;
  for (const auto& muscle : ragdoll->muscles) {
    const engine::Rigidbody* body = muscle.Get();
    if (!body) continue;
    // With a screen 1000 wide the margin is 200, so a body at x -150 still counts as seen and one
    // at -250 does not. A body with no screen point counts as unseen.
    const auto at = camera->WorldToScreenPoint(body->Position(), size);
    if (at && at->x > -margin.x && at->y > -margin.y && at->x < size.x + margin.x &&
        at->y < size.y + margin.y)
      return false;
  }
  return true;
}

// Looked at twice a second: a knocked character is gone for good once it lies still where the
// player cannot see it.
engine::Routine CollectibleCharacter::LeaveOnceGone() {
  for (;;) {
    // Waiting before the first test gives the impulse time to set the bodies moving.
    co_await engine::WaitSeconds(0.5f);
    if (AtRest() && OutOfView()) {
      world().Destroy(object());
      co_return;
    }
  }
}

}  // namespace game
