// The rewarded-video contract: availability over game time, one answer per show, time standing
// still while the panel is open.
#include <gtest/gtest.h>

#include "game/services/m_ads.h"
#include "tests/support/game_test.h"

namespace {

using game::M_Ads;

// Counts raises only, since the event hands over no value; tests read the state itself from
// IsRewardedAvailable.
struct AvailabilityProbe {
  int raised = 0;
  void Changed() { ++raised; }
};

class AdsTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    MakeHost();
    // Subscribing before the component is added matters: the announcement made during creation is
    // then counted, which is why the first test starts from 1.
    M_Ads::OnRewardedAvaileableChanged.Subscribe<&AvailabilityProbe::Changed>(&probe);
    engine::Object& object = world().CreateObject("M_Ads");
    panel = &world().CreateObject("RewardedAdsContainer", &object.transform());
    panel->SetActive(false);
    ads = &object.AddComponent<M_Ads>();
    ads->RewardedAdsContainer = panel;
  }
  void Seconds(double s) { host().RunSeconds(s); }
  void Answer(bool watched) { M_Ads::OnRewardedReturn.Raise(watched); }

  AvailabilityProbe probe;
  engine::Object* panel;
  M_Ads* ads;
  std::vector<std::string> answers;
  // Each entry freezes the time scale and panel state at the moment of the call, so a test can
  // tell that the answer arrives before the panel closes and time resumes. The cast drops
  // fractions, so a scale of 0.5 would read as 0.
  std::function<void(bool)> Recorder(const std::string& who) {
    return [this, who](bool watched) {
      answers.push_back(who + (watched ? ":watched" : ":cancelled") + " scale " +
                        std::to_string(static_cast<int>(world().time().TimeScale())) +
                        (panel->ActiveSelf() ? " shown" : " hidden"));
    };
  }
};

TEST_F(AdsTest, UnavailableForTheReloadTimeAfterTheFirstFrame) {
  EXPECT_EQ(probe.raised, 1);  // creation announces "not available"
  EXPECT_EQ(M_Ads::I(), ads);  // found by name, not published
  // 4.9 s and then 0.2 s more bracket the reload: still unavailable at 4.9, available by 5.1.
  Seconds(4.9);
  EXPECT_FALSE(ads->IsRewardedAvailable);
  // A show during the reload is dropped, not queued: the panel stays shut, and answers is still
  // empty after availability arrives.
  ads->ShowRewardedVideo(Recorder("early"));
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(world().time().TimeScale(), 1.0f);
  Seconds(0.2);
  EXPECT_TRUE(ads->IsRewardedAvailable);
  EXPECT_EQ(probe.raised, 2);
  EXPECT_TRUE(answers.empty());
}

TEST_F(AdsTest, TheCallerIsAnsweredOnceWhileTimeStandsStillThenTimeRuns) {
  Seconds(5.1);
  ads->ShowRewardedVideo(Recorder("continue"));
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_TRUE(ads->Showing());
  EXPECT_EQ(world().time().TimeScale(), 0.0f);
  const double frozen = world().time().GameTime();
  Seconds(1);
  EXPECT_EQ(world().time().GameTime(), frozen);
  Answer(false);
  EXPECT_EQ(answers, (std::vector<std::string>{"continue:cancelled scale 0 shown"}));
  EXPECT_EQ(world().time().TimeScale(), 1.0f);
  EXPECT_FALSE(panel->ActiveSelf());
  // Cancelling keeps the service available and announces nothing.
  EXPECT_TRUE(ads->IsRewardedAvailable);
  // Still 2: one raise from creation and one from the end of the reload.
  EXPECT_EQ(probe.raised, 2);
  ads->ShowRewardedVideo(Recorder("again"));
  EXPECT_TRUE(panel->ActiveSelf());
  Answer(true);
  EXPECT_EQ(answers.back(), "again:watched scale 0 shown");
  EXPECT_FALSE(ads->IsRewardedAvailable);
  EXPECT_EQ(probe.raised, 3);
  // A watched video starts a new reload, so the same 4.9 and 0.2 steps apply again, counted from
  // the answer.
  Seconds(4.9);
  ads->ShowRewardedVideo(Recorder("reloading"));
  EXPECT_FALSE(panel->ActiveSelf());
  Seconds(0.2);
  EXPECT_TRUE(ads->IsRewardedAvailable);
  EXPECT_EQ(probe.raised, 4);
  // Only "continue" and "again" were answered; the "reloading" request left no trace.
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(AdsTest, ASecondShowReplacesTheCallerAndAnEmptyCallbackStillCloses) {
  Seconds(5.1);
  ads->ShowRewardedVideo(Recorder("first"));
  ads->ShowRewardedVideo(Recorder("second"));
  // Cancelling keeps the video available, so the empty-callback show below can open without
  // another wait.
  Answer(false);
  EXPECT_EQ(answers, (std::vector<std::string>{"second:cancelled scale 0 shown"}));
  ads->ShowRewardedVideo({});
  Answer(true);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(world().time().TimeScale(), 1.0f);
}

}  // namespace
