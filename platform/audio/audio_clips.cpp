/*
 * Fills a library of named sounds and looks them up by name. The public Add overloads wrap their
 * samples or maker in an AudioClip and pass it to the private Add, which checks the name and takes
 * ownership. Makers only run once a clip's samples or rate are asked for.
 */
#include "platform/audio/audio_clips.h"

#include <stdexcept>

#include "platform/audio/synth.h"

namespace engine {

const AudioClips& AudioClips::Game() {
  // Initializing this static runs the lambda once, even with several threads calling, so callers
  // get the library only after AddGameClips has filled it.
  static const AudioClips& game = *[] {
    static AudioClips clips;
    clips.AddGameClips();
    return &clips;
  }();
  return game;
}

void AudioClips::AddGameClips() {
  const float popNotes[] = {523.25f, 659.26f, 783.99f, 1046.5f};
  // Each maker copies its frequency, since popNotes is gone by the time it runs; i = 0 gives
  // "pop1" at 523.25.
  for (int i = 0; i < 4; ++i)
    Add(
        "pop" + std::to_string(i + 1),
        [hz = popNotes[i]] { return synth::Pluck(hz, 0.25f, 0.08f); }, synth::kSampleRate);
  Add(
      "fruit1", [] { return synth::Mallet(880.0f, 0.32f, 0.12f); }, synth::kSampleRate);
  Add(
      "fruit2", [] { return synth::Mallet(1174.66f, 0.32f, 0.12f); }, synth::kSampleRate);
  Add(
      "confetti1", [] { return synth::Sparkle(1, 1500.0f, 6000.0f, 0.4f); }, synth::kSampleRate);
  Add(
      "confetti2", [] { return synth::Sparkle(2, 5000.0f, 1800.0f, 0.35f); }, synth::kSampleRate);
  // A coin picked up on the track: two bright notes a fourth apart, the second left to ring.
  Add(
      "coin",
      [] {
        std::vector<int16_t> samples = synth::Pluck(987.77f, 0.07f, 0.05f);
        const std::vector<int16_t> ring = synth::Pluck(1318.51f, 0.3f, 0.12f);
        // Appended, not mixed: the second note starts right after the first's last sample.
        samples.insert(samples.end(), ring.begin(), ring.end());
        return samples;
      },
      synth::kSampleRate);
}

const AudioClip& AudioClips::Add(std::string name, std::vector<int16_t> samples, int sampleRate) {
  return Add(std::make_unique<AudioClip>(std::move(name), std::move(samples), sampleRate));
}

const AudioClip& AudioClips::Add(std::string name, AudioClip::Maker make, int sampleRate) {
  return Add(std::make_unique<AudioClip>(std::move(name), std::move(make), sampleRate));
}

const AudioClip& AudioClips::Add(std::unique_ptr<AudioClip> clip) {
  // Checked before the push, so a duplicate name leaves the library unchanged.
  if (Find(clip->Name()))
    throw std::invalid_argument("AudioClips: a clip named '" + clip->Name() +
                                "' exists already; give the new one another name");
  clips_.push_back(std::move(clip));
  return *clips_.back();
}

const AudioClip* AudioClips::Find(std::string_view name) const {
  for (const auto& clip : clips_)
    if (clip->Name() == name) return clip.get();
  return nullptr;
}

}  // namespace engine
