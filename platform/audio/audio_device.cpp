#include "platform/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/core/log.h"

namespace engine {

static_assert(std::is_same_v<ALuint, unsigned>, "AudioVoices keeps OpenAL names as unsigned");

namespace {

// OpenAL refuses negative gains and pitches; NaN reads as 0 too.
float NonNegative(float v) {
  return v > 0.0f ? v : 0.0f;
}

// The float's shortest decimal, so 1.1f dumps as 1.1 rather than 1.100000023841858.
double Decimal(float v) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, v);
  double d = 0.0;
  std::from_chars(text, written.ptr, d);
  return d;
}

// OpenAL Soft tries ALSA first, and on a machine without a sound card ALSA's own library prints
// a screen of errors. Where the kernel lists no card, that backend is left out, unless the
// player chose the backends (ALSOFT_DRIVERS).
void SkipAlsaWithoutCards() {
#ifdef __linux__
  if (std::getenv("ALSOFT_DRIVERS")) return;
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  if (cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos)
    return;
  setenv("ALSOFT_DRIVERS", "-alsa", 0);
#endif
}

}  // namespace

// The OpenAL side of an open device: its context, the clips' buffers, the voices' sources.
class AudioDevice::OpenAL {
 public:
  // Opens the named device (empty: the default one); nullptr when there is none.
  static std::unique_ptr<OpenAL> Open(const std::string& name) {
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
      if (context) alcDestroyContext(context);
      alcCloseDevice(device);
      return nullptr;
    }
    return std::make_unique<OpenAL>(device, context);
  }

  OpenAL(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  OpenAL(const OpenAL&) = delete;
  OpenAL& operator=(const OpenAL&) = delete;
  ~OpenAL() {
    for (const auto& cached : buffers_) alDeleteBuffers(1, &cached.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  // The name a player would recognise: the full device name where OpenAL can enumerate them.
  std::string Name() const {
    const bool full = alcIsExtensionPresent(device_, "ALC_ENUMERATE_ALL_EXT");
    const ALCchar* name =
        alcGetString(device_, full ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    return name ? name : "";
  }

  void Play(AudioVoices& voices, const AudioClip& clip, float volume, float pitch) {
    if (clip.Samples().empty() || !MakeVoices(voices)) return;
    const ALuint buffer = BufferFor(clip);
    if (!buffer) return;
    const int voice = PickVoice(voices);
    const ALuint source = voices.sources[voice];
    // Stopping frees a voice taken from a sound still playing; a finished one is unaffected.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_GAIN, NonNegative(volume));
    alSourcef(source, AL_PITCH, NonNegative(pitch));
    alSourcePlay(source);
    voices.started[voice] = ++voices.plays;
  }

  static void Release(AudioVoices& voices) {
    if (!voices.sources[0]) return;
    alDeleteSources(AudioVoices::kCount, voices.sources.data());
    voices.sources.fill(0);
  }

 private:
  struct CachedBuffer {
    LifeTable::Token clip;
    ALuint buffer;
  };

  bool MakeVoices(AudioVoices& voices) {
    if (voices.sources[0]) return true;
    alGetError();
    alGenSources(AudioVoices::kCount, voices.sources.data());
    if (alGetError() != AL_NO_ERROR) {
      voices.sources.fill(0);
      WarnOnce("Audio: OpenAL has no sources left, some sounds are not played");
      return false;
    }
    // Game sounds are not placed in space: no panning, no fall-off with distance.
    for (const ALuint source : voices.sources) {
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    return true;
  }

  // A clip's buffer, uploaded on its first play. Buffers stay until the device closes, so a
  // sound still playing never loses its samples.
  ALuint BufferFor(const AudioClip& clip) {
    const LifeTable::Token token = clip.LifeToken();
    for (const auto& cached : buffers_)
      if (cached.clip.slot == token.slot && cached.clip.generation == token.generation)
        return cached.buffer;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, clip.Samples().data(),
                 static_cast<ALsizei>(clip.Samples().size() * sizeof(int16_t)), clip.SampleRate());
    if (alGetError() != AL_NO_ERROR) {
      if (buffer) alDeleteBuffers(1, &buffer);
      WarnOnce("Audio: OpenAL refused a clip's samples, some sounds are not played");
      return 0;
    }
    buffers_.push_back({token, buffer});
    return buffer;
  }

  static int PickVoice(const AudioVoices& voices) {
    int oldest = 0;
    for (int i = 0; i < AudioVoices::kCount; ++i) {
      ALint state = AL_STOPPED;
      alGetSourcei(voices.sources[i], AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) return i;
      if (voices.started[i] < voices.started[oldest]) oldest = i;
    }
    return oldest;
  }

  void WarnOnce(const char* text) {
    if (warned_) return;
    warned_ = true;
    Log::Warning(text);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<CachedBuffer> buffers_;
  bool warned_ = false;
};

AudioDevice::AudioDevice(World&) {}

AudioDevice::~AudioDevice() = default;

void AudioDevice::Open(AudioOutput output) {
  if (opened_)
    throw std::logic_error(
        "AudioDevice::Open: the output is open already; choose it before the first sound");
  opened_ = true;
  std::string name;
  if (const char* chosen = std::getenv("RUNNER_AUDIO"); chosen && output == AudioOutput::Default)
    name = chosen;
  if (output == AudioOutput::Null || name == "null") {
    Log::Info("Audio: null device, sounds are recorded only");
    return;
  }
  SkipAlsaWithoutCards();
  openal_ = OpenAL::Open(name);
  if (!openal_) {
    Log::Info(name.empty() ? std::string("Audio: no audio device, sounds are recorded only")
                           : "Audio: no audio device '" + name + "', sounds are recorded only");
    return;
  }
  deviceName_ = openal_->Name();
  Log::Info("Audio: OpenAL device '" + deviceName_ + "'");
}

void AudioDevice::OpenIfNeeded() {
  if (!opened_) Open();
}

void AudioDevice::PlayOneShot(AudioVoices& voices, const AudioClip& clip, float volume,
                              float pitch) {
  OpenIfNeeded();
  requests_.push_back({AudioRequest::Kind::Play, clip.Name(), volume, pitch});
  if (openal_) openal_->Play(voices, clip, volume, pitch);
}

void AudioDevice::RecordPitch(float pitch) {
  OpenIfNeeded();
  requests_.push_back({AudioRequest::Kind::Pitch, {}, 0.0f, pitch});
}

void AudioDevice::Release(AudioVoices& voices) {
  OpenAL::Release(voices);
}

nlohmann::ordered_json AudioDevice::ToJson(const AudioRequest& request) {
  nlohmann::ordered_json j;
  if (request.kind == AudioRequest::Kind::Play) {
    j["request"] = "play";
    j["clip"] = request.clip;
    j["volume"] = Decimal(request.volume);
  } else {
    j["request"] = "pitch";
    j["value"] = Decimal(request.value);
  }
  return j;
}

}  // namespace engine
