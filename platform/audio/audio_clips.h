// Clips by name, as content files name them ("pop1"). The game's library, Game(), is made once
// per process with the game's own synthesized sounds (see synth.h), each synthesized when it is
// first played:
//   pop1..pop4         bright plucks on rising notes (C5 E5 G5 C6), the pancake add-part sound
//   fruit1, fruit2     woody mallet notes (A5, D6), the fruit add-part sound
//   confetti1, confetti2  sparkling noise whooshes, rising and falling
//
//   const AudioClip* pop = AudioClips::Game().Find("pop1");
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace engine {

class AudioClips {
 public:
  // An empty library.
  AudioClips() = default;
  // The game's clips, made on first use and kept for the whole run.
  static const AudioClips& Game();
  AudioClips(const AudioClips&) = delete;
  AudioClips& operator=(const AudioClips&) = delete;

  // Adds a clip under its name; throws std::invalid_argument when the name is taken.
  const AudioClip& Add(std::string name, std::vector<int16_t> samples, int sampleRate);
  // The same, with the samples made when first wanted.
  const AudioClip& Add(std::string name, AudioClip::Maker make, int sampleRate);
  // The clip of that name, or nullptr.
  const AudioClip* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<AudioClip>>& All() const { return clips_; }

 private:
  void AddGameClips();
  const AudioClip& Add(std::unique_ptr<AudioClip> clip);
  // Owned one by one, so a clip keeps its address as more are added.
  std::vector<std::unique_ptr<AudioClip>> clips_;
};

}  // namespace engine
