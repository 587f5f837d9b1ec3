// Advancing tweens must not allocate: every operator new of this program is counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace {
// Counts the test framework's allocations as well, so the test compares two readings and not the
// total.
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  // malloc may return null for a size of 0, where operator new must return a valid pointer; hence
  // at least 1 byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  // The array form goes through the single form, so it is counted once.
  return ::operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
// The sized forms must be replaced too, so that each block from malloc goes back through free.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

namespace Tweens = engine::Tweens;
using engine::Vec3;

class Meter : public engine::Component {
 public:
  float value = 0;
  engine::Color color;
};

TEST(TweenAllocationTest, AdvancingRunningAndEndingTweensAllocatesNothing) {
  engine::World world;
  int completions = 0;
  int updates = 0;
  std::vector<engine::Object*> objects;
  for (int i = 0; i < 16; ++i) {
    engine::Object& o = world.CreateObject("Coin");
    Meter& meter = o.AddComponent<Meter>();
    engine::Transform& t = o.transform();
    // Durations run from 0.5 s to 2.0 s. The longest jump, with its delay of 0.2 s, ends after 2.2
    // s, inside the counted 2.5 s.
    const float d = 0.5f + 0.1f * static_cast<float>(i);
    Tweens::Scale(t, Vec3(2.0f), d).SetEase(engine::Ease::OutElastic).OnComplete([&completions] {
      ++completions;
    });
    Tweens::Rotate(t, Vec3(0, 0, 360), d, engine::RotateMode::FullTurn).SetLoops(-1);
    Tweens::Jump(t, Vec3(1, 2, 3), 1.0f, 2, d, true).SetDelay(0.2f);
    Tweens::PunchRotation(t, Vec3(5.0f), d);
    Tweens::Float(
        meter, [&meter] { return meter.value; }, [&meter](float v) { meter.value = v; }, 1.0f, d)
        .OnUpdate([&updates] { ++updates; });
    Tweens::Color(
        meter, [&meter] { return meter.color; },
        [&meter](const engine::Color& c) { meter.color = c; }, engine::Color::Clear(), d);
    objects.push_back(&o);
  }
  // One frame runs before the count starts, so first-time work is left out. The delayed jumps
  // still begin inside the counted frames.
  world.Frame(1.0f / 60);

  const long before = allocations;
  for (int frame = 0; frame < 150; ++frame) {  // 2.5 s: every finite tween ends
    world.Frame(1.0f / 60);
    // Killing, with and without completing, frees slots inside the counted frames too.
    if (frame == 10) Tweens::Kill(*objects[0]);
    if (frame == 20) Tweens::Kill(objects[1]->transform(), true);
  }
  const long during = allocations - before;

  EXPECT_EQ(during, 0);
  // 15 completions are due: 16 scale tweens less the one of the first object, which is killed
  // without completing.
  EXPECT_GT(completions, 10);  // tweens did end inside the counted frames
  EXPECT_GT(updates, 100);
  // 16 endless turns less the two that were killed.
  EXPECT_EQ(world.Service<engine::TweenRunner>().ActiveCount(), 14u);  // the endless turns
}

}  // namespace
