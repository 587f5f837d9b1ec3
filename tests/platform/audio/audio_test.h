// A world with its log recorded, in an environment where OpenAL Soft opens its "No Output"
// device: playback works there without a sound card, so the OpenAL path runs in CI too.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/audio/audio_clips.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace audio_test {

struct AudioWorld {
  AudioWorld() {
    // OpenAL Soft reads its drivers once, at its first use in the process.
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("RUNNER_AUDIO");
  }
  ~AudioWorld() { unsetenv("RUNNER_AUDIO"); }

  engine::AudioSource& MakeSource(float volume = 1.0f) {
    auto& source = world.CreateObject("Source").AddComponent<engine::AudioSource>();
    source.volume = volume;
    return source;
  }
  const engine::AudioClip& Clip(const std::string& name) {
    const engine::AudioClip* clip = engine::AudioClips::Game().Find(name);
    if (!clip) throw std::runtime_error("no clip named " + name);
    return *clip;
  }
  engine::AudioDevice& device() { return world.Service<engine::AudioDevice>(); }

  engine::LogRecorder log;
  engine::World world;
};

class AudioTest : public ::testing::Test, public AudioWorld {};

}  // namespace audio_test
