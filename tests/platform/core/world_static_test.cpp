/*
 * Statics wrapped in WorldStatic hold their declared start values again for each new world, and a
 * world that is refused leaves the running one's values alone.
 */
#include "platform/core/world_static.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/world.h"

namespace {

// Canaries declared the way the game declares its statics: nothing else resets them.
struct Canary : engine::Tracked {
  static inline engine::WorldStatic<int> count{3};
  static inline engine::WorldStatic<bool> flag{false};
  static inline engine::WorldStatic<engine::Event<int>> changed;
  static inline engine::WorldStatic<engine::Ref<Canary>> instance;
};

void Heard(int) {}

TEST(WorldStaticTest, ASecondWorldMadeAfterTheFirstSeesEveryStaticFresh) {
  // Outlives both worlds, so the empty instance in the second round comes from the reset and not
  // from the target's death.
  Canary kept;
  for (int round = 0; round < 2; ++round) {
    engine::World world;
    EXPECT_EQ(Canary::count, 3) << "round " << round;
    EXPECT_FALSE(Canary::flag);
    EXPECT_TRUE(Canary::changed.Empty());
    EXPECT_FALSE(Canary::instance);
    Canary::count = Canary::count + 4;
    Canary::flag = true;
    Canary::changed.Subscribe<&Heard>();
    Canary::instance = &kept;
    EXPECT_EQ(Canary::count.Get(), 7);
    EXPECT_EQ(Canary::instance.Get(), &kept);
  }
}

TEST(WorldStaticTest, ASecondWorldWhileOneRunsIsRefusedAndTheFirstGoesOn) {
  engine::World first;
  Canary::count = 9;
  // The throwing constructor must leave the statics as they are: a reset would put count back to
  // 3.
  EXPECT_THROW(engine::World second, std::logic_error);
  EXPECT_EQ(engine::World::Current(), &first);
  EXPECT_EQ(Canary::count, 9);
}

}  // namespace
