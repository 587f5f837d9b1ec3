#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "tests/platform/core/recorder.h"

namespace {

using core_test::journal;
using core_test::Recorder;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    world.SetBuildList({
        {"boot",
         [](engine::World& w) {
           engine::Object& keep = w.CreateObject("Keep");
           w.MarkSurviveLoads(keep);
           w.CreateObject("Child", &keep.transform());
           w.CreateObject("Boot").AddComponent<Recorder>("boot");
         }},
        {"level",
         [](engine::World& w) { w.CreateObject("Level").AddComponent<Recorder>("level"); }},
    });
  }
  void Frame() { world.Frame(1.0f / 60.0f); }
  engine::LogRecorder log;
  engine::World world;
};

TEST_F(SceneTest, AsyncLoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsSurvivors) {
  world.LoadSceneNow(0);
  EXPECT_EQ(world.LoadedSceneIndex(), 0);
  auto load = world.LoadSceneAsync(1);
  EXPECT_FALSE(load->Done());
  EXPECT_NE(world.Find("Boot"), nullptr);
  journal.clear();
  Frame();
  EXPECT_TRUE(load->Done());
  EXPECT_EQ(world.LoadedSceneIndex(), 1);
  EXPECT_EQ(world.Find("Boot"), nullptr);
  EXPECT_NE(world.Find("Keep"), nullptr);
  EXPECT_NE(world.FindByPath("Keep/Child"), nullptr);
  EXPECT_NE(world.Find("Level"), nullptr);
  // The old scene goes before the new one is created.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"boot:first", "boot:update", "boot:late", "boot:disable",
                                      "boot:destroy", "level:create", "level:enable"}));
}

TEST_F(SceneTest, AnIndexOutsideTheBuildListIsAnErrorAndChangesNothing) {
  world.LoadSceneNow(0);
  world.LoadSceneAsync(7);
  Frame();
  EXPECT_EQ(world.LoadedSceneIndex(), 0);
  EXPECT_NE(world.Find("Boot"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(SceneTest, TimeIsCappedScaledAndDrivesFixedSteps) {
  int fixedSteps = 0;
  world.AddSystem(engine::SystemPhase::Physics, [&] { ++fixedSteps; });
  world.Frame(1.0f);  // a stall
  EXPECT_FLOAT_EQ(world.time().DeltaTime(), engine::Time::kMaxFrameTime);
  const int afterStall = fixedSteps;
  EXPECT_EQ(afterStall, 16);  // 1/3 s of 1/50 s steps
  world.time().TimeScale(0.5f);
  world.Frame(0.04f);
  EXPECT_FLOAT_EQ(world.time().DeltaTime(), 0.02f);
  world.time().TimeScale(0);
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_EQ(world.time().DeltaTime(), 0.0f);
  EXPECT_EQ(fixedSteps, afterStall + 1);
}

}  // namespace
