/*
 * Checks which lifecycle steps engine::World gives its components, and in what order, by comparing
 * the journal that Recorder fills. Outside a load, creation and enabling run as soon as a
 * component is added to an active object; in a scene load or template instance they wait for the
 * whole tree. A frame then runs the first-frame, update and late steps, one kind after the other
 * over the components, and carries out destruction at its end. Hooks on a Recorder let a test act
 * in the middle of a step. The last part checks that world services outlive the objects.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/log.h"
#include "tests/platform/core/recorder.h"

namespace {

using core_test::journal;
using core_test::Recorder;
using Steps = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  void Frame() { world.Frame(1.0f / 60.0f); }
  // Declared before world, so it is destroyed after it and still stands while the world is torn
  // down.
  engine::LogRecorder log;
  engine::World world;
};

TEST_F(LifecycleTest, SceneLoadRunsEveryCreationStepBeforeAnyFirstFrameStep) {
  world.SetBuildList({{"s", [](engine::World& w) {
                         w.CreateObject("a").AddComponent<Recorder>("a");
                         w.CreateObject("b").AddComponent<Recorder>("b");
                         // Creation waits for the whole tree: nothing ran yet.
                         EXPECT_TRUE(journal.empty());
                       }}});
  world.LoadSceneNow(0);
  EXPECT_EQ(journal, (Steps{"a:create", "a:enable", "b:create", "b:enable"}));
  journal.clear();
  Frame();
  EXPECT_EQ(journal, (Steps{"a:first", "b:first", "a:update", "b:update", "a:late", "b:late"}));
}

TEST_F(LifecycleTest, AComponentThatDisablesItselfInItsFirstFrameStepGetsNoStepThatFrame) {
  Recorder& a = world.CreateObject("a").AddComponent<Recorder>("a");
  world.CreateObject("b").AddComponent<Recorder>("b");
  a.onFirst = [&] { a.Enabled(false); };
  journal.clear();
  Frame();
  EXPECT_EQ(journal, (Steps{"a:first", "a:disable", "b:first", "b:update", "b:late"}));
  // Enabled again, it takes its per-frame steps without a second first-frame step.
  journal.clear();
  // From here a comes after b: a component enabled again joins the end of the update order.
  a.Enabled(true);
  Frame();
  EXPECT_EQ(journal, (Steps{"a:enable", "b:update", "a:update", "b:late", "a:late"}));
}

// The new b is created and enabled at once, inside a's update, but gets not even the late step of
// this frame; its first-frame step runs before the updates of the next.
TEST_F(LifecycleTest, ComponentsAddedDuringAFrameStartOnTheNextFrame) {
  Recorder& a = world.CreateObject("a").AddComponent<Recorder>("a");
  a.onUpdate = [&] {
    // The count is 1 during the first Frame, so the second frame adds nothing.
    if (world.time().FrameCount() == 1) world.CreateObject("b").AddComponent<Recorder>("b");
  };
  Frame();
  EXPECT_EQ(journal, (Steps{"a:create", "a:enable", "a:first", "a:update", "b:create", "b:enable",
                            "a:late"}));
  journal.clear();
  Frame();
  EXPECT_EQ(journal, (Steps{"b:first", "a:update", "b:update", "a:late", "b:late"}));
}

// Only the parent's own flag changes; the child is inactive through it, and both directions run
// parent first.
TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndActivationEnablesIt) {
  engine::Object& parent = world.CreateObject("p");
  engine::Object& child = world.CreateObject("c", &parent.transform());
  parent.AddComponent<Recorder>("p");
  child.AddComponent<Recorder>("c");
  Frame();
  journal.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_EQ(journal, (Steps{"p:disable", "c:disable"}));
  journal.clear();
  Frame();
  EXPECT_TRUE(journal.empty());
  parent.SetActive(true);
  EXPECT_EQ(journal, (Steps{"p:enable", "c:enable"}));
}

TEST_F(LifecycleTest, CreationOfAnInactiveObjectWaitsForItsFirstActivation) {
  engine::Object& o = world.CreateObject("o");
  o.SetActive(false);
  Recorder& r = o.AddComponent<Recorder>("o");
  Frame();
  EXPECT_TRUE(journal.empty());
  o.SetActive(true);
  EXPECT_EQ(journal, (Steps{"o:create", "o:enable"}));
  journal.clear();
  r.Enabled(false);
  // Already disabled, so no second disable step follows.
  r.Enabled(false);
  EXPECT_EQ(journal, (Steps{"o:disable"}));
  journal.clear();
  Frame();  // disabled before its first frame: nothing runs
  EXPECT_TRUE(journal.empty());
  // The first-frame step is still owed, as the component was disabled before it could run.
  r.Enabled(true);
  Frame();
  EXPECT_EQ(journal, (Steps{"o:enable", "o:first", "o:update", "o:late"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndWeakHandlesGoEmpty) {
  engine::Object& parent = world.CreateObject("p");
  engine::Object& child = world.CreateObject("c", &parent.transform());
  Recorder& pr = parent.AddComponent<Recorder>("p");
  child.AddComponent<Recorder>("c");
  engine::Ref<Recorder> handle(&pr);
  engine::Ref<engine::Object> childHandle(&child);
  // The call does not cut the frame short: the child's update and both late steps still run, then
  // each object is disabled and destroyed in turn, parent first.
  pr.onUpdate = [&] { world.Destroy(parent); };
  Frame();
  EXPECT_FALSE(handle);
  EXPECT_FALSE(childHandle);
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_EQ(journal, (Steps{"p:create", "p:enable", "c:create", "c:enable", "p:first", "c:first",
                            "p:update", "c:update", "p:late", "c:late", "p:disable", "p:destroy",
                            "c:disable", "c:destroy"}));
}

TEST_F(LifecycleTest, AnObjectDestroyedThisFrameIsStillAliveAndFindable) {
  engine::Object& o = world.CreateObject("target");
  world.Destroy(o);
  EXPECT_EQ(world.Find("target"), &o);
  EXPECT_TRUE(engine::Ref<engine::Object>(&o));
  Frame();
  EXPECT_EQ(world.Find("target"), nullptr);
}

// Names are case-sensitive, so "b" is another object than "B"; "Root/B" leaves out A and finds
// nothing. In the end B is hidden by its inactive parent, its own flag untouched.
TEST_F(LifecycleTest, FindSeesOnlyActiveObjectsByExactNameAndPath) {
  engine::Object& root = world.CreateObject("Root");
  engine::Object& a = world.CreateObject("A", &root.transform());
  engine::Object& b = world.CreateObject("B", &a.transform());
  world.CreateObject("b");
  EXPECT_EQ(world.Find("B"), &b);
  EXPECT_EQ(world.FindByPath("Root/A/B"), &b);
  EXPECT_EQ(world.FindByPath("Root/B"), nullptr);
  EXPECT_EQ(b.Path(), "Root/A/B");
  a.SetActive(false);
  EXPECT_EQ(world.Find("B"), nullptr);
  EXPECT_EQ(world.FindByPath("Root/A/B"), nullptr);
}

// The update of a throws, yet b still gets its update and a itself still gets its late step: an
// exception costs the one callback and not the component.
TEST_F(LifecycleTest, AnExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  Recorder& a = world.CreateObject("a").AddComponent<Recorder>("a");
  world.CreateObject("b").AddComponent<Recorder>("b");
  a.onUpdate = [] { throw std::runtime_error("boom"); };
  Frame();
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), (std::vector<std::string>{"boom"}));
  EXPECT_NE(std::find(journal.begin(), journal.end(), "b:update"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "a:late"), journal.end());
}

TEST_F(LifecycleTest, TemplatesBuildWholeTreesAtAPoseUnderAParent) {
  engine::Template tmpl("Thing",
                        [](engine::World& w, engine::Transform* parent) -> engine::Object& {
                          engine::Object& root = w.CreateObject("Thing", parent);
                          root.AddComponent<Recorder>("root");
                          w.CreateObject("Part", &root.transform()).AddComponent<Recorder>("part");
                          EXPECT_TRUE(journal.empty());
                          return root;
                        });
  engine::Object& holder = world.CreateObject("Holder");
  holder.transform().Position({10, 0, 0});
  engine::Object& made =
      world.Instantiate(tmpl, {1, 2, 3}, engine::QuatFromEuler({0, 90, 0}), &holder.transform());
  EXPECT_EQ(journal, (Steps{"root:create", "root:enable", "part:create", "part:enable"}));
  EXPECT_EQ(made.transform().Parent(), &holder.transform());
  // The pose is in world space: under a holder at x = 10 the object still ends up at x = 1, not at
  // 11.
  EXPECT_NEAR(made.transform().Position().x, 1.0f, 1e-5f);
  EXPECT_NEAR(made.transform().Rotation().y, engine::QuatFromEuler({0, 90, 0}).y, 1e-5f);
  EXPECT_NE(made.transform().Find("Part"), nullptr);
}

}  // namespace

namespace {

// A service is built with the world that makes it, so the constructor takes one though it has no
// use for it here.
struct Counter : engine::WorldService {
  explicit Counter(engine::World&) {}
  int uses = 0;
};

class UsesCounterOnDestroy : public engine::Component {
 protected:
  void OnDestroy() override { ++world().Service<Counter>().uses; }
};

TEST(WorldServiceTest, ServicesAreMadeOnceAndOutliveEveryObject) {
  // Outside the block, so that it outlives the world. It would stay at -1 if Spy were never
  // destroyed, and be 0 if the object's destruction step had not run before Spy went.
  int usesAtEnd = -1;
  {
    engine::World world;
    // FindService looks without making; Service makes one at the first call and returns the same
    // one after.
    EXPECT_EQ(world.FindService<Counter>(), nullptr);
    Counter& counter = world.Service<Counter>();
    EXPECT_EQ(&world.Service<Counter>(), &counter);
    world.CreateObject("o").AddComponent<UsesCounterOnDestroy>();
    struct Spy : engine::WorldService {
      explicit Spy(engine::World& w) : counter(&w.Service<Counter>()) {}
      ~Spy() override { *out = counter->uses; }
      Counter* counter;
      int* out = nullptr;
    };
    world.Service<Spy>().out = &usesAtEnd;
  }
  // The object's destruction step ran while the services were still there.
  EXPECT_EQ(usesAtEnd, 1);
}

}  // namespace
