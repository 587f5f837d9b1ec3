// A component type's execution order: within one scene load or template instance, creation
// steps run by order, lower first, and in creation order among equals.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "tests/platform/core/recorder.h"

namespace {

using core_test::journal;
using core_test::Recorder;
using Steps = std::vector<std::string>;

// Runs before a plain Recorder, which sorts between this and Late.
struct Early : Recorder {
  static constexpr int kExecutionOrder = -1;
  using Recorder::Recorder;
};
struct Late : Recorder {
  static constexpr int kExecutionOrder = 5;
  using Recorder::Recorder;
};

class ExecutionOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  engine::LogRecorder log;
  engine::World world;
};

// The components are added as late, a1, early1, a2, early2. Sorted, early1 and early2 come first,
// then a1 and a2, then late; equal orders keep the sequence of adding even across objects. The
// create and enable steps of one component stay together.
TEST_F(ExecutionOrderTest, ASceneLoadCreatesLowerOrdersFirstAndKeepsCreationOrderAmongEquals) {
  world.SetBuildList({{"s", [](engine::World& w) {
                         engine::Object& a = w.CreateObject("a");
                         a.AddComponent<Late>("late");
                         a.AddComponent<Recorder>("a1");
                         w.CreateObject("b").AddComponent<Early>("early1");
                         a.AddComponent<Recorder>("a2");
                         w.CreateObject("c").AddComponent<Early>("early2");
                       }}});
  world.LoadSceneNow(0);
  EXPECT_EQ(journal,
            (Steps{"early1:create", "early1:enable", "early2:create", "early2:enable", "a1:create",
                   "a1:enable", "a2:create", "a2:enable", "late:create", "late:enable"}));
}

TEST_F(ExecutionOrderTest, AnEarlyStepThatDeactivatesItsObjectKeepsTheRestOfItFromStarting) {
  const engine::Template t("t", [](engine::World& w, engine::Transform* parent) -> engine::Object& {
    engine::Object& root = w.CreateObject("root", parent);
    root.AddComponent<Recorder>("root");
    // The hook can be set after AddComponent because creation waits until the whole template is
    // built; outside a load OnCreate would already have run.
    root.AddComponent<Early>("early").onCreate = [&root] { root.SetActive(false); };
    w.CreateObject("child", &root.transform()).AddComponent<Recorder>("child");
    return root;
  });
  engine::Object& made = world.Instantiate(t);
  EXPECT_EQ(journal, Steps{"early:create"});
  journal.clear();
  // The orders no longer count here: root comes before early, as it was added. The early component
  // gets enable alone, since its creation step has already run.
  made.SetActive(true);
  // Activation later creates what waited, object by object as usual.
  EXPECT_EQ(journal,
            (Steps{"root:create", "root:enable", "early:enable", "child:create", "child:enable"}));
}

// There is nothing to sort when each creation runs inside its own AddComponent, so plain comes
// before early.
TEST_F(ExecutionOrderTest, OutsideALoadEachComponentIsCreatedWhenAdded) {
  engine::Object& o = world.CreateObject("o");
  o.AddComponent<Recorder>("plain");
  o.AddComponent<Early>("early");
  EXPECT_EQ(journal, (Steps{"plain:create", "plain:enable", "early:create", "early:enable"}));
}

}  // namespace
