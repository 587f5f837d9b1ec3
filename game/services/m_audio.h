// Plays the game's short sound effects on one audio source, and owns the two persisted sound
// switches that the settings toggles show. The add-part sound climbs in pitch while requests
// follow each other quickly; the confetti sound is two clips 0.4 s apart, each with a tap of
// haptic feedback. Added to play: a knock for each character sent flying (KnockAC, empty: none),
// and a music loop (MusicAC, empty: none) that plays while the music switch is on.
#pragma once

#include <vector>

#include "game/flow/manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/content/registry.h"

namespace game {

class M_Audio : public Manager<M_Audio> {
 public:
  static constexpr std::string_view kObjectName = "M_Audio";

  engine::Ref<engine::AudioSource> AudioSource;
  std::vector<const engine::AudioClip*> AddPartPancakeAC;
  float AddPartPancakeVolume = 0.5f;
  std::vector<const engine::AudioClip*> AddPartFruitAC;
  float AddPartFruitVolume = 0.5f;
  std::vector<const engine::AudioClip*> ConfettiAC;
  float ConfettiVolume = 0.5f;
  float ConfettiPitch = 1.0f;
  std::vector<const engine::AudioClip*> KnockAC;
  float KnockVolume = 0.6f;
  const engine::AudioClip* MusicAC = nullptr;
  float MusicVolume = 0.35f;

  static void Describe(engine::TypeDescriptor<M_Audio>& d);

  // The stored switches: on only when the key holds exactly 1. Never cached.
  static bool IsSoundFxActive();
  static void IsSoundFxActive(bool on);
  static bool IsMusicActive();
  static void IsMusicActive(bool on);

  void AddPartPlay(bool isFruit);
  // The two kinds as operations content can bind without an argument.
  void AddPartPlayPancake() { AddPartPlay(false); }
  void AddPartPlayFruit() { AddPartPlay(true); }
  void ConfettiPlay();
  engine::Routine ConfettiPlayIE();
  // The clips in turn, at pitch 1 whatever the add-part climb left on the source.
  void KnockPlay();

 protected:
  void OnCreate() override;
  // The loop follows the switch within a frame of its change, whoever stored it.
  void OnUpdate() override;
  void OnDisable() override;

 private:
  float addPartPitchResetTime = 1.0f;
  double timeCountAddPart = 0;
  int indexAddPart = 0;
  size_t indexKnock = 0;
};

}  // namespace game
