// Clips read from sound files: WAV (PCM 8, 16, 24 or 32 bit, or 32-bit float) and OGG Vorbis
// (libvorbisfile), decoded once when the file is loaded and mixed down to the mono 16-bit samples
// every clip holds. Clips longer than kMaxSoundSeconds are refused.
//
//   std::string why;
//   auto clip = DecodeSound("sounds/pop.ogg", bytes, why);  // nullptr with the reason in why
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/audio_clip.h"

namespace engine {

inline constexpr float kMaxSoundSeconds = 60.0f;

// The clip is named by its path; the file's kind is told by its first bytes.
std::shared_ptr<const AudioClip> DecodeSound(const std::string& name,
                                             std::span<const uint8_t> bytes, std::string& why);
// The clip of a file that was checked when the content was packaged, decoded on its first play
// rather than now. Should it fail then, it plays as silence and the reason is logged.
std::shared_ptr<const AudioClip> DeferSound(const std::string& name,
                                            std::span<const uint8_t> bytes);

}  // namespace engine
