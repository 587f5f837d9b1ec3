#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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

// A level in pieces: five roots of 30 objects, each root with a recorder, and one that refers to
// another root (tied once all are built).
class FivePieces : public engine::SceneBuilder {
 public:
  static constexpr int kRoots = 5, kPerRoot = 30;
  bool Step(engine::World& w) override {
    engine::Object& root = w.CreateObject("Piece " + std::to_string(built_));
    for (int i = 1; i < kPerRoot; ++i) w.CreateObject("part", &root.transform());
    root.AddComponent<Recorder>("piece" + std::to_string(built_));
    return ++built_ == kRoots;
  }
  void Finish(engine::World& w) override {
    journal.push_back("tied, Piece 4 " + std::string(w.Find("Piece 4") ? "in sight" : "unseen"));
  }

 private:
  int built_ = 0;
};

engine::SceneEntry InPieces() {
  return {"pieces",
          [](engine::World& w) {
            FivePieces all;
            while (!all.Step(w)) {
            }
            all.Finish(w);
          },
          [] { return std::make_unique<FivePieces>(); }};
}

void AddPieces(engine::World& world) {
  std::vector<engine::SceneEntry> list = world.BuildList();
  list.push_back(InPieces());
  world.SetBuildList(std::move(list));
}

TEST_F(SceneTest, AnAsyncLoadInPiecesBuildsOverFramesOutOfSightThenReplacesTheScene) {
  AddPieces(world);
  world.LoadSceneNow(0);
  // From the start-up scene a load is built at once, pieces or not.
  auto first = world.LoadSceneAsync(2);
  Frame();
  ASSERT_TRUE(first->Done());
  EXPECT_NE(world.Find("Piece 4"), nullptr);
  world.LoadSceneAsync(1);
  Frame();
  ASSERT_EQ(world.LoadedSceneIndex(), 1);
  auto load = world.LoadSceneAsync(2);
  journal.clear();
  int frames = 0;
  size_t most = 0;
  while (!load->Done() && frames < 10) {
    const size_t before = world.ObjectCount();
    Frame();
    ++frames;
    most = std::max(most, world.ObjectCount() - std::min(before, world.ObjectCount()));
    if (load->Done()) break;
    // Meanwhile the old scene plays on and the new one is out of sight, without any step.
    EXPECT_NE(world.Find("Level"), nullptr);
    EXPECT_EQ(world.Find("Piece 0"), nullptr);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "piece0:create"), 0);
  }
  // kPieceObjects (32) objects or more an end of frame: two roots of 30, twice, then the last.
  EXPECT_EQ(frames, 3);
  EXPECT_LE(most, 2u * FivePieces::kPerRoot);
  EXPECT_EQ(world.LoadedSceneIndex(), 2);
  EXPECT_EQ(world.Find("Level"), nullptr);
  EXPECT_NE(world.FindByPath("Keep/Child"), nullptr);
  ASSERT_NE(world.Find("Piece 4"), nullptr);
  EXPECT_TRUE(world.Find("Piece 4")->transform().Child(0).object().ActiveInHierarchy());
  // As one load: the old scene goes, the references are tied, then every creation step runs,
  // in the order the components were added.
  const auto last = std::find(journal.begin(), journal.end(), "level:destroy");
  ASSERT_NE(last, journal.end());
  EXPECT_EQ(std::vector<std::string>(last + 1, journal.end()),
            (std::vector<std::string>{"tied, Piece 4 unseen", "piece0:create", "piece0:enable",
                                      "piece1:create", "piece1:enable", "piece2:create",
                                      "piece2:enable", "piece3:create", "piece3:enable",
                                      "piece4:create", "piece4:enable"}));
  journal.clear();
  Frame();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "piece4:first"), 1);
}

TEST_F(SceneTest, ALoadNowDropsAHalfBuiltSceneWhoseLoadThenStartsAgain) {
  AddPieces(world);
  world.LoadSceneNow(1);
  auto load = world.LoadSceneAsync(2);
  Frame();
  ASSERT_FALSE(load->Done());
  world.LoadSceneNow(1);
  EXPECT_NE(world.Find("Level"), nullptr);
  EXPECT_EQ(world.Find("Piece 0"), nullptr);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(load->Done());
  EXPECT_EQ(world.Find("Level"), nullptr);
  // Five roots, each once: nothing of the dropped pieces is left over.
  size_t roots = 0;
  for (const auto& o : world.Objects())
    if (o->Name().starts_with("Piece ")) ++roots;
  EXPECT_EQ(roots, static_cast<size_t>(FivePieces::kRoots));
}

}  // namespace
