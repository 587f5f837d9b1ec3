/*
 * Runs the player's character along the track, from touch input to body movement, and handles what
 * it meets. Finger events only set a wanted x; OnUpdate smooths it, builds a goal ahead of the
 * runner and moves the rigidbody after it. Game events switch the animation state, which
 * ActivateCharacter passes to the visible character. Collisions with collectible characters either
 * knock them away or lead to Evolve, which changes the stage, the visible figure and the bar. The
 * stage number indexes the character, text, colour and bar position lists alike.
 */
#include "game/gameplay/player_controller.h"

#include <algorithm>

#include "game/flow/game_manager.h"
#include "game/flow/m_observer.h"
#include "game/flow/manager.h"
#include "game/gameplay/collectible_character.h"
#include "game/gameplay/smoothing.h"
#include "game/gameplay/state_text_feedback.h"
#include "game/services/m_haptic.h"
#include "platform/tween/tween.h"

namespace game {

// Reads the state from the shared runner, so PlayerAnimatorState must be set before this is
// called. With no runner the character stands still.
void PlayerCharacter::ActivateCharacter() {
  const PlayerController* runner = PlayerController::Instance();
  if (engine::Animator* animator = PlayerCharacterAnimator.Get())
    animator->SetBool("Walk", runner && runner->PlayerAnimatorState == PlayerAnimatorState::Walk);
}

void PlayerController::Describe(engine::TypeDescriptor<PlayerController>& d) {
  d.Field("PlayerRigidbody", &PlayerController::PlayerRigidbody)
      .Field("PlayerCharacters", &PlayerController::PlayerCharacters)
      .Field("NameBar", &PlayerController::NameBar)
      .Field("PlayerForwardMoveSpeed", &PlayerController::PlayerForwardMoveSpeed)
      .Field("ToScale", &PlayerController::ToScale)
      .Field("ScaleUpEase", &PlayerController::ScaleUpEase)
      .Field("ScaleUpTime", &PlayerController::ScaleUpTime)
      .Field("ScaleDownEase", &PlayerController::ScaleDownEase)
      .Field("ScaleDownTime", &PlayerController::ScaleDownTime)
      .Field("Barfill", &PlayerController::Barfill)
      .Field("StateText", &PlayerController::StateText)
      .Field("StateTextFeedbackPrefab", &PlayerController::StateTextFeedbackPrefab)
      .Field("NameBarPosition", &PlayerController::NameBarPosition)
      .Field("StateBarFillColors", &PlayerController::StateBarFillColors)
      .Field("StateTextColors", &PlayerController::StateTextColors)
      .Field("StateTexts", &PlayerController::StateTexts)
      .Field("VisualHorizontalBounds", &PlayerController::VisualHorizontalBounds)
      .Field("HorizontalMoveSmoothFactor", &PlayerController::HorizontalMoveSmoothFactor)
      .Field("HorizontalMovementTargetX", &PlayerController::HorizontalMovementTargetX);
}

bool PlayerController::Running() {
  return GameManager::GameHasStarted && !GameManager::GameHasFailed &&
         !GameManager::GameHasFinished;
}

// The range is centred on x 0: a strip 4 wide allows -2 to 2. Until OnFirstFrame has measured a
// strip the width is 0, and every x becomes 0.
float PlayerController::Clamp(float x) const {
  return std::clamp(x, -0.5f * HorizontalBoundsMagnitude, 0.5f * HorizontalBoundsMagnitude);
}

// Gives null for a stage without an entry or with an empty one, so callers must test the result.
PlayerCharacter* PlayerController::CurrentCharacter() const {
  const auto stage = static_cast<size_t>(_currentCharacterTypeCode);
  return stage < PlayerCharacters.size() ? PlayerCharacters[stage].Get() : nullptr;
}

void PlayerController::OnCreate() {
  KeepFirstInstance(_instance, *this);
}

void PlayerController::SubscribeEvents() {
  // Both OnEnable and OnFirstFrame lead here; the flag keeps each handler from being subscribed
  // twice.
  if (subscribed_) return;
  subscribed_ = true;
  auto& touch = world().Service<engine::Touch>();
  touch.OnFingerUpdate.Subscribe<&PlayerController::OnFingerUpdate>(this);
  touch.OnFingerDown.Subscribe<&PlayerController::OnFingerDown>(this);
  touch.OnFingerUp.Subscribe<&PlayerController::OnFingerUp>(this);
  M_Observer::OnGameStart.Subscribe<&PlayerController::OnGameStart>(this);
  M_Observer::OnGameFail.Subscribe<&PlayerController::OnGameFailed>(this);
  M_Observer::OnGameComplete.Subscribe<&PlayerController::OnGameCompleted>(this);
}

// Switched off and on again after its first frame, it takes its events back.
void PlayerController::OnEnable() {
  // The first enable comes before the first frame and does nothing, leaving the subscription to
  // OnFirstFrame.
  if (hadFirstFrame_) SubscribeEvents();
}

void PlayerController::OnFirstFrame() {
  hadFirstFrame_ = true;
  SubscribeEvents();

  _playerLastPosition = transform().Position();
  // Starting the chased point at the body keeps the runner from being pulled towards the origin on
  // its first running frame.
  if (PlayerRigidbody) MovementTargetVectorToFollow = PlayerRigidbody->Position();
  if (engine::MeshRenderer* strip = VisualHorizontalBounds.Get()) {
    // Measured before the Clamp call below, which depends on it. The strip is then centred on x 0
    // to match the range that Clamp allows.
    HorizontalBoundsMagnitude = strip->WorldBounds().size.x;
    engine::Transform& t = strip->transform();
    t.Position({0.0f, t.Position().y, t.Position().z});
  }
  if (PlayerRigidbody) CurrentHorizontalPosition = Clamp(PlayerRigidbody->Position().x);
  ChangeBarState(true);
  PrepareFeedback();
}

void PlayerController::PrepareFeedback() {
  engine::Text* caption = StateText.Get();
  if (!caption || !StateTextFeedbackPrefab) return;
  // At least one spare is made even when the character list is empty. They are created under the
  // caption because TakeFeedback accepts only spares that still have that parent.
  for (size_t i = 0; i < std::max<size_t>(PlayerCharacters.size(), 1); ++i) {
    engine::Object& spare = world().Instantiate(*StateTextFeedbackPrefab, &caption->transform());
    spare.SetActive(false);
    spareFeedback_.emplace_back(&spare);
  }
}

// Takes spares from the back and drops any that has been destroyed or moved to another parent. A
// spare handed out never returns to the list, so once it is empty each call instantiates a new
// object. The caller must make sure that the prefab is set.
engine::Object& PlayerController::TakeFeedback(engine::Transform& parent) {
  while (!spareFeedback_.empty()) {
    engine::Object* spare = spareFeedback_.back().Get();
    spareFeedback_.pop_back();
    if (spare && spare->transform().Parent() == &parent) {
      spare->SetActive(true);
      return *spare;
    }
  }
  return world().Instantiate(*StateTextFeedbackPrefab, &parent);
}

void PlayerController::OnDisable() {
  if (!subscribed_) return;
  subscribed_ = false;
  // Its lift would go unheard.
  steeringFinger_ = -1;
  // The touch service may already be gone when the runner is switched off, so it is looked up
  // without being required.
  if (auto* touch = world().FindService<engine::Touch>()) {
    touch->OnFingerUpdate.Unsubscribe<&PlayerController::OnFingerUpdate>(this);
    touch->OnFingerDown.Unsubscribe<&PlayerController::OnFingerDown>(this);
    touch->OnFingerUp.Unsubscribe<&PlayerController::OnFingerUp>(this);
  }
  M_Observer::OnGameStart.Unsubscribe<&PlayerController::OnGameStart>(this);
  M_Observer::OnGameFail.Unsubscribe<&PlayerController::OnGameFailed>(this);
  M_Observer::OnGameComplete.Unsubscribe<&PlayerController::OnGameCompleted>(this);
}

// Steering follows the finger that started it; other fingers, pressing buttons meanwhile, are
// left to the UI until it is lifted.
void PlayerController::OnFingerDown(const engine::Finger& finger) {
  // A press is taken even before the run starts, so a finger already down steers as soon as
  // Running() becomes true.
  if (steeringFinger_ >= 0) return;
  steeringFinger_ = finger.index;
  TouchPositionXOnFingerDown = finger.screenPosition.x;
  if (PlayerRigidbody) InitialPlayerPosition = PlayerRigidbody->Position().x;
}

void PlayerController::OnFingerUpdate(const engine::Finger& finger) {
  if (finger.index != steeringFinger_ || !Running()) return;
  // Measured from where the finger went down, not from the last event, so missed updates do no
  // harm: on a screen 1080 wide, a drag of 270 pixels gives a quarter of 10, or 2.5 units from the
  // x the body had at the press.
  DeltaPositionX = finger.screenPosition.x - TouchPositionXOnFingerDown;
  const auto width = static_cast<float>(world().screen().Width());
  // A drag across the whole screen width moves the steering target by 10 units.
  CurrentHorizontalPosition = Clamp(InitialPlayerPosition + (DeltaPositionX / width) * 10.0f);
}

void PlayerController::OnFingerUp(const engine::Finger& finger) {
  if (finger.index != steeringFinger_) return;
  steeringFinger_ = -1;
  // The smoothed x restarts from the point the body is chasing now. The wanted x stays, so the
  // runner still drifts to where the finger last steered it.
  HorizontalMovementTargetX = MovementTargetVectorToFollow.x;
  CurrentHorizontalPosition = Clamp(CurrentHorizontalPosition);
}

void PlayerController::OnGameStart() {
  RunOn();
}

void PlayerController::RunOn() {
  // The state comes first, since ActivateCharacter reads it to decide whether the character walks.
  PlayerAnimatorState = PlayerAnimatorState::Walk;
  if (PlayerCharacter* character = CurrentCharacter()) character->ActivateCharacter();
}

void PlayerController::OnGameFailed() {
  PlayerAnimatorState = PlayerAnimatorState::Lose;
  // Out of Walk first, so that the figure stays down until a continue sets it walking again.
  if (PlayerCharacter* character = CurrentCharacter()) {
    character->ActivateCharacter();
    if (character->PlayerCharacterAnimator) character->PlayerCharacterAnimator->SetTrigger("Lose");
  }
}

void PlayerController::OnGameCompleted() {
  PlayerAnimatorState = PlayerAnimatorState::Win;
  if (PlayerCharacter* character = CurrentCharacter())
    if (character->PlayerCharacterAnimator) character->PlayerCharacterAnimator->SetTrigger("Win");
}

// Movement passes through three smoothing steps: the wanted x into HorizontalMovementTargetX, that
// and a z ahead into MovementTargetVectorToFollow, and that into the body. Each step keeps its own
// velocity between frames in its Ref field, so they must not share one. Outside a run only the
// last position is updated.
void PlayerController::OnUpdate() {
  engine::Rigidbody* body = PlayerRigidbody.Get();
  if (Running() && body) {
    const float dt = world().time().DeltaTime();
    HorizontalMovementTargetX =
        SmoothDamp(HorizontalMovementTargetX, CurrentHorizontalPosition,
                   RefHorizontalMovementTarget, HorizontalMoveSmoothFactor * dt, dt);
    engine::Transform* strip =
        VisualHorizontalBounds ? &VisualHorizontalBounds->transform() : nullptr;
    const engine::Vec3 bodyPosition = body->Position();
    // Read before the strip is moved below, so the goal lies one unit ahead of where the strip was
    // left last frame. A strip left at z 10 gives a goal at z 11; it then moves up to the body,
    // and next frame's goal lies further on. Without a strip the body's own z is used.
    const float stripZ = strip ? strip->Position().z : bodyPosition.z;
    const engine::Vec3 goal(HorizontalMovementTargetX, bodyPosition.y, stripZ + 1.0f);
    MovementTargetVectorToFollow = SmoothDamp(MovementTargetVectorToFollow, goal, RefVelocityUpdate,
                                              PlayerForwardMoveSpeed * dt, dt);
    if (strip) strip->Position({strip->Position().x, bodyPosition.y, bodyPosition.z});
    body->MovePosition(SmoothDamp(bodyPosition, MovementTargetVectorToFollow,
                                  RefVelocityFixedUpdate,
                                  PlayerForwardMoveSpeed * world().time().FixedDeltaTime(), dt));
    // Facing: turn the character towards where the runner went since the last frame.
    const engine::Vec3 p = transform().Position();
    const engine::Vec3 way(p.x - _playerLastPosition.x, 0.0f, p.z - _playerLastPosition.z);
    // A runner that has hardly moved has no direction to look in, so the character keeps its
    // facing. The turn covers 5 times the frame time of the remaining angle, about a twelfth at 60
    // frames per second, and at most all of it.
    if (PlayerCharacter* character = CurrentCharacter(); character && glm::length(way) > 1e-6f) {
      engine::Transform& t = character->transform();
      t.Rotation(engine::Slerp(t.Rotation(), engine::LookRotation(way), std::min(5.0f * dt, 1.0f)));
    }
  }
  // Updated even when not running, so the first frame of a run, or one after a continue, does not
  // turn the character by a move made in between.
  _playerLastPosition = transform().Position();
}

void PlayerController::OnCollisionBegin(const engine::Collision& collision) {
  engine::Object* hit = collision.gameObject;
  if (!hit || !hit->CompareTag("CollectibleCharacter")) return;
  CollectibleCharacter* character = nullptr;
  // The collider hit may sit on a limb deep in the ragdoll, so the search climbs the parents until
  // it finds the component. The tag, however, is tested on the hit object itself.
  for (engine::Transform* t = collision.transform; t && !character; t = t->Parent())
    character = t->object().GetComponent<CollectibleCharacter>();
  if (!character) return;
  if (character->CharacterTypeCode != _currentCharacterTypeCode) {
    // Without its tag, this object is ignored by the check above on later contacts, so touching it
    // again does not repeat the knock.
    hit->Tag("Untagged");
    // Points from the runner to the part that was hit, so the character is thrown away from the
    // runner.
    character->FallDownWithForce(collision.transform->Position() - transform().Position());
    return;
  }
  // A collected character is only switched off; the routine that destroys knocked ones is not
  // started for it.
  character->object().SetActive(false);
  Evolve();
}

void PlayerController::Evolve() {
  const int last = static_cast<int>(PlayerCharacters.size()) - 1;
  // Stops at the last stage: with 4 characters, stage 2 becomes 3 and 3 stays 3, though the
  // scaling, caption and haptic still play. With an empty list the stage stays 0.
  _currentCharacterTypeCode = std::min(_currentCharacterTypeCode + 1, std::max(last, 0));
  for (size_t i = 0; i < PlayerCharacters.size(); ++i)
    if (PlayerCharacters[i])
      PlayerCharacters[i]->object().SetActive(static_cast<int>(i) == _currentCharacterTypeCode);
  // Each character has its own animator, so the one just shown must be told to walk.
  if (PlayerCharacter* character = CurrentCharacter()) character->ActivateCharacter();
  engine::Tweens::Scale(transform(), engine::Vec3(ToScale), ScaleUpTime)
      .SetEase(ScaleUpEase)
      .OnComplete([this] {
        // Chained on completion so that the two scalings do not fight over the same transform. The
        // runner ends at scale 1, whatever scale it began with.
        engine::Tweens::Scale(transform(), engine::Vec3(1.0f), ScaleDownTime)
            .SetEase(ScaleDownEase);
      });
  ChangeBarState(false);
  if (M_Haptic* haptic = M_Haptic::I()) haptic->Evolution();
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Finish")) return;
  if (PlayerCharacter* character = CurrentCharacter()) {
    engine::Transform& t = character->transform();
    const engine::Quat parent = t.Parent() ? t.Parent()->Rotation() : engine::kIdentityQuat;
    // The wanted facing is a yaw of 180 in the world, but the tween is given a local rotation, so
    // the parent's is taken out first: under a parent turned by 90, the local yaw is 90.
    const engine::Quat local = glm::inverse(parent) * engine::QuatFromEuler({0, 180, 0});
    engine::Tweens::Rotate(t, engine::EulerFromQuat(local), 0.3f, engine::RotateMode::Shortest);
  }
  // Raising the event also reaches this runner's own OnGameCompleted, which sets the Win state and
  // plays its animation.
  M_Observer::OnGameComplete.Raise();
}

// Brings the bar, caption and name bar into line with the current stage. The fill is the stage
// plus one over the number of characters: stage 1 of 4 fills half, and the last stage fills it
// all. Counting at least one character avoids a division by zero. Each list is checked on its own,
// so one that is too short leaves its part as it was.
void PlayerController::ChangeBarState(bool onStart) {
  const auto s = static_cast<size_t>(_currentCharacterTypeCode);
  const auto n = static_cast<float>(std::max<size_t>(PlayerCharacters.size(), 1));
  engine::Image* bar = Barfill.Get();
  engine::Text* caption = StateText.Get();
  if (bar)
    engine::Tweens::Float(
        *bar, [bar] { return bar->fillAmount; }, [bar](float v) { bar->fillAmount = v; },
        static_cast<float>(s + 1) / n, 0.4f);
  if (caption && s < StateTexts.size()) caption->text = StateTexts[s];
  if (caption && s < StateTextColors.size())
    engine::Tweens::Color(
        *caption, [caption] { return caption->color; },
        [caption](engine::Color c) { caption->color = c; }, StateTextColors[s], 0.4f);
  if (bar && s < StateBarFillColors.size())
    engine::Tweens::Color(
        *bar, [bar] { return bar->color; }, [bar](engine::Color c) { bar->color = c; },
        StateBarFillColors[s], 0.4f);
  // The call from OnFirstFrame passes true: nothing has evolved yet, and the spares are made only
  // after it.
  if (!onStart && caption && StateTextFeedbackPrefab) {
    engine::Object& made = TakeFeedback(caption->transform());
    // A spare was placed when the level began, so it is moved to where the caption is now before
    // it shows its text.
    made.transform().Position(caption->transform().Position());
    if (auto* feedback = made.GetComponent<StateTextFeedback>())
      feedback->ShowFeedback(s < StateTexts.size() ? StateTexts[s] : std::string(),
                             s < StateTextColors.size() ? StateTextColors[s] : engine::Color());
  }
  if (NameBar && s < NameBarPosition.size())
    NameBar->anchoredPosition = {NameBarPosition[s].x, NameBarPosition[s].y};
}

}  // namespace game
