// The world's audio output. One-shots and loops play through OpenAL Soft when a device opens; where
// none can (no sound card: CI, headless runs) a null device takes its place. Either way every
// request is recorded in order, which is what tests and the state dump read.
//
//   world.Service<AudioDevice>().Open(AudioOutput::Null);  // optional, before the first sound
//   source.PlayOneShot(*AudioClips::Game().Find("pop1"), 0.5f);
//   world.Service<AudioDevice>().Requests();                // {Play, "pop1", 0.5, 1}
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/world.h"

namespace engine {

enum class AudioOutput {
  // The environment variable RUNNER_AUDIO decides: "null" for the null device, another value
  // names the OpenAL device to open; unset, OpenAL's default device. When it cannot be opened,
  // the null device.
  Default,
  // The null device whatever the environment says: requests are recorded only.
  Null,
};

struct AudioRequest {
  // Loop: a clip started over and over until its Stop.
  enum class Kind { Play, Pitch, Loop, Stop };
  Kind kind;
  std::string clip;     // Play, Loop: the clip's name
  float volume = 0.0f;  // Play, Loop: the gain, the source's volume times the request's scale
  float value = 0.0f;   // Pitch: the new pitch; Play: the pitch the one-shot plays at; Loop: 1
};

// The OpenAL sources behind one AudioSource. There are several so that one-shots overlap
// instead of cutting each other off; a finished one is used again, and when all are busy the
// one started longest ago gives way.
struct AudioVoices {
  static constexpr int kCount = 6;
  // OpenAL source names; 0 until the source's first one-shot on a device.
  std::array<unsigned, kCount> sources{};
  // The one-shot count at which each voice last started.
  std::array<uint64_t, kCount> started{};
  uint64_t plays = 0;
  // The last one-shot: the frame it started in, its voice (-1: none) and its recorded request.
  long lastFrame = -1;
  int lastVoice = -1;
  size_t lastRequest = 0;
  // The OpenAL source of the loop, apart from the one-shots' so none of them cuts it; 0 until
  // the first loop on a device.
  unsigned loop = 0;
};

class AudioDevice : public WorldService {
 public:
  explicit AudioDevice(World& world);
  ~AudioDevice() override;

  // Opens the output and logs once which it is. Without a call the first request opens
  // AudioOutput::Default; throws std::logic_error once the output is open.
  void Open(AudioOutput output = AudioOutput::Default);
  // True when sounds are heard through an OpenAL device, false when they are only recorded.
  bool HasOutput() const { return openal_ != nullptr; }
  // The OpenAL device's name, empty for the null device.
  const std::string& DeviceName() const { return deviceName_; }

  // Every request since the world began, in order.
  const std::vector<AudioRequest>& Requests() const { return requests_; }
  // One request as the state dump writes it.
  static nlohmann::ordered_json ToJson(const AudioRequest& request);

 private:
  friend class AudioSource;
  class OpenAL;

  void OpenIfNeeded();
  void PlayOneShot(AudioVoices& voices, const AudioClip& clip, float volume, float pitch);
  void RecordPitch(float pitch);
  void PlayLoop(AudioVoices& voices, const AudioClip& clip, float volume);
  void StopLoop(AudioVoices& voices);
  // Gives the last one-shot of these voices this pitch, as it plays and as recorded.
  void Repitch(AudioVoices& voices, float pitch);
  // Stops the voices and gives their OpenAL sources back. Static, as a source's destructor has
  // no world to ask; the world destroys its objects before its services, so the device that
  // made the voices is still open.
  static void Release(AudioVoices& voices);

  bool opened_ = false;
  std::unique_ptr<OpenAL> openal_;
  std::string deviceName_;
  std::vector<AudioRequest> requests_;
};

}  // namespace engine
