#include "game/gameplay/collectible_character.h"

#include "game/services/m_audio.h"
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

void CollectibleCharacter::FallDownWithForce(const engine::Vec3& direction) {
  engine::ActiveRagdoll* ragdoll = Ragdoll.Get();
  if (!ragdoll) return;
  knocked_ = true;
  if (M_Audio* audio = M_Audio::I()) audio->KnockPlay();
  ragdoll->pinWeight = 0;
  if (!ragdoll->muscles.empty())
    if (engine::Rigidbody* body = ragdoll->muscles.front().Get())
      body->AddForce(direction * body->mass * Force, engine::ForceMode::Impulse);
  engine::Tweens::Float(
      *ragdoll, [ragdoll] { return ragdoll->muscleWeight; },
      [ragdoll](float v) { ragdoll->muscleWeight = v; }, 0.6f, 0.5f);
}

}  // namespace game
