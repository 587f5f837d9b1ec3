// A coin standing on the track, placed by a level's content; levels without coins play as
// before. The runner running through it collects it: its value goes into the wallet through
// AddMoneyCollectedInTheGame, the one way money enters during a level, a coin flies from where
// it stood to the money counter on screen, a chime plays when sound effects are on and a light
// tap is felt when vibration is on.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/content/registry.h"
#include "platform/physics/collider.h"

namespace game {

class TrackCoin : public engine::Component {
 public:
  int Value = 10;
  // The part that turns while the coin waits. Every part of the coin is hidden once it is taken.
  engine::Ref<engine::Object> Spinner;
  float SpinSpeed = 180.0f;  // degrees a second, about the up axis
  const engine::AudioClip* PickupClip = nullptr;
  float PickupVolume = 0.5f;
  // The screen coin that flies to the money counter.
  const engine::Template* FlyingCoin = nullptr;
  float FlyTime = 0.45f;

  static void Describe(engine::TypeDescriptor<TrackCoin>& d);

  bool Collected() const { return collected_; }

 protected:
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void FlyToCounter();
  bool collected_ = false;
};

}  // namespace game
