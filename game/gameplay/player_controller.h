// The runner: once the level has started it chases a goal point one unit ahead by itself, the
// player's horizontal drag steers it within the track strip (the finger that started the drag,
// while others press buttons), and the visible character turns to face its way. Matching
// characters evolve it to its next stage; others are knocked away; the finish completes the
// level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gameplay/player_character.h"
#include "platform/content/registry.h"
#include "platform/core/world_static.h"
#include "platform/input/touch.h"
#include "platform/math/color.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/ease.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

enum class PlayerAnimatorState : int32_t { Idle = 0, Walk = 1, Win = 2, Lose = 3 };

class PlayerController : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> PlayerRigidbody;
  std::vector<engine::Ref<PlayerCharacter>> PlayerCharacters;
  engine::Ref<engine::RectTransform> NameBar;
  float PlayerForwardMoveSpeed = 0.5f;
  float ToScale = 1.2f;
  engine::Ease ScaleUpEase = engine::Ease::OutBack;
  float ScaleUpTime = 0.15f;
  engine::Ease ScaleDownEase = engine::Ease::OutQuad;
  float ScaleDownTime = 0.2f;
  engine::Ref<engine::Image> Barfill;
  engine::Ref<engine::Text> StateText;
  const engine::Template* StateTextFeedbackPrefab = nullptr;
  std::vector<engine::Vec3> NameBarPosition;
  std::vector<engine::Color> StateBarFillColors;
  std::vector<engine::Color> StateTextColors;
  std::vector<std::string> StateTexts;
  engine::Ref<engine::MeshRenderer> VisualHorizontalBounds;
  float HorizontalMoveSmoothFactor = 0.1f;

  // State the code keeps; visible in the dump.
  engine::Vec3 MovementTargetVectorToFollow{0.0f};
  float HorizontalMovementTargetX = 0;
  float HorizontalBoundsMagnitude = 0;
  float CurrentHorizontalPosition = 0;
  float TouchPositionXOnFingerDown = 0;
  float InitialPlayerPosition = 0;
  float DeltaPositionX = 0;
  engine::Vec3 RefVelocityFixedUpdate{0.0f};
  engine::Vec3 RefVelocityUpdate{0.0f};
  float RefHorizontalMovementTarget = 0;
  game::PlayerAnimatorState PlayerAnimatorState = PlayerAnimatorState::Idle;

  static PlayerController* Instance() { return _instance.Get(); }
  static void Describe(engine::TypeDescriptor<PlayerController>& d);

  void OnFingerDown(const engine::Finger& finger);
  void OnFingerUpdate(const engine::Finger& finger);
  void OnFingerUp(const engine::Finger& finger);
  void OnGameStart();
  // Walks on from where it stands (the start, or a continue after a hazard's fail).
  void RunOn();
  void OnGameFailed();
  void OnGameCompleted();
  void ChangeBarState(bool onStart);

  int Stage() const { return _currentCharacterTypeCode; }
  // Running: started, and neither failed nor finished.
  static bool Running();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnCollisionBegin(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void SubscribeEvents();
  PlayerCharacter* CurrentCharacter() const;
  float Clamp(float x) const;
  void Evolve();
  // Floating captions made with the level, inactive, one per stage: an evolution mid-run then
  // shows one of them instead of building a new one (which would allocate). More evolutions
  // than that build new ones.
  void PrepareFeedback();
  engine::Object& TakeFeedback(engine::Transform& parent);

  static inline engine::WorldStatic<engine::Ref<PlayerController>> _instance;
  int _currentCharacterTypeCode = 0;
  engine::Vec3 _playerLastPosition{0.0f};
  bool hadFirstFrame_ = false;
  bool subscribed_ = false;
  // The finger that steers, from its down to its up; -1: none.
  int steeringFinger_ = -1;
  std::vector<engine::Ref<engine::Object>> spareFeedback_;
};

}  // namespace game
