/*
 * Forwards playback requests to the world's AudioDevice together with voices_, whose lastFrame
 * mark tells a later Pitch call whether the newest one-shot may still change.
 */
#include "platform/audio/audio_source.h"

namespace engine {

AudioSource::~AudioSource() {
  AudioDevice::Release(voices_);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  world().Service<AudioDevice>().PlayOneShot(voices_, clip, volume * volumeScale, pitch_);
  voices_.lastFrame = world().time().FrameCount();
}

void AudioSource::PlayLoop(const AudioClip& clip, float volumeScale) {
  world().Service<AudioDevice>().PlayLoop(voices_, clip, volume * volumeScale);
  looping_ = true;
}

void AudioSource::StopLoop() {
  if (!looping_) return;
  world().Service<AudioDevice>().StopLoop(voices_);
  looping_ = false;
}

void AudioSource::Pitch(float pitch) {
  pitch_ = pitch;
  AudioDevice& device = world().Service<AudioDevice>();
  device.RecordPitch(pitch);
  // A one-shot started in frame 7 is re-pitched in frame 7 but rings on unchanged in frame 8.
  if (voices_.lastFrame == world().time().FrameCount()) device.Repitch(voices_, pitch);
}

}  // namespace engine
