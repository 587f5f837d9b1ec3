// An animation controller: named booleans, triggers and a playback speed, driving simple
// procedural clips that move a character's parts. The parts are children found by name: "Body",
// "Head", "ArmL", "ArmR", "LegL", "LegR" (any may be missing). Their poses at first use are the
// rest pose.
//
// States: Idle, Walk (while the boolean "Walk" is set), Win (after the trigger "Win"; it stays),
// Lose (after the trigger "Lose"; it stays until "Walk" is set again, as a continued run does).
// Idle holds the rest pose, so a standing character costs nothing per frame: only animators in
// a moving state are advanced, by the Animation service in the world's tween phase.
//
// The SwingX clip instead swings the object's UI rect sideways: anchoredPosition.x =
// swingAmplitude * sin(2 pi t / swingPeriod), for as long as the animator is enabled (speed 0
// freezes it where it is).
//
// With `clips` naming a model file, each state plays the file's clip of the state's name
// ("Idle", "Walk", "Win", "Lose") in a loop instead, on the objects below the animator named like
// the clip's nodes, and one state's pose blends into the next over `crossFade` seconds. Idle then
// moves too (when the file has an Idle clip): only figures that have one pay for it.
//
//   {"type": "Animator", "clips": "models/stage_0.glb", "crossFade": 0.2}
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/assets/model.h"
#include "platform/core/ref.h"
#include "platform/core/world.h"

namespace engine {

class Animator : public Component {
 public:
  enum class State { Idle, Walk, Win, Lose };
  enum class Clip { Character, SwingX };

  // Playback speed multiplier.
  float speed = 1.0f;
  Clip clip = Clip::Character;
  float swingAmplitude = 360.0f;
  float swingPeriod = 2.0f;
  // A model whose clips the states play; nullptr: the built-in clips.
  const Model* clips = nullptr;
  float crossFade = 0.15f;

  Animator();

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // A trigger is consumed by the transition it causes.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool TriggerSet(const std::string& name) const;

  State CurrentState() const { return state_; }
  static const char* StateName(State state);
  // Seconds spent in the current state, at playback speed.
  float StateTime() const { return time_; }

  // Advances the clip; called by the Animation service.
  void Step(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Part {
    Ref<Object> object;
    Vec3 restPosition{0.0f};
    Quat restRotation = kIdentityQuat;
  };
  // An object moved by the file's clips: the node it follows, its rest pose and the pose the
  // last state left it in, which the next state's clip blends from.
  struct ClipPart {
    Ref<Object> object;
    int node = -1;
    Vec3 restPosition{0.0f}, fromPosition{0.0f};
    Quat restRotation = kIdentityQuat, fromRotation = kIdentityQuat;
  };
  static constexpr size_t kClipParts = 16;

  void Evaluate();
  void FindParts();
  void Pose(size_t part, const Vec3& offset, const Vec3& eulerDegrees);
  bool PlaysIdle() const;
  void BindClipParts();
  void StepClip();

  State state_ = State::Idle;
  float time_ = 0;
  bool partsFound_ = false;
  std::array<Part, 6> parts_;
  // Fixed room, so binding a figure that starts moving mid-level allocates nothing.
  std::array<ClipPart, kClipParts> clipParts_;
  size_t clipPartCount_ = 0;
  const Model* boundClips_ = nullptr;
  // Seconds since the state changed, real playback time, for the cross-fade.
  float fadeTime_ = 0.0f;
  // Named values, few enough to look up in order.
  using Parameters = std::vector<std::pair<std::string, bool>>;
  static constexpr size_t kParameters = 4;
  static bool& Slot(Parameters& list, std::string_view name);
  static bool Read(const Parameters& list, std::string_view name);
  Parameters bools_;
  Parameters triggers_;
};

// Advances every animator in a moving state once a frame, in game time.
class Animation : public WorldService {
 public:
  explicit Animation(World& world);
  ~Animation() override;
  void Play(Animator& animator);
  void Stop(Animator& animator);
  size_t PlayingCount() const { return playing_.size(); }

 private:
  World& world_;
  int systemId_;
  std::vector<Ref<Animator>> playing_;
};

}  // namespace engine
