#include "platform/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/audio/audio_clips.h"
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

// OpenAL Soft, looked up when a sound device is first opened: a headless run, whose sounds are
// only recorded, never loads it nor the sound servers' libraries behind it. In the browser it is
// part of the page.
// clang-format off
#define RUNNER_OPENAL_FUNCTIONS(X)                                                          \
  X(alcOpenDevice) X(alcCreateContext) X(alcMakeContextCurrent) X(alcDestroyContext)        \
  X(alcCloseDevice) X(alcGetString) X(alcIsExtensionPresent)                                \
  X(alGetError) X(alGenSources) X(alDeleteSources) X(alSourcei) X(alSourcef) X(alGetSourcei) \
  X(alSourcePlay) X(alSourceStop) X(alGenBuffers) X(alDeleteBuffers) X(alBufferData)
// clang-format on

struct OpenAlLibrary {
#define RUNNER_OPENAL_MEMBER(f) decltype(&::f) f;
  RUNNER_OPENAL_FUNCTIONS(RUNNER_OPENAL_MEMBER)
#undef RUNNER_OPENAL_MEMBER
};

// Loaded once and kept; nullptr when the system has no OpenAL.
const OpenAlLibrary* LoadOpenAl() {
#ifdef __EMSCRIPTEN__
#define RUNNER_OPENAL_ADDRESS(f) &::f,
  static const OpenAlLibrary library{RUNNER_OPENAL_FUNCTIONS(RUNNER_OPENAL_ADDRESS)};
#undef RUNNER_OPENAL_ADDRESS
  return &library;
#else
  static const OpenAlLibrary* loaded = []() -> const OpenAlLibrary* {
    void* handle = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      Log::Info(std::string("Audio: no OpenAL (") + dlerror() + ")");
      return nullptr;
    }
    static OpenAlLibrary library;
    bool complete = true;
#define RUNNER_OPENAL_LOOKUP(f)                                    \
  library.f = reinterpret_cast<decltype(&::f)>(dlsym(handle, #f)); \
  complete = complete && library.f;
    RUNNER_OPENAL_FUNCTIONS(RUNNER_OPENAL_LOOKUP)
#undef RUNNER_OPENAL_LOOKUP
    if (!complete) Log::Info("Audio: the OpenAL library lacks functions the game plays with");
    return complete ? &library : nullptr;
  }();
  return loaded;
#endif
}
#undef RUNNER_OPENAL_FUNCTIONS

}  // namespace

// The OpenAL side of an open device: its context, the clips' buffers, the voices' sources.
class AudioDevice::OpenAL {
 public:
  // Opens the named device (empty: the default one); nullptr when there is none.
  static std::unique_ptr<OpenAL> Open(const std::string& name) {
    const OpenAlLibrary* al = LoadOpenAl();
    if (!al) return nullptr;
    ALCdevice* device = al->alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) return nullptr;
    ALCcontext* context = al->alcCreateContext(device, nullptr);
    if (!context || !al->alcMakeContextCurrent(context)) {
      if (context) al->alcDestroyContext(context);
      al->alcCloseDevice(device);
      return nullptr;
    }
    return std::make_unique<OpenAL>(*al, device, context);
  }

  OpenAL(const OpenAlLibrary& al, ALCdevice* device, ALCcontext* context)
      : al_(al), device_(device), context_(context) {}
  OpenAL(const OpenAL&) = delete;
  OpenAL& operator=(const OpenAL&) = delete;
  ~OpenAL() {
    for (const auto& cached : buffers_) al_.alDeleteBuffers(1, &cached.buffer);
    al_.alcMakeContextCurrent(nullptr);
    al_.alcDestroyContext(context_);
    al_.alcCloseDevice(device_);
  }

  // The name a player would recognise: the full device name where OpenAL can enumerate them.
  std::string Name() const {
    const bool full = al_.alcIsExtensionPresent(device_, "ALC_ENUMERATE_ALL_EXT");
    const ALCchar* name =
        al_.alcGetString(device_, full ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    return name ? name : "";
  }

  void Play(AudioVoices& voices, const AudioClip& clip, float volume, float pitch) {
    if (clip.Samples().empty() || !MakeVoices(voices)) return;
    const ALuint buffer = BufferFor(clip);
    if (!buffer) return;
    const int voice = PickVoice(voices);
    const ALuint source = voices.sources[voice];
    // Stopping frees a voice taken from a sound still playing; a finished one is unaffected.
    al_.alSourceStop(source);
    al_.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    al_.alSourcef(source, AL_GAIN, NonNegative(volume));
    al_.alSourcef(source, AL_PITCH, NonNegative(pitch));
    al_.alSourcePlay(source);
    voices.started[voice] = ++voices.plays;
    voices.lastVoice = voice;
  }

  void Loop(AudioVoices& voices, const AudioClip& clip, float volume) {
    if (clip.Samples().empty()) return;
    if (!voices.loop && !MakeSources(1, &voices.loop)) return;
    const ALuint buffer = BufferFor(clip);
    if (!buffer) return;
    al_.alSourceStop(voices.loop);
    al_.alSourcei(voices.loop, AL_BUFFER, static_cast<ALint>(buffer));
    al_.alSourcei(voices.loop, AL_LOOPING, AL_TRUE);
    al_.alSourcef(voices.loop, AL_GAIN, NonNegative(volume));
    al_.alSourcePlay(voices.loop);
  }

  void StopLoop(const AudioVoices& voices) {
    if (voices.loop) al_.alSourceStop(voices.loop);
  }

  void Repitch(const AudioVoices& voices, float pitch) {
    if (voices.lastVoice >= 0)
      al_.alSourcef(voices.sources[voices.lastVoice], AL_PITCH, NonNegative(pitch));
  }

  static void Release(AudioVoices& voices) {
    // Voices have sources only once the library is loaded.
    if (voices.sources[0])
      LoadOpenAl()->alDeleteSources(AudioVoices::kCount, voices.sources.data());
    if (voices.loop) LoadOpenAl()->alDeleteSources(1, &voices.loop);
    voices.sources.fill(0);
    voices.loop = 0;
  }

 private:
  struct CachedBuffer {
    LifeTable::Token clip;
    ALuint buffer;
  };

  bool MakeVoices(AudioVoices& voices) {
    return voices.sources[0] || MakeSources(AudioVoices::kCount, voices.sources.data());
  }

  bool MakeSources(int count, ALuint* sources) {
    al_.alGetError();
    al_.alGenSources(count, sources);
    if (al_.alGetError() != AL_NO_ERROR) {
      std::fill(sources, sources + count, 0u);
      WarnOnce("Audio: OpenAL has no sources left, some sounds are not played");
      return false;
    }
    // Game sounds are not placed in space: no panning, no fall-off with distance.
    for (int i = 0; i < count; ++i) {
      al_.alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
      al_.alSourcef(sources[i], AL_ROLLOFF_FACTOR, 0.0f);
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
    al_.alGetError();
    ALuint buffer = 0;
    al_.alGenBuffers(1, &buffer);
    al_.alBufferData(buffer, AL_FORMAT_MONO16, clip.Samples().data(),
                     static_cast<ALsizei>(clip.Samples().size() * sizeof(int16_t)),
                     clip.SampleRate());
    if (al_.alGetError() != AL_NO_ERROR) {
      if (buffer) al_.alDeleteBuffers(1, &buffer);
      WarnOnce("Audio: OpenAL refused a clip's samples, some sounds are not played");
      return 0;
    }
    buffers_.push_back({token, buffer});
    return buffer;
  }

  int PickVoice(const AudioVoices& voices) const {
    int oldest = 0;
    for (int i = 0; i < AudioVoices::kCount; ++i) {
      ALint state = AL_STOPPED;
      al_.alGetSourcei(voices.sources[i], AL_SOURCE_STATE, &state);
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

  const OpenAlLibrary& al_;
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
  // Sounds will be heard: make the game's now rather than at their first play.
  for (const auto& clip : AudioClips::Game().All()) clip->Samples();
}

void AudioDevice::OpenIfNeeded() {
  if (!opened_) Open();
}

void AudioDevice::PlayOneShot(AudioVoices& voices, const AudioClip& clip, float volume,
                              float pitch) {
  OpenIfNeeded();
  voices.lastRequest = requests_.size();
  voices.lastVoice = -1;
  requests_.push_back({AudioRequest::Kind::Play, clip.Name(), volume, pitch});
  if (openal_) openal_->Play(voices, clip, volume, pitch);
}

void AudioDevice::Repitch(AudioVoices& voices, float pitch) {
  if (voices.lastRequest < requests_.size()) requests_[voices.lastRequest].value = pitch;
  if (openal_) openal_->Repitch(voices, pitch);
}

void AudioDevice::RecordPitch(float pitch) {
  OpenIfNeeded();
  requests_.push_back({AudioRequest::Kind::Pitch, {}, 0.0f, pitch});
}

void AudioDevice::PlayLoop(AudioVoices& voices, const AudioClip& clip, float volume) {
  OpenIfNeeded();
  requests_.push_back({AudioRequest::Kind::Loop, clip.Name(), volume, 1.0f});
  if (openal_) openal_->Loop(voices, clip, volume);
}

void AudioDevice::StopLoop(AudioVoices& voices) {
  OpenIfNeeded();
  requests_.push_back({AudioRequest::Kind::Stop, {}, 0.0f, 0.0f});
  if (openal_) openal_->StopLoop(voices);
}

void AudioDevice::Release(AudioVoices& voices) {
  OpenAL::Release(voices);
}

nlohmann::ordered_json AudioDevice::ToJson(const AudioRequest& request) {
  nlohmann::ordered_json j;
  switch (request.kind) {
    case AudioRequest::Kind::Play:
    case AudioRequest::Kind::Loop:
      j["request"] = request.kind == AudioRequest::Kind::Play ? "play" : "loop";
      j["clip"] = request.clip;
      j["volume"] = Decimal(request.volume);
      break;
    case AudioRequest::Kind::Pitch:
      j["request"] = "pitch";
      j["value"] = Decimal(request.value);
      break;
    case AudioRequest::Kind::Stop:
      j["request"] = "stop";
      break;
  }
  return j;
}

}  // namespace engine
