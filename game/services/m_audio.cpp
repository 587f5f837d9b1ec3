/*
 * Plays the sound effects and the music loop on one shared audio source. The switches are read
 * from the store at each use, so a change needs no notification: effects check theirs when
 * requested, and OnUpdate polls the music switch. Because the source is shared, a pitch set by one
 * effect remains until another sets it, which is why the effects set their own.
 */
#include "game/services/m_audio.h"

#include "game/flow/store.h"
#include "game/services/m_haptic.h"

namespace game {

void M_Audio::Describe(engine::TypeDescriptor<M_Audio>& d) {
  d.Field("AudioSource", &M_Audio::AudioSource)
      .Field("AddPartPancakeAC", &M_Audio::AddPartPancakeAC)
      .Field("AddPartPancakeVolume", &M_Audio::AddPartPancakeVolume)
      .Field("AddPartFruitAC", &M_Audio::AddPartFruitAC)
      .Field("AddPartFruitVolume", &M_Audio::AddPartFruitVolume)
      .Field("ConfettiAC", &M_Audio::ConfettiAC)
      .Field("ConfettiVolume", &M_Audio::ConfettiVolume)
      .Field("ConfettiPitch", &M_Audio::ConfettiPitch)
      .Field("KnockAC", &M_Audio::KnockAC)
      .Field("KnockVolume", &M_Audio::KnockVolume)
      .Field("MusicAC", &M_Audio::MusicAC)
      .Field("MusicVolume", &M_Audio::MusicVolume)
      .Method("AddPartPlayPancake", &M_Audio::AddPartPlayPancake)
      .Method("AddPartPlayFruit", &M_Audio::AddPartPlayFruit)
      .Method("ConfettiPlay", &M_Audio::ConfettiPlay);
}

bool M_Audio::IsSoundFxActive() {
  return StoredSwitchOn("IsSoundFxActive");
}
void M_Audio::IsSoundFxActive(bool on) {
  Store().SetInt("IsSoundFxActive", on ? 1 : 0);
}
bool M_Audio::IsMusicActive() {
  return StoredSwitchOn("IsMusicActive");
}
void M_Audio::IsMusicActive(bool on) {
  Store().SetInt("IsMusicActive", on ? 1 : 0);
}

void M_Audio::OnCreate() {
  StoreInstance();
  // Both keys exist from the first run on, and anything but 1 is stored as 0.
  IsSoundFxActive(IsSoundFxActive());
  // Reading and writing back normalises the stored value.
  IsMusicActive(IsMusicActive());
}

void M_Audio::OnUpdate() {
  engine::AudioSource* source = AudioSource.Get();
  if (!source || !MusicAC) return;
  const bool on = IsMusicActive();
  // The Looping check keeps a loop that is already playing from being started over on every frame.
  if (on && !source->Looping()) source->PlayLoop(*MusicAC, MusicVolume);
  if (!on) source->StopLoop();
}

void M_Audio::OnDisable() {
  // OnUpdate no longer runs once this is disabled, so the loop has to be stopped here.
  if (engine::AudioSource* source = AudioSource.Get()) source->StopLoop();
}

void M_Audio::AddPartPlay(bool isFruit) {
  if (!IsSoundFxActive()) return;
  const double now = world().time().GameTime();
  // timeCountAddPart already lies 0.025 s after the last accepted request, so the climb starts
  // over after more than 1.025 s of quiet. A sound accepted at 10.0 stores 10.025, and the reset
  // comes after 11.025.
  if (now > timeCountAddPart + addPartPitchResetTime) indexAddPart = 0;
  // A request within 0.025 s of the last accepted one is dropped, not queued.
  if (!(timeCountAddPart < now)) return;
  timeCountAddPart = now + 0.025;
  const auto& clips = isFruit ? AddPartFruitAC : AddPartPancakeAC;
  const float volume = isFruit ? AddPartFruitVolume : AddPartPancakeVolume;
  // The pancake list sets the number of pitch steps for both kinds, so pancake and fruit sounds
  // share one climb.
  const auto steps = static_cast<int>(AddPartPancakeAC.size());
  const int pick = world().random().Range(0, static_cast<int>(clips.size()));
  engine::AudioSource* source = AudioSource.Get();
  // With an empty list the bound check fails, so nothing is indexed or played, though the climb
  // below still moves on.
  if (source && pick < static_cast<int>(clips.size()) && clips[static_cast<size_t>(pick)])
    source->PlayOneShot(*clips[static_cast<size_t>(pick)], volume);
  // With 4 steps the pitch goes 1.0, 1.25, 1.5, 1.75 and then stays at 1.75 until the reset, since
  // the index stops at steps - 1.
  if (source && steps > 0) source->Pitch(1.0f + static_cast<float>(indexAddPart) / steps);
  if (indexAddPart < steps - 1) ++indexAddPart;
}

void M_Audio::KnockPlay() {
  engine::AudioSource* source = AudioSource.Get();
  if (!IsSoundFxActive() || !source || KnockAC.empty()) return;
  // The index wraps by the remainder: three clips play as 0, 1, 2, 0. It advances before the null
  // check, so an empty entry costs one silent turn instead of blocking the ones after it.
  const engine::AudioClip* clip = KnockAC[indexKnock++ % KnockAC.size()];
  if (!clip) return;
  source->PlayOneShot(*clip, KnockVolume);
  source->Pitch(1.0f);
}

void M_Audio::ConfettiPlay() {
  // The switch is checked once, here; turning it off between the two bursts does not stop the
  // second.
  if (IsSoundFxActive()) StartRoutine(ConfettiPlayIE());
}

engine::Routine M_Audio::ConfettiPlayIE() {
  for (int count = 0; count < 2; ++count) {
    const int pick = world().random().Range(0, static_cast<int>(ConfettiAC.size()));
    engine::AudioSource* source = AudioSource.Get();
    if (source && pick < static_cast<int>(ConfettiAC.size()) &&
        ConfettiAC[static_cast<size_t>(pick)])
      source->PlayOneShot(*ConfettiAC[static_cast<size_t>(pick)], ConfettiVolume);
    if (source) source->Pitch(ConfettiPitch);
    // The tap comes even when no clip could be played, and obeys the haptics switch, not the sound
    // one.
    if (M_Haptic* haptic = M_Haptic::I()) haptic->ButtonClick();
    co_await engine::WaitSeconds(0.4f);
  }
}

}  // namespace game
