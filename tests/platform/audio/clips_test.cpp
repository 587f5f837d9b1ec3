// The game's synthesized clips: present under the names content uses, and pleasant at the
// game's volume (0.5) even several at once.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/audio/audio_test.h"

namespace audio_test {
namespace {

float Level(int16_t sample) {
  return std::abs(static_cast<float>(sample)) / 32768.0f;
}

float Peak(const std::vector<int16_t>& s) {
  float peak = 0;
  for (int16_t x : s) peak = std::max(peak, Level(x));
  return peak;
}

float Rms(const std::vector<int16_t>& s, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count; ++i) sum += Level(s[i]) * Level(s[i]);
  return static_cast<float>(std::sqrt(sum / count));
}

// The strongest period by autocorrelation over a stretch past the attack, in Hz.
float Pitch(const engine::AudioClip& clip) {
  const auto& s = clip.Samples();
  const int rate = clip.SampleRate();
  const size_t first = rate * 30 / 1000, count = rate * 50 / 1000;
  int bestLag = 0;
  double best = 0;
  for (int lag = rate / 2500; lag <= rate / 150; ++lag) {
    double sum = 0;
    for (size_t i = first; i < first + count; ++i) sum += double(s[i]) * s[i + lag];
    if (sum > best) best = sum, bestLag = lag;
  }
  return static_cast<float>(rate) / bestLag;
}

using ClipsTest = AudioTest;

TEST_F(ClipsTest, EveryGameClipIsShortCleanAndClearOfClipping) {
  for (const char* name :
       {"pop1", "pop2", "pop3", "pop4", "fruit1", "fruit2", "confetti1", "confetti2"}) {
    SCOPED_TRACE(name);
    const engine::AudioClip& clip = Clip(name);
    const auto& s = clip.Samples();
    ASSERT_GT(clip.SampleRate(), 8000);
    EXPECT_GE(clip.Length(), 0.08f);
    EXPECT_LE(clip.Length(), 0.5f);

    // Audible, and three at once at volume 0.5 stay below full scale.
    const float peak = Peak(s);
    EXPECT_GE(peak, 0.2f);
    EXPECT_LE(peak, 0.6f);

    // Starting and stopping at silence is what keeps a clip from clicking.
    const size_t ms = clip.SampleRate() / 1000;
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    EXPECT_LT(Rms(s, 0, ms), 0.1f * peak);
    EXPECT_LT(Rms(s, s.size() - ms, ms), 0.1f * peak);

    double sum = 0;
    for (int16_t x : s) sum += x;
    EXPECT_LT(std::abs(sum / s.size()) / 32768.0, 0.01) << "DC offset";
  }
}

TEST_F(ClipsTest, PopsRiseInPitch) {
  float last = 0;
  for (const char* name : {"pop1", "pop2", "pop3", "pop4"}) {
    const float hz = Pitch(Clip(name));
    EXPECT_GT(hz, last * 1.05f) << name;
    EXPECT_GT(hz, 200.0f) << name;
    EXPECT_LT(hz, 2000.0f) << name;
    last = hz;
  }
}

TEST_F(ClipsTest, AClipNameIsTakenOnce) {
  engine::AudioClips clips;
  const engine::AudioClip& pop = clips.Add("pop1", {0, 1, 0}, 8000);
  EXPECT_THROW(clips.Add("pop1", {0, 100, 0}, 8000), std::invalid_argument);
  EXPECT_EQ(clips.Find("pop1"), &pop);
  EXPECT_EQ(pop.Samples().size(), 3u);
  EXPECT_EQ(clips.Add("tick", {0, 100, 0}, 8000).Name(), "tick");
  EXPECT_EQ(clips.Find("tick")->SampleRate(), 8000);
  EXPECT_EQ(clips.Find("tock"), nullptr);
}

}  // namespace
}  // namespace audio_test
