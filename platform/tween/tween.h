// Tweens: values that run from where they are to a target over a time, shaped by an ease.
//
//   engine::Tweens::Scale(transform, engine::Vec3(1.25f), 0.2f)
//       .SetEase(engine::Ease::OutElastic)
//       .OnComplete([&transform] { engine::Tweens::Scale(transform, engine::Vec3(1), 0.5f); });
//   engine::Tweens::Kill(transform);  // every tween of that transform, no completion callbacks
//
// Rules a caller can rely on:
// - The world's TweenRunner advances every tween once a frame, in the tween phase, by the
//   frame's game time (standing still at time scale 0) or, with SetRealTime, by real time.
// - A tween reads its start value when it begins, that is on its first step once its delay is
//   over, so a value set between starting the tween and that step is where it starts from.
//   A tween started by a tween callback takes its first step in the next frame.
// - Two tweens on the same value both run; each frame the one started later writes last, so
//   it wins.
// - The last step writes the end value exactly, then the completion callback runs. Callbacks
//   may start tweens, kill tweens (their own too) and destroy objects.
// - A tween names a target: the transform's object for transform tweens, the given Tracked
//   for value tweens. Once the target is destroyed the tween ends silently: no write, no
//   callback. Kill(target) ends the target's tweens without completing them, unless asked to.
// - A tween whose setter or callback throws is logged at error level and ends.
// - Advancing allocates nothing; starting a tween may (its callbacks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/math/color.h"
#include "platform/math/math.h"
#include "platform/tween/ease.h"

namespace engine {

class Tween;
namespace detail {
struct TweenRecord;
}

enum class LoopType {
  Restart,  // every loop starts again from the start value
  Yoyo,     // every other loop runs back from the end value to the start value
};

enum class RotateMode {
  Shortest,  // the shortest way to the target orientation
  FullTurn,  // the Euler angles run to the target as written: 0 to 360 is one whole turn
};

// The world's tweens (world.Service<TweenRunner>()); the Tweens functions start them here.
class TweenRunner : public WorldService, public Tracked {
 public:
  explicit TweenRunner(World& world);
  ~TweenRunner() override;
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;

  // Tweens running or waiting out their delay.
  size_t ActiveCount() const;
  // Ends every tween of the target; with complete, each writes its end value and runs its
  // completion. Returns how many ended.
  int Kill(const Tracked& target, bool complete = false);

  // For the Tweens functions and handles (the record type is private to this library).
  Tween Start(detail::TweenRecord&& setup);
  detail::TweenRecord* Find(uint32_t slot, uint32_t generation) const;
  void End(detail::TweenRecord& r, bool complete);

 private:
  using Record = detail::TweenRecord;
  void Advance();
  void Step(Record& r, float dt);
  void Complete(Record& r);
  void Compact();

  // Slots made with the runner: as many tweens as a level runs at once.
  static constexpr uint32_t kSpareSlots = 64;

  World& world_;
  int systemId_;
  // Slots are reused, and a record never moves, so a callback may start tweens while its own
  // record is in use.
  std::vector<std::unique_ptr<Record>> slots_;
  std::vector<uint32_t> free_;
  // Slots of live tweens in the order they were started: the order they write in.
  std::vector<uint32_t> order_;
};

// A handle to one tween, cheap to copy and safe to keep: once the tween has ended (completed
// or killed), or its world is gone, the handle reads inactive and its calls do nothing.
// Settings apply from the tween's next step.
class Tween {
 public:
  Tween() = default;

  // Running, or waiting out its delay.
  bool Active() const { return Find() != nullptr; }

  Tween SetEase(Ease ease);
  // Seconds to wait before it begins (only before it has begun).
  Tween SetDelay(float seconds);
  // How many times it plays; -1 plays forever (and never completes).
  Tween SetLoops(int loops, LoopType type = LoopType::Restart);
  // Follows real time instead of game time, so it runs on at time scale 0.
  Tween SetRealTime(bool realTime = true);
  // Called after every step's write.
  Tween OnUpdate(std::function<void()> callback);
  // Called once after the end value has been written.
  Tween OnComplete(std::function<void()> callback);
  // Ends the tween; with complete, writes its end value and runs its completion first.
  void Kill(bool complete = false);

 private:
  friend class TweenRunner;
  Tween(TweenRunner& runner, uint32_t slot, uint32_t generation)
      : runner_(&runner), slot_(slot), generation_(generation) {}
  detail::TweenRecord* Find() const {
    const TweenRunner* runner = runner_.Get();
    return runner ? runner->Find(slot_, generation_) : nullptr;
  }

  Ref<TweenRunner> runner_;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// Starting tweens. Transform tweens work on local values and target the transform's object;
// value tweens go through a getter and a setter and target the given Tracked, which should be
// what the setter writes to (a component), so a destroyed target is never written. Value
// tweens run in World::Current().
namespace Tweens {

Tween Scale(Transform& transform, const Vec3& to, float duration);
// Local rotation to Euler angles in degrees.
Tween Rotate(Transform& transform, const Vec3& eulerTo, float duration,
             RotateMode mode = RotateMode::Shortest);
// Local position to `to` in `jumps` arcs, each rising `power` above the straight line (local
// y). With snapping every step but the last is rounded to whole units.
Tween Jump(Transform& transform, const Vec3& to, float power, int jumps, float duration,
           bool snapping = false);

// A punch pushes the value away by `punch` and springs it back to its start, oscillating
// `vibrato` times over the duration with a linearly falling swing; elasticity (0..1) is how
// far each swing goes back past the start. It ends exactly at its start. Punches take the
// Linear ease: the oscillation is their shape.
Tween PunchScale(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);
// `punch` in degrees, applied on top of the start rotation.
Tween PunchRotation(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);
Tween PunchPosition(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);

// From the getter's value at the start to `to`.
Tween Float(const Tracked& target, std::function<float()> get, std::function<void(float)> set,
            float to, float duration);
// From `from` to `to`, whatever the value was.
Tween Float(const Tracked& target, float from, float to, float duration,
            std::function<void(float)> set);
Tween Color(const Tracked& target, std::function<engine::Color()> get,
            std::function<void(const engine::Color&)> set, const engine::Color& to, float duration);

// Ends every tween of the target (an object, a component, any Tracked) in the running world;
// with complete, each writes its end value and runs its completion. Returns how many ended.
int Kill(const Tracked& target, bool complete = false);
// The tweens of this transform, which are those of its object.
int Kill(const Transform& transform, bool complete = false);

}  // namespace Tweens

}  // namespace engine
