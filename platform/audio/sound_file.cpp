/*
 * Turns the bytes of a WAV or OGG Vorbis file into a mono 16-bit clip. DecodeSound picks the
 * decoder by the first four bytes; the WAV one walks chunks in memory, the OGG one lets
 * libvorbisfile pull bytes through callbacks over the same span. Both average a frame's channels
 * as floats, then ToShort rounds and clamps. A refusal returns nullptr with the reason in why,
 * which success leaves untouched. DeferSound runs the same path later on its own copy.
 */
#include "platform/audio/sound_file.h"

// Only the callbacks given here: the header's own stdio ones would go unused.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/log.h"

namespace engine {

namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

// Little-endian whatever the host's byte order or the pointer's alignment: 44 AC 00 00 reads as
// 44100. The casts come before the shifts because a high byte shifted by 24 would not fit a signed
// int.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Full scale is 32768, so 1.0 would land one past the largest int16_t and is clamped to 32767,
// while -1.0 fits exactly as -32768.
int16_t ToShort(float v) {
  return static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
}

bool RateOk(int rate, std::string& why) {
  if (rate >= kMinRate && rate <= kMaxRate) return true;
  why = "a sample rate of " + std::to_string(rate) + " Hz, outside " + std::to_string(kMinRate) +
        " to " + std::to_string(kMaxRate);
  return false;
}

// The limit scales with the rate: 60 s at 44100 Hz allow 2646000 frames, and exactly that many
// still pass.
bool LengthOk(uint64_t frames, int rate, std::string& why) {
  if (static_cast<double>(frames) <= kMaxSoundSeconds * rate) return true;
  why = "longer than " + std::to_string(static_cast<int>(kMaxSoundSeconds)) + " s";
  return false;
}

std::shared_ptr<const AudioClip> DecodeWav(const std::string& name, std::span<const uint8_t> b,
                                           std::string& why) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    why = "not a WAV file (bad magic)";
    return nullptr;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // The walk only notes the format and where the data lies, so the two chunks may come in either
  // order; unknown chunks are stepped over.
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint8_t* chunk = b.data() + at;
    const size_t size = U32(chunk + 4);
    // The loop condition leaves at least 8 bytes after at, so this subtraction cannot wrap, as
    // adding a huge size to at could with a 32-bit size_t.
    if (size > b.size() - at - 8) {
      why = "the WAV chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
            "\" runs past the end of the file";
      return nullptr;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = static_cast<int>(U32(chunk + 12));
      bits = U16(chunk + 22);
      // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format.
      if (format == 0xFFFE && size >= 26) format = U16(chunk + 32);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = size;
    }
    // Chunks start on even offsets, and an odd size does not count its pad byte: size 5 moves on
    // by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!format || !data) {
    why = "the WAV file has no " + std::string(!format ? "\"fmt \"" : "\"data\"") + " chunk";
    return nullptr;
  }
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool floats = format == 3 && bits == 32;
  if (!pcm && !floats) {
    why = "WAV format " + std::to_string(format) + " with " + std::to_string(bits) +
          "-bit samples; use 8 to 32-bit PCM or 32-bit float";
    return nullptr;
  }
  if (channels < 1 || channels > 8) {
    why = std::to_string(channels) + " channels; use 1 to 8";
    return nullptr;
  }
  if (!RateOk(rate, why)) return nullptr;
  // The checks above rule out zero channels or bits, so the next division has a non-zero divisor.
  // Stereo 16-bit takes 4 bytes a frame: 10 data bytes give 2 frames and the last 2 bytes are
  // ignored.
  const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
  const size_t frames = dataSize / frameBytes;
  if (!LengthOk(frames, rate, why)) return nullptr;
  std::vector<int16_t> samples(frames);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) {
      const uint8_t* p = data + f * frameBytes + static_cast<size_t>(c) * (bits / 8);
      float v = 0.0f;
      if (floats) {
        std::memcpy(&v, p, 4);
        if (!std::isfinite(v)) v = 0.0f;
      } else if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -1.0 and 255 about 0.992.
        v = (static_cast<int>(*p) - 128) / 128.0f;
      } else if (bits == 16) {
        v = static_cast<int16_t>(U16(p)) / 32768.0f;
      } else if (bits == 24) {
        // The three bytes fill the top of a 32-bit word so that their sign bit becomes the word's:
        // 00 00 80 gives 0x80000000, which is -1.0.
        const uint32_t top = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                             static_cast<uint32_t>(p[2]) << 24;
        v = static_cast<float>(static_cast<int32_t>(top)) / 2147483648.0f;
      } else {
        v = static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
      }
      sum += v;
    }
    // The average of 0.5 and -0.25 is 0.125, stored as 4096.
    samples[f] = ToShort(sum / static_cast<float>(channels));
  }
  return std::make_shared<AudioClip>(name, std::move(samples), rate);
}

// libvorbisfile reads the bytes through these, so nothing reads past the file's end.
struct OggBytes {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

// Like fread, hands out whole items and returns their number, 0 at the end. The subtraction relies
// on at never passing the size, which OggSeek upholds.
size_t OggRead(void* out, size_t size, size_t count, void* source) {
  auto& in = *static_cast<OggBytes*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (in.bytes.size() - in.at) / size);
  std::memcpy(out, in.bytes.data() + in.at, n * size);
  in.at += n * size;
  return n;
}

int OggSeek(void* source, ogg_int64_t offset, int whence) {
  auto& in = *static_cast<OggBytes*>(source);
  const auto end = static_cast<ogg_int64_t>(in.bytes.size());
  const ogg_int64_t from = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(in.at)
                                                : end;
  // A target outside the bytes is refused and at stays put. With 100 bytes and at 40, SEEK_CUR
  // accepts offsets from -40 to 60.
  if (offset < -from || offset > end - from) return -1;
  in.at = static_cast<size_t>(from + offset);
  return 0;
}

long OggTell(void* source) {
  return static_cast<long>(static_cast<OggBytes*>(source)->at);
}

std::string VorbisError(int code) {
  switch (code) {
    case OV_ENOTVORBIS:
      return "no complete Vorbis headers (not Vorbis, cut short or corrupt)";
    case OV_EVERSION:
      return "an unknown Vorbis version";
    case OV_EBADHEADER:
      return "a corrupt Vorbis header";
    case OV_HOLE:
    case OV_EBADLINK:
      return "corrupt OGG Vorbis audio data";
    default:
      return "an unreadable OGG Vorbis file (error " + std::to_string(code) + ")";
  }
}

std::shared_ptr<const AudioClip> DecodeOgg(const std::string& name, std::span<const uint8_t> b,
                                           std::string& why) {
  OggBytes in{b};
  OggVorbis_File file;
  // The file keeps a pointer to in, which must outlive it. The close callback is null because the
  // bytes belong to the caller.
  const int opened =
      ov_open_callbacks(&in, &file, nullptr, 0, ov_callbacks{OggRead, OggSeek, nullptr, OggTell});
  if (opened < 0) {
    why = VorbisError(opened);
    return nullptr;
  }
  const vorbis_info* info = ov_info(&file, -1);
  const int rate = static_cast<int>(info->rate);
  bool ok = RateOk(rate, why);
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  if (ok && total >= 0) ok = LengthOk(static_cast<uint64_t>(total), rate, why);
  // Decoded in pieces, mixed down as they come; the length the pages give may lie, so the limit
  // holds for what actually decodes. Every stream of a chained file must keep the first's rate.
  std::vector<int16_t> samples;
  while (ok) {
    float** channels = nullptr;
    int stream = 0;
    const long frames = ov_read_float(&file, &channels, 4096, &stream);
    if (frames == 0) break;
    // A gap or damaged link refuses the whole file instead of being skipped. Leaving by break
    // rather than return lets ov_clear run.
    if (frames < 0) {
      why = VorbisError(static_cast<int>(frames));
      ok = false;
      break;
    }
    const vorbis_info* part = ov_info(&file, stream);
    if (part->rate != info->rate) {
      why = "an OGG file whose streams change the sample rate";
      ok = false;
      break;
    }
    for (long f = 0; f < frames; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < part->channels; ++c)
        sum += std::isfinite(channels[c][f]) ? channels[c][f] : 0.0f;
      samples.push_back(ToShort(sum / static_cast<float>(part->channels)));
    }
    // Checked after each piece, so a file that understates its length overshoots the limit by at
    // most one read of 4096 frames.
    ok = LengthOk(samples.size(), rate, why);
  }
  ov_clear(&file);
  if (ok && samples.empty()) {
    ok = false;
    why = "an OGG Vorbis stream without samples (its audio pages missing or damaged)";
  }
  if (!ok) return nullptr;
  return std::make_shared<AudioClip>(name, std::move(samples), rate);
}

}  // namespace

std::shared_ptr<const AudioClip> DecodeSound(const std::string& name,
                                             std::span<const uint8_t> bytes, std::string& why) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
    return DecodeWav(name, bytes, why);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
    return DecodeOgg(name, bytes, why);
  why = "not a WAV or OGG Vorbis file (bad magic)";
  return nullptr;
}

std::shared_ptr<const AudioClip> DeferSound(const std::string& name,
                                            std::span<const uint8_t> bytes) {
  // The lambda owns its name and bytes, since the caller's span may be gone by the time it runs.
  return std::make_shared<AudioClip>(
      name, [name, bytes = std::vector<uint8_t>(bytes.begin(), bytes.end())] {
        std::string why;
        if (const auto clip = DecodeSound(name, bytes, why))
          return AudioClip::Sound{clip->Samples(), clip->SampleRate()};
        Log::Error("Audio: " + name + ": " + why);
        // AudioDevice records a request for a clip without samples but starts no voice for it.
        return AudioClip::Sound{{}, kMinRate};
      });
}

}  // namespace engine
