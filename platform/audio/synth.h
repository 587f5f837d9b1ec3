// The sounds the game's clips are made of, synthesized at load so no audio files ship.
//
// Every sound is shaped the same way so none of them clicks or clips: a raised-cosine attack
// (about 5 ms) from silence, the sound's own decay, a raised-cosine fade to silence over the
// last 10 ms, then scaling to a fixed peak well below full scale, so even several one-shots
// playing at once at the game's volume stay clear of clipping.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::synth {

inline constexpr int kSampleRate = 44100;
// Peaks as a fraction of full scale: tones at -6 dB, noise lower as it sounds louder.
inline constexpr float kTonePeak = 0.5f;
inline constexpr float kNoisePeak = 0.35f;

// A bright pluck: five harmonics, each dying away faster than the one below, with a short
// pitch drop at the start (from 8% sharp over about 12 ms) that makes it pop.
std::vector<int16_t> Pluck(float hz, float seconds, float decaySeconds);

// A woody mallet: a fundamental with the inharmonic overtones of a struck bar (3.9 and 9.2
// times the fundamental) that fade much sooner than it does.
std::vector<int16_t> Mallet(float hz, float seconds, float decaySeconds);

// A sparkling whoosh: white noise through a band-pass filter whose centre glides from fromHz
// to toHz, with short high bell grains scattered over its first part. The seed makes the
// noise and the grains repeatable.
std::vector<int16_t> Sparkle(uint32_t seed, float fromHz, float toHz, float seconds);

}  // namespace engine::synth
