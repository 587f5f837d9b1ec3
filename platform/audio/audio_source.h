// A component that plays clips once each, on top of what it plays already: several one-shots
// overlap rather than cut each other off (up to AudioVoices::kCount at a time, then the
// oldest gives way).
//
//   source.PlayOneShot(*clips.Find("pop2"), 0.5f);
//   source.Pitch(1.25f);  // the next one-shots play a major third higher
//
// A one-shot keeps the pitch it started with: a pitch change reaches the one-shots that start
// after it, not those already ringing, whose tails would audibly bend otherwise. Beside them a
// source plays at most one loop (music), on a voice of its own, at pitch 1. Destroying the
// source stops what it plays; disabling it does not.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/core/world.h"

namespace engine {

class AudioSource : public Component {
 public:
  // Gain of every one-shot before its own scale (1 = the clip as made).
  float volume = 1.0f;

  ~AudioSource() override;

  // Plays the clip once at volume × volumeScale and the source's pitch.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  // The pitch multiplier of later one-shots (1 = unchanged, 2 = an octave up). Set in the frame
  // of a one-shot, it reaches that one-shot too: a sound is started, then its pitch is set.
  float Pitch() const { return pitch_; }
  void Pitch(float pitch);

  // Plays the clip over and over at volume × volumeScale until StopLoop; a loop already playing
  // gives way to it.
  void PlayLoop(const AudioClip& clip, float volumeScale = 1.0f);
  // Stops the loop, if one plays.
  void StopLoop();
  bool Looping() const { return looping_; }

  // The OpenAL sources behind this one, for tests and diagnostics.
  const AudioVoices& Voices() const { return voices_; }

 private:
  AudioVoices voices_;
  float pitch_ = 1.0f;
  bool looping_ = false;
};

}  // namespace engine
