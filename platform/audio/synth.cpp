#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::synth {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kAttackSeconds = 0.005f;
constexpr float kFadeSeconds = 0.010f;

std::vector<float> Silence(float seconds) {
  return std::vector<float>(static_cast<size_t>(seconds * kSampleRate), 0.0f);
}

float TimeOf(size_t i) {
  return static_cast<float>(i) / kSampleRate;
}

// Rises from 0 at x = 0 to 1 at x = 1 with zero slope at both ends.
float RaisedCosine(float x) {
  return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * std::clamp(x, 0.0f, 1.0f));
}

// Attack and end fade, then scaling to the peak; the first and last samples come out 0.
std::vector<int16_t> Finish(std::vector<float>& wave, float attackSeconds, float peak) {
  const size_t attack = std::min(wave.size(), static_cast<size_t>(attackSeconds * kSampleRate));
  const size_t fade = std::min(wave.size(), static_cast<size_t>(kFadeSeconds * kSampleRate));
  for (size_t i = 0; i < attack; ++i) wave[i] *= RaisedCosine(static_cast<float>(i) / attack);
  for (size_t i = 0; i < fade; ++i)
    wave[wave.size() - 1 - i] *= RaisedCosine(static_cast<float>(i) / fade);
  float loudest = 0.0f;
  for (const float x : wave) loudest = std::max(loudest, std::abs(x));
  const float scale = loudest > 0.0f ? peak * 32767.0f / loudest : 0.0f;
  std::vector<int16_t> samples(wave.size());
  for (size_t i = 0; i < wave.size(); ++i)
    samples[i] = static_cast<int16_t>(std::lround(wave[i] * scale));
  return samples;
}

// A repeatable white-noise source (xorshift32), uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }
  float Between(float low, float high) { return low + (Next() + 1.0f) * 0.5f * (high - low); }

 private:
  uint32_t state_;
};

// e^(-t / seconds), sample by sample, one multiplication each.
class Decay {
 public:
  explicit Decay(float seconds) : step_(std::exp(-1.0f / (seconds * kSampleRate))) {}
  float Step() const { return step_; }
  float Next() {
    const float v = value_;
    value_ *= step_;
    return v;
  }

 private:
  float value_ = 1.0f;
  float step_;
};

// sin(2 pi hz t), sample by sample, by the two-term recurrence of a sine (double, so it
// does not drift over a clip).
class Sine {
 public:
  explicit Sine(float hz)
      : twiceCos_(2.0 * std::cos(2.0 * std::numbers::pi * hz / kSampleRate)),
        previous_(-std::sin(2.0 * std::numbers::pi * hz / kSampleRate)) {}
  float Next() {
    const double v = current_;
    current_ = twiceCos_ * current_ - previous_;
    previous_ = v;
    return static_cast<float>(v);
  }

 private:
  double twiceCos_;
  double previous_;
  double current_ = 0.0;
};

// A state-variable band-pass filter; f = 2 sin(pi centre / rate) sets its centre.
class BandPass {
 public:
  float Next(float in, float f) {
    low_ += f * band_;
    band_ += f * (in - low_ - kDamping * band_);
    return band_;
  }

 private:
  // Lower is narrower.
  static constexpr float kDamping = 0.5f;
  float low_ = 0.0f, band_ = 0.0f;
};

}  // namespace

std::vector<int16_t> Pluck(float hz, float seconds, float decaySeconds) {
  constexpr int kHarmonics = 5;
  std::array<float, kHarmonics> level, fall;
  for (int k = 0; k < kHarmonics; ++k) {
    level[k] = 1.0f / std::pow(static_cast<float>(k + 1), 1.2f);
    fall[k] = Decay(decaySeconds / (1.0f + 0.8f * static_cast<float>(k))).Step();
  }
  Decay glide(0.012f);
  std::vector<float> wave = Silence(seconds);
  float phase = 0.0f;
  for (float& x : wave) {
    // sin(k * phase) for each harmonic k by the Chebyshev recurrence, from one sin and cos.
    const float twiceCos = 2.0f * std::cos(phase);
    float previous = 0.0f, current = std::sin(phase);
    for (int k = 0; k < kHarmonics; ++k) {
      x += level[k] * current;
      level[k] *= fall[k];
      const float next = twiceCos * current - previous;
      previous = current;
      current = next;
    }
    phase += kTwoPi * hz * (1.0f + 0.08f * glide.Next()) / kSampleRate;
    if (phase > kTwoPi) phase -= kTwoPi;
  }
  return Finish(wave, kAttackSeconds, kTonePeak);
}

std::vector<int16_t> Mallet(float hz, float seconds, float decaySeconds) {
  struct Partial {
    float ratio, amplitude, decayShare;
  };
  constexpr Partial kPartials[] = {{1.0f, 1.0f, 1.0f}, {3.9f, 0.35f, 0.25f}, {9.2f, 0.1f, 0.1f}};
  std::vector<float> wave = Silence(seconds);
  for (const Partial& p : kPartials) {
    Decay decay(decaySeconds * p.decayShare);
    Sine sine(hz * p.ratio);
    for (float& x : wave) x += p.amplitude * decay.Next() * sine.Next();
  }
  return Finish(wave, kAttackSeconds, kTonePeak);
}

std::vector<int16_t> Sparkle(uint32_t seed, float fromHz, float toHz, float seconds) {
  constexpr int kGrains = 9;
  constexpr float kGrainSeconds = 0.06f;
  std::vector<float> wave = Silence(seconds);
  Noise noise(seed);
  // Two band-pass filters in a row, for a band narrow enough to hear it glide.
  BandPass filters[2];
  float loudest = 0.0f;
  float centre = fromHz;
  const float glide = std::pow(toHz / fromHz, 1.0f / (seconds * kSampleRate));
  const float swell = seconds / 4.0f;
  const auto swellSamples = static_cast<size_t>(swell * kSampleRate);
  Decay fade(swell);
  for (size_t i = 0; i < wave.size(); ++i) {
    const float f = 2.0f * std::sin(std::numbers::pi_v<float> * centre / kSampleRate);
    centre *= glide;
    const float band = filters[1].Next(filters[0].Next(noise.Next(), f), f);
    // The whoosh swells over its first quarter, then dies away.
    wave[i] = band * fade.Next();
    if (i < swellSamples) wave[i] *= RaisedCosine(static_cast<float>(i) / swellSamples);
    loudest = std::max(loudest, std::abs(wave[i]));
  }
  // The grains' level is set against the whoosh at unit peak.
  if (loudest > 0.0f)
    for (float& x : wave) x /= loudest;
  for (int g = 0; g < kGrains; ++g) {
    const float start = noise.Between(0.0f, 0.6f * seconds);
    const float hz = noise.Between(3000.0f, 7000.0f);
    const auto first = static_cast<size_t>(start * kSampleRate);
    const auto end =
        std::min(wave.size(), first + static_cast<size_t>(kGrainSeconds * kSampleRate));
    Decay ring(0.015f);
    Sine sine(hz);
    for (size_t i = first; i < end; ++i) {
      // The grains' own 2 ms attack keeps each from clicking in the middle of the noise.
      wave[i] += 0.5f * RaisedCosine(TimeOf(i - first) / 0.002f) * ring.Next() * sine.Next();
    }
  }
  return Finish(wave, kAttackSeconds, kNoisePeak);
}

}  // namespace engine::synth
