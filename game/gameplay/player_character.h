// One evolution stage's visible character on the runner; exactly one is active at a time.
#pragma once

#include "platform/animation/animator.h"
#include "platform/content/registry.h"

namespace game {

class PlayerCharacter : public engine::Component {
 public:
  engine::Ref<engine::Animator> PlayerCharacterAnimator;

  static void Describe(engine::TypeDescriptor<PlayerCharacter>& d) {
    d.Field("PlayerCharacterAnimator", &PlayerCharacter::PlayerCharacterAnimator);
  }

  // Walks exactly while the runner is in its walking phase.
  void ActivateCharacter();
};

}  // namespace game
