// One-shots through OpenAL Soft itself (its "No Output" device), read back from OpenAL's own
// state of the sources behind an AudioSource.
#include <AL/al.h>

#include <array>
#include <memory>
#include <vector>

#include "tests/platform/audio/audio_test.h"

namespace audio_test {
namespace {

// One-shot voices per AudioSource. The tests below index voices up to 3, so they need at least
// four.
constexpr int kVoices = engine::AudioVoices::kCount;

// A failed query leaves v untouched, so an invalid source reads as 0 and the error stays pending
// for alGetError.
ALint SourceInt(ALuint source, ALenum what) {
  ALint v = 0;
  alGetSourcei(source, what, &v);
  return v;
}
float SourceFloat(ALuint source, ALenum what) {
  ALfloat v = 0;
  alGetSourcef(source, what, &v);
  return v;
}
// Takes a signed name because AL_BUFFER is read from a source as an ALint; OpenAL's buffer calls
// want it unsigned.
ALint BufferInt(ALint buffer, ALenum what) {
  ALint v = 0;
  alGetBufferi(static_cast<ALuint>(buffer), what, &v);
  return v;
}

class OpenALTest : public AudioTest {
 protected:
  // The device is opened here, once AudioWorld's constructor has set the driver variable. A failed
  // assertion in SetUp keeps the test body from running.
  void SetUp() override {
    device().Open();
    ASSERT_TRUE(device().HasOutput()) << "OpenAL Soft's null driver should open";
  }

  // Silence long enough to be still playing when the test reads the state.
  static std::unique_ptr<engine::AudioClip> LongClip(const char* name, size_t samples = 8000 * 60) {
    // 8000 * 60 samples at 8000 Hz last 60 s; the vector fills them with zeros.
    return std::make_unique<engine::AudioClip>(name, std::vector<int16_t>(samples), 8000);
  }
  // One state per voice in slot order, so tests can compare the whole set at once.
  static std::vector<ALint> States(const engine::AudioSource& source) {
    std::vector<ALint> states;
    for (ALuint s : source.Voices().sources) states.push_back(SourceInt(s, AL_SOURCE_STATE));
    return states;
  }

  // Both clips hold the same silence at the same length, so the tests tell them apart by the
  // OpenAL buffer a voice holds.
  std::unique_ptr<engine::AudioClip> a_ = LongClip("a");
  std::unique_ptr<engine::AudioClip> b_ = LongClip("b");
};

TEST_F(OpenALTest, OneShotsInARowAllPlayAtOnce) {
  engine::AudioSource& source = MakeSource(0.5f);
  // Gain is the source's volume times the one-shot's: 0.5 * 1 = 0.5, 0.5 * 0.5 = 0.25 and 0.5 * 2
  // = 1. The voices not needed stay in AL_INITIAL.
  source.PlayOneShot(*a_, 1.0f);
  source.PlayOneShot(*a_, 0.5f);
  source.PlayOneShot(*b_, 2.0f);

  const auto& voices = source.Voices().sources;
  std::vector<ALint> expected(kVoices, AL_INITIAL);
  expected[0] = expected[1] = expected[2] = AL_PLAYING;
  EXPECT_EQ(States(source), expected);
  EXPECT_FLOAT_EQ(SourceFloat(voices[0], AL_GAIN), 0.5f);
  EXPECT_FLOAT_EQ(SourceFloat(voices[1], AL_GAIN), 0.25f);
  EXPECT_FLOAT_EQ(SourceFloat(voices[2], AL_GAIN), 1.0f);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// The first one-shot starts at pitch 1 and is moved to 1.25 by the next call. The second starts at
// 1.25 and is moved to 0.5, while the first keeps 1.25. The third starts at 0.5, and the 2.0 set a
// frame later no longer reaches it.
TEST_F(OpenALTest, PitchReachesTheOneShotJustStartedAndThoseAfterIt) {
  engine::AudioSource& source = MakeSource();
  source.PlayOneShot(*a_);
  source.Pitch(1.25f);
  source.PlayOneShot(*a_);
  source.Pitch(0.5f);
  source.PlayOneShot(*b_);
  // A frame later the one-shot of the last frame keeps its pitch.
  world.Frame(1.0f / 60.0f);
  source.Pitch(2.0f);

  const auto& voices = source.Voices().sources;
  EXPECT_FLOAT_EQ(SourceFloat(voices[0], AL_PITCH), 1.25f);
  EXPECT_FLOAT_EQ(SourceFloat(voices[1], AL_PITCH), 0.5f);
  EXPECT_FLOAT_EQ(SourceFloat(voices[2], AL_PITCH), 0.5f);
  EXPECT_EQ(SourceInt(voices[0], AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(OpenALTest, AFullSourceCutsItsOldestOneShots) {
  engine::AudioSource& source = MakeSource();
  for (int i = 0; i < kVoices; ++i) source.PlayOneShot(*a_);
  // The two extra one-shots take slots 0 and 1, the earliest started, so those hold b's buffer
  // while slot 2 onwards still holds a's.
  source.PlayOneShot(*b_);
  source.PlayOneShot(*b_);

  const auto& voices = source.Voices().sources;
  const ALint bufferA = SourceInt(voices[2], AL_BUFFER);
  const ALint bufferB = SourceInt(voices[0], AL_BUFFER);
  EXPECT_NE(bufferA, bufferB);
  EXPECT_EQ(SourceInt(voices[1], AL_BUFFER), bufferB);
  for (int i = 2; i < kVoices; ++i) EXPECT_EQ(SourceInt(voices[i], AL_BUFFER), bufferA) << i;
  EXPECT_EQ(States(source), std::vector<ALint>(kVoices, AL_PLAYING));
}

TEST_F(OpenALTest, AFinishedVoiceIsUsedBeforeAnyOneShotIsCut) {
  engine::AudioSource& source = MakeSource();
  for (int i = 0; i < kVoices; ++i) source.PlayOneShot(*a_);
  const auto& voices = source.Voices().sources;
  // As if the fourth one-shot had come to its end.
  alSourceStop(voices[3]);
  // Slot 0 holds the oldest one-shot, yet slot 3 must be chosen because it has stopped. The checks
  // below would show a cut voice by its changed buffer.
  source.PlayOneShot(*b_);

  const ALint bufferA = SourceInt(voices[0], AL_BUFFER);
  EXPECT_NE(SourceInt(voices[3], AL_BUFFER), bufferA);
  for (int i = 0; i < kVoices; ++i)
    if (i != 3) {
      EXPECT_EQ(SourceInt(voices[i], AL_BUFFER), bufferA) << i;
    }
  EXPECT_EQ(States(source), std::vector<ALint>(kVoices, AL_PLAYING));
}

TEST_F(OpenALTest, AClipIsUploadedOnceAsMono16BitAtItsRate) {
  const engine::AudioClip& pop = Clip("pop1");
  engine::AudioSource& first = MakeSource();
  engine::AudioSource& second = MakeSource();
  // Three plays from two sources must share a single buffer, so uploads are kept per clip and not
  // per AudioSource.
  first.PlayOneShot(pop);
  second.PlayOneShot(pop);
  first.PlayOneShot(pop);

  const ALint buffer = SourceInt(first.Voices().sources[0], AL_BUFFER);
  EXPECT_EQ(SourceInt(second.Voices().sources[0], AL_BUFFER), buffer);
  EXPECT_EQ(SourceInt(first.Voices().sources[1], AL_BUFFER), buffer);
  EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), pop.SampleRate());
  EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), 1);
  EXPECT_EQ(BufferInt(buffer, AL_BITS), 16);
  // AL_SIZE is in bytes: two for each 16-bit mono sample.
  EXPECT_EQ(BufferInt(buffer, AL_SIZE), static_cast<ALint>(pop.Samples().size() * 2));
}

// A clip made after another is gone, even at the same address, plays its own samples.
TEST_F(OpenALTest, ANewClipNeverPlaysAGoneClipsSamples) {
  engine::AudioSource& source = MakeSource();
  source.PlayOneShot(*a_);
  // Freed before its successor is made, which lets the allocator hand out the same address again.
  // A buffer looked up by address alone would then be the old one.
  a_.reset();
  // Half the length of the first clip, so the buffer size gives away which samples were used.
  a_ = LongClip("a2", 8000 * 30);
  source.PlayOneShot(*a_);

  // Voice 1, since voice 0 is still busy with the first one-shot. The new clip takes 480000 bytes;
  // the old one would show 960000.
  const ALint buffer = SourceInt(source.Voices().sources[1], AL_BUFFER);
  EXPECT_EQ(BufferInt(buffer, AL_SIZE), 8000 * 30 * 2);
}

TEST_F(OpenALTest, ALoopRingsOnBesideAFullSourceAndStopsWhenAsked) {
  engine::AudioSource& source = MakeSource(0.5f);
  source.PlayLoop(*a_, 0.8f);
  // Copied by value, so the later check that a second loop reuses this voice compares against the
  // original name.
  const ALuint loop = source.Voices().loop;
  ASSERT_TRUE(alIsSource(loop));
  // More one-shots than voices: the oldest one-shots give way, never the loop.
  for (int i = 0; i < kVoices + 2; ++i) source.PlayOneShot(*b_);
  for (ALuint s : source.Voices().sources) EXPECT_NE(s, loop);
  EXPECT_EQ(SourceInt(loop, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(SourceInt(loop, AL_LOOPING), AL_TRUE);
  // Source volume 0.5 times the loop's 0.8.
  EXPECT_FLOAT_EQ(SourceFloat(loop, AL_GAIN), 0.4f);
  const ALint bufferB = SourceInt(source.Voices().sources[0], AL_BUFFER);
  EXPECT_NE(SourceInt(loop, AL_BUFFER), bufferB);
  // Another loop takes the same voice; a stop silences it and leaves the one-shots.
  source.PlayLoop(*b_);
  EXPECT_EQ(source.Voices().loop, loop);
  EXPECT_EQ(SourceInt(loop, AL_BUFFER), bufferB);
  source.StopLoop();
  // A looping source does not run out by itself, so AL_STOPPED can only come from the stop
  // request.
  EXPECT_EQ(SourceInt(loop, AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(States(source), std::vector<ALint>(kVoices, AL_PLAYING));
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenALTest, DestroyingTheSourceFreesItsVoices) {
  engine::AudioSource& source = MakeSource();
  source.PlayOneShot(*a_);
  source.PlayLoop(*b_);
  // The names are copied out first, because the voices belong to the source about to be destroyed.
  std::vector<ALuint> voices(source.Voices().sources.begin(), source.Voices().sources.end());
  voices.push_back(source.Voices().loop);
  for (ALuint s : voices) ASSERT_TRUE(alIsSource(s));

  world.Destroy(source.object());
  // The voices have to be released by the end of this frame.
  world.Frame(1.0f / 60.0f);
  for (ALuint s : voices) EXPECT_FALSE(alIsSource(s));
}

}  // namespace
}  // namespace audio_test
