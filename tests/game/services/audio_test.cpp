// The two sound effects: the add-part pitch climb with its drop window, and the confetti pair;
// the music loop that follows its switch.
#include <gtest/gtest.h>

#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "platform/audio/audio_clips.h"
#include "platform/audio/audio_device.h"
#include "platform/devices/haptics.h"
#include "tests/support/game_test.h"

namespace {

using game::M_Audio;

class AudioTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    MakeHost();
    world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Null);
    engine::Object& managers = world().CreateObject("Managers");
    audio = &world().CreateObject("M_Audio", &managers.transform()).AddComponent<M_Audio>();
    world().CreateObject("M_Haptic", &managers.transform()).AddComponent<game::M_Haptic>();
    audio->AudioSource = &managers.AddComponent<engine::AudioSource>();
    const auto& clips = engine::AudioClips::Game();
    for (const char* name : {"pop1", "pop2", "pop3", "pop4"})
      audio->AddPartPancakeAC.push_back(clips.Find(name));
    audio->AddPartFruitAC = {clips.Find("fruit1"), clips.Find("fruit2")};
    audio->ConfettiAC = {clips.Find("confetti1"), clips.Find("confetti2")};
  }
  void Seconds(double s) { host().RunSeconds(s); }
  // The requests as "clip@volume" and "pitch" texts.
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const auto& r : world().Service<engine::AudioDevice>().Requests()) {
      char text[64];
      if (r.kind == engine::AudioRequest::Kind::Play)
        std::snprintf(text, sizeof text, "%s@%.2f", r.clip.substr(0, r.clip.size() - 1).c_str(),
                      r.volume);
      else if (r.kind == engine::AudioRequest::Kind::Loop)
        std::snprintf(text, sizeof text, "loop %s@%.2f", r.clip.c_str(), r.volume);
      else if (r.kind == engine::AudioRequest::Kind::Stop)
        std::snprintf(text, sizeof text, "stop");
      else
        std::snprintf(text, sizeof text, "%.2f", r.value);
      out.push_back(text);
    }
    return out;
  }
  std::vector<std::string> Pitches() {
    std::vector<std::string> out;
    for (const std::string& r : Requests())
      if (r.find('@') == std::string::npos) out.push_back(r);
    return out;
  }
  M_Audio* audio;
};

TEST_F(AudioTest, AFreshInstallIsSilentAndStoresBothSwitchesAsZero) {
  EXPECT_EQ(host().prefs().GetInt("IsSoundFxActive", -1), 0);
  EXPECT_EQ(host().prefs().GetInt("IsMusicActive", -1), 0);
  Seconds(0.5);
  audio->AddPartPlay(false);
  audio->ConfettiPlay();
  Seconds(1);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(AudioTest, PitchClimbsInStepsOfTheListLengthAndResetsAfterAPause) {
  M_Audio::IsSoundFxActive(true);
  audio->AddPartPlay(false);  // at game time 0: not past the initial window, dropped
  EXPECT_TRUE(Requests().empty());
  for (int i = 0; i < 5; ++i) {
    Seconds(0.1);
    audio->AddPartPlay(false);
  }
  EXPECT_EQ(Pitches(), (std::vector<std::string>{"1.00", "1.25", "1.50", "1.75", "1.75"}));
  Seconds(1.1);
  audio->AddPartPlay(true);
  audio->AddPartPlay(true);  // same frame: dropped
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 12u);
  EXPECT_EQ(requests[10], "fruit@0.50");
  EXPECT_EQ(requests[11], "1.00");
  audio->AddPartFruitVolume = 0.3f;
  Seconds(0.1);
  audio->AddPartPlay(true);
  // The fruit kind climbs in quarters too: the pancake list sets the step count.
  EXPECT_EQ(Requests().back(), "1.25");
  EXPECT_EQ(Requests()[12], "fruit@0.30");
}

TEST_F(AudioTest, EachAddPartClipPlaysAtThePitchSetForIt) {
  M_Audio::IsSoundFxActive(true);
  std::vector<float> played;
  for (int i = 0; i < 5; ++i) {
    Seconds(0.1);
    audio->AddPartPlay(false);
  }
  for (const auto& r : world().Service<engine::AudioDevice>().Requests())
    if (r.kind == engine::AudioRequest::Kind::Play) played.push_back(r.value);
  // The pitch is set just after its clip starts, and reaches it: no step late.
  EXPECT_EQ(played, (std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f, 1.75f}));
}

TEST_F(AudioTest, StandingTimeDropsRequestsAndHoldsConfetti) {
  M_Audio::IsSoundFxActive(true);
  game::M_Haptic::IsHapticActive(true);
  Seconds(0.1);
  world().time().TimeScale(0);
  audio->AddPartPlay(false);
  audio->AddPartPlay(false);
  audio->ConfettiPlay();
  host().RunFrames(60);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"pop@0.50", "1.00", "confetti@0.50", "1.00"}));
  world().time().TimeScale(1);
  Seconds(0.45);
  EXPECT_EQ(Requests().size(), 6u);
  EXPECT_EQ(world().Service<engine::Haptics>().Requests().size(), 4u);
}

TEST_F(AudioTest, TwoConfettiCallsGiveFourClipsAndFourFeedbacks) {
  M_Audio::IsSoundFxActive(true);
  game::M_Haptic::IsHapticActive(true);
  audio->ConfettiPitch = 1.1f;
  audio->ConfettiPlay();
  Seconds(0.1);
  audio->ConfettiPlay();
  Seconds(0.2);
  EXPECT_EQ(Requests().size(), 4u);  // two clips with their pitch so far
  Seconds(0.5);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 8u);
  for (size_t i = 0; i < 8; i += 2) {
    EXPECT_EQ(requests[i], "confetti@0.50");
    EXPECT_EQ(requests[i + 1], "1.10");
  }
  // Each burst's feedback is a success notification and a 100 ms vibration.
  EXPECT_EQ(world().Service<engine::Haptics>().Requests().size(), 8u);
}

TEST_F(AudioTest, TheMusicLoopPlaysWhileItsSwitchIsOnWhateverTheSoundEffectsSwitch) {
  const engine::AudioClip music("music", std::vector<int16_t>(800), 8000);
  audio->MusicAC = &music;
  audio->MusicVolume = 0.4f;
  host().RunFrames(3);
  EXPECT_TRUE(Requests().empty());  // a fresh install: the switch is off
  M_Audio::IsMusicActive(true);
  host().RunFrames(30);  // started once in the next frame, then left to loop
  EXPECT_EQ(Requests(), (std::vector<std::string>{"loop music@0.40"}));
  M_Audio::IsSoundFxActive(true);
  M_Audio::IsMusicActive(false);
  host().RunFrames(30);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"loop music@0.40", "stop"}));
  // Stored by anyone, even as a value other than 1: only 1 is on.
  host().prefs().SetInt("IsMusicActive", 1);
  host().RunFrames(1);
  host().prefs().SetInt("IsMusicActive", 2);
  host().RunFrames(1);
  EXPECT_EQ(Requests(),
            (std::vector<std::string>{"loop music@0.40", "stop", "loop music@0.40", "stop"}));
  // A disabled manager leaves no music behind it.
  M_Audio::IsMusicActive(true);
  host().RunFrames(1);
  audio->Enabled(false);
  host().RunFrames(1);
  EXPECT_EQ(Requests().back(), "stop");
  EXPECT_FALSE(audio->AudioSource->Looping());
}

TEST_F(AudioTest, WithoutAMusicClipTheSwitchPlaysNothing) {
  M_Audio::IsMusicActive(true);
  host().RunFrames(10);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
