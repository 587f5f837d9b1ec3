// A sound as mono 16-bit PCM samples at a sample rate, known by its name ("pop1"). Clips are
// plain data; the audio device uploads a clip to OpenAL the first time it plays it. A clip can
// be given as the function that makes its samples, called when they are first wanted: a run
// that never plays a sound (headless) never pays for synthesizing it; or that makes its rate as
// well (a file decoded on its first play).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ref.h"

namespace engine {

// Tracked, so the device can tell a clip from a later one made at the same address.
class AudioClip : public Tracked {
 public:
  using Maker = std::function<std::vector<int16_t>()>;
  struct Sound {
    std::vector<int16_t> samples;
    int sampleRate = 0;  // positive
  };
  using SoundMaker = std::function<Sound()>;

  AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate)
      : AudioClip(
            std::move(name),
            [samples = std::move(samples)]() mutable { return std::move(samples); }, sampleRate) {}
  AudioClip(std::string name, Maker make, int sampleRate)
      : AudioClip(std::move(name), [make = std::move(make), sampleRate] {
          return Sound{make(), sampleRate};
        }) {
    if (sampleRate <= 0)
      throw std::invalid_argument("AudioClip '" + name_ + "': the sample rate must be positive");
  }
  AudioClip(std::string name, SoundMaker make) : name_(std::move(name)), make_(std::move(make)) {}

  const std::string& Name() const { return name_; }
  // Made on the first call (from any thread).
  const std::vector<int16_t>& Samples() const { return Made().samples; }
  int SampleRate() const { return Made().sampleRate; }
  // Duration in seconds at pitch 1.
  float Length() const { return static_cast<float>(Samples().size()) / SampleRate(); }

 private:
  const Sound& Made() const {
    std::call_once(made_, [this] { sound_ = make_(); });
    return sound_;
  }

  std::string name_;
  SoundMaker make_;
  mutable std::once_flag made_;
  mutable Sound sound_;
};

}  // namespace engine
