// A sound as mono 16-bit PCM samples at a sample rate, known by its name ("pop1"). Clips are
// plain data; the audio device uploads a clip to OpenAL the first time it plays it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ref.h"

namespace engine {

// Tracked, so the device can tell a clip from a later one made at the same address.
class AudioClip : public Tracked {
 public:
  AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate)
      : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {
    if (sampleRate_ <= 0)
      throw std::invalid_argument("AudioClip '" + name_ + "': the sample rate must be positive");
  }

  const std::string& Name() const { return name_; }
  const std::vector<int16_t>& Samples() const { return samples_; }
  int SampleRate() const { return sampleRate_; }
  // Duration in seconds at pitch 1.
  float Length() const { return static_cast<float>(samples_.size()) / sampleRate_; }

 private:
  std::string name_;
  std::vector<int16_t> samples_;
  int sampleRate_;
};

}  // namespace engine
