// The record of requests, the same whichever device plays them, and the choice of device.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/audio/audio_test.h"

namespace audio_test {
namespace {

using engine::AudioOutput;
using engine::AudioRequest;
using Kind = engine::AudioRequest::Kind;

// For a play or a loop, value is the pitch it sounds at; for a pitch request it is the pitch asked
// for; for a stop it is 0.
void ExpectRequest(const AudioRequest& r, Kind kind, const std::string& clip, float volume,
                   float value) {
  EXPECT_EQ(r.kind, kind);
  EXPECT_EQ(r.clip, clip);
  EXPECT_FLOAT_EQ(r.volume, volume);
  EXPECT_FLOAT_EQ(r.value, value);
}

using RecordingTest = AudioTest;

TEST_F(RecordingTest, NullDeviceRecordsEveryRequestInOrder) {
  device().Open(AudioOutput::Null);
  engine::AudioSource& quiet = MakeSource(0.8f);
  engine::AudioSource& full = MakeSource();

  // Recorded volumes are already multiplied out: 0.8 * 0.5 = 0.4 here, and 0.8 * 1 for the fruit2
  // request, which names no volume.
  quiet.PlayOneShot(Clip("pop1"), 0.5f);
  quiet.Pitch(1.25f);
  quiet.PlayOneShot(Clip("fruit2"));
  full.PlayOneShot(Clip("pop1"), 0.5f);
  quiet.PlayOneShot(Clip("confetti1"), 0.5f);

  EXPECT_FALSE(device().HasOutput());
  const auto& r = device().Requests();
  ASSERT_EQ(r.size(), 5u);
  // A pitch set in the frame of a one-shot reaches it.
  ExpectRequest(r[0], Kind::Play, "pop1", 0.4f, 1.25f);
  // The pitch call rewrites the play before it and also gets an entry of its own, with no clip and
  // volume 0.
  ExpectRequest(r[1], Kind::Pitch, "", 0.0f, 1.25f);
  ExpectRequest(r[2], Kind::Play, "fruit2", 0.8f, 1.25f);
  // Each source has its own pitch.
  ExpectRequest(r[3], Kind::Play, "pop1", 0.5f, 1.0f);
  ExpectRequest(r[4], Kind::Play, "confetti1", 0.4f, 1.25f);
}

TEST_F(RecordingTest, ALoopIsRecordedAtPitchOneAndItsStopOnce) {
  device().Open(AudioOutput::Null);
  engine::AudioSource& source = MakeSource(0.5f);
  source.StopLoop();  // nothing loops yet: nothing to record
  source.Pitch(1.5f);
  source.PlayLoop(Clip("pop2"), 0.6f);
  // Looping follows the requests, not actual playback, so it works on the null device too.
  EXPECT_TRUE(source.Looping());
  source.StopLoop();
  source.StopLoop();
  EXPECT_FALSE(source.Looping());

  const auto& r = device().Requests();
  // The pitch, the loop and one stop. The stops made while nothing loops leave no entry.
  ASSERT_EQ(r.size(), 3u);
  // Volume is 0.5 * 0.6 = 0.3. The pitch stays 1 although the source was set to 1.5 just before.
  ExpectRequest(r[1], Kind::Loop, "pop2", 0.3f, 1.0f);
  ExpectRequest(r[2], Kind::Stop, "", 0.0f, 0.0f);
}

TEST_F(RecordingTest, RequestsDumpAsTheStateFileWritesThem) {
  // The strings are compared exactly, so key order counts and a play or loop leaves its pitch out.
  // Values such as 0.3f must print as 0.3; widened directly to double they would come out as
  // 0.30000001192092896.
  const struct {
    AudioRequest request;
    const char* json;
  } cases[] = {
      {{Kind::Play, "pop1", 0.5f, 1.0f}, R"({"request":"play","clip":"pop1","volume":0.5})"},
      {{Kind::Play, "confetti2", 0.3f, 1.1f},
       R"({"request":"play","clip":"confetti2","volume":0.3})"},
      {{Kind::Pitch, "", 0.0f, 1.25f}, R"({"request":"pitch","value":1.25})"},
      {{Kind::Pitch, "", 0.0f, 1.1f}, R"({"request":"pitch","value":1.1})"},
      {{Kind::Loop, "music", 0.35f, 1.0f}, R"({"request":"loop","clip":"music","volume":0.35})"},
      {{Kind::Stop, "", 0.0f, 0.0f}, R"({"request":"stop"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::AudioDevice::ToJson(c.request).dump(), c.json);
}

// Opening the output, explicitly or by the first request, logs one line naming it; later
// requests log nothing more.
TEST(AudioDeviceChoice, LogsOnceWhichDeviceItUses) {
  // An explicit Null wins over the environment. With Default or no explicit choice, RUNNER_AUDIO
  // names the device, "null" selects recording only, and a name that cannot be opened falls back
  // to recording instead of failing.
  const struct {
    std::optional<AudioOutput> open;  // nullopt: opened by the first request
    const char* environment;          // RUNNER_AUDIO, or nullptr
    const char* line;
    bool heard;
  } cases[] = {
      {AudioOutput::Null, nullptr, "Audio: null device, sounds are recorded only", false},
      {AudioOutput::Null, "No Output", "Audio: null device, sounds are recorded only", false},
      {std::nullopt, "null", "Audio: null device, sounds are recorded only", false},
      {std::nullopt, "no such device",
       "Audio: no audio device 'no such device', sounds are recorded only", false},
      {std::nullopt, nullptr, "Audio: OpenAL device 'No Output'", true},
      {AudioOutput::Default, "No Output", "Audio: OpenAL device 'No Output'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh world per case gives an unopened device and an empty log, and its constructor clears
    // the variable left by the case before. The variable must therefore be set after this line and
    // before the device is first used.
    AudioWorld t;
    if (c.environment) setenv("RUNNER_AUDIO", c.environment, 1);
    if (c.open) t.device().Open(*c.open);
    engine::AudioSource& source = t.MakeSource();
    source.PlayOneShot(t.Clip("pop2"), 0.5f);
    source.Pitch(1.5f);
    source.PlayOneShot(t.Clip("pop3"), 0.5f);

    // The whole Info log is compared, so a second line from any of the three requests would fail
    // the case.
    EXPECT_EQ(t.log.Texts(engine::LogLevel::Info), std::vector<std::string>{c.line});
    EXPECT_EQ(t.device().HasOutput(), c.heard);
    // Play, pitch and play are recorded alike with and without an output.
    EXPECT_EQ(t.device().Requests().size(), 3u);
  }
}

TEST_F(RecordingTest, TheOutputCannotChangeOnceSoundsHaveBeenRequested) {
  // This request opens the output by itself, which settles the choice. The refused Open below must
  // also leave the record intact.
  MakeSource().PlayOneShot(Clip("pop1"));
  EXPECT_THROW(device().Open(AudioOutput::Null), std::logic_error);
  EXPECT_EQ(device().Requests().size(), 1u);
}

}  // namespace
}  // namespace audio_test
