#include "platform/audio/audio_source.h"

namespace engine {

AudioSource::~AudioSource() {
  AudioDevice::Release(voices_);
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  world().Service<AudioDevice>().PlayOneShot(voices_, clip, volume * volumeScale, pitch_);
}

void AudioSource::Pitch(float pitch) {
  pitch_ = pitch;
  world().Service<AudioDevice>().RecordPitch(pitch);
}

}  // namespace engine
