#include "platform/tween/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/core/object.h"

namespace engine {

namespace detail {

// One tween. Values are kept as Vec4 whatever they are: a float in x, a Vec3 in xyz, a colour
// in rgba, a rotation as Euler degrees in xyz (full turn) or a quaternion in xyzw.
struct TweenRecord {
  enum class Property : uint8_t { LocalPosition, LocalScale, LocalRotation, Value };
  enum class Shape : uint8_t { Lerp, Slerp, Jump, Punch };

  uint32_t slot = 0;
  uint32_t generation = 0;
  bool alive = false;
  // The start value has been read: the delay is over.
  bool started = false;
  Property property = Property::Value;
  Shape shape = Shape::Lerp;
  Ref<const Tracked> target;
  // The transform's owner for transform tweens; the target itself, so alive while it is.
  Object* object = nullptr;
  Vec4 from{0.0f};
  Vec4 to{0.0f};

  float duration = 0;
  float delayLeft = 0;
  // Time into the current loop.
  float elapsed = 0;
  int loops = 1;
  int loop = 0;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  bool realTime = false;

  // Jump: rise and number of arcs. Punch: vector, oscillations and elasticity.
  Vec3 punch{0.0f};
  float power = 0;
  int count = 0;
  float elasticity = 1;
  bool snapping = false;

  // Value tweens, a float or a colour, kept as given so that starting one wraps nothing
  // (no allocation for small callables); without a getter the start value is `from` as given.
  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<engine::Color()> getColor;
  std::function<void(const engine::Color&)> setColor;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
};

}  // namespace detail

namespace {

using Record = detail::TweenRecord;
using Property = Record::Property;
using Shape = Record::Shape;

constexpr float kPi = std::numbers::pi_v<float>;

// Exact at both ends: t = 0 gives a, t = 1 gives b.
template <class V>
V Mix(const V& a, const V& b, float t) {
  return a * (1.0f - t) + b * t;
}

Vec4 ToVec4(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
Quat ToQuat(const Vec4& v) {
  return {v.w, v.x, v.y, v.z};
}

// The punch's offset, as a fraction of the punch vector, at time fraction t: `vibrato` whole
// sine periods under a linearly falling envelope; swings back past the start are scaled by
// elasticity. Zero at t = 1, and never beyond 1 in size.
float PunchWave(float t, int vibrato, float elasticity) {
  const float s = std::sin(2.0f * kPi * static_cast<float>(vibrato) * t);
  return (1.0f - t) * (s < 0 ? s * elasticity : s);
}

Vec3 VectorAt(const Record& r, float p, bool last) {
  const Vec3 from(r.from);
  switch (r.shape) {
    case Shape::Punch:
      return from + r.punch * PunchWave(p, r.count, r.elasticity);
    case Shape::Jump: {
      Vec3 v = Mix(from, Vec3(r.to), p);
      // sin over the fraction of the current arc: exactly zero where an arc ends.
      const float arcs = p * static_cast<float>(r.count);
      v.y += r.power * std::sin(kPi * (arcs - std::floor(arcs)));
      return r.snapping && !last ? glm::round(v) : v;
    }
    case Shape::Lerp:
    case Shape::Slerp:
      break;
  }
  return Mix(from, Vec3(r.to), p);
}

Quat RotationAt(const Record& r, float p) {
  switch (r.shape) {
    case Shape::Slerp:
      return p == 1.0f ? ToQuat(r.to) : glm::slerp(ToQuat(r.from), ToQuat(r.to), p);
    case Shape::Punch:
      return ToQuat(r.from) * QuatFromEuler(r.punch * PunchWave(p, r.count, r.elasticity));
    case Shape::Lerp:
    case Shape::Jump:
      break;
  }
  return QuatFromEuler(Vec3(Mix(r.from, r.to, p)));
}

void ReadStart(Record& r) {
  if (r.property == Property::Value) {
    if (r.getFloat) {
      r.from = Vec4(r.getFloat(), 0.0f, 0.0f, 0.0f);
    } else if (r.getColor) {
      const engine::Color c = r.getColor();
      r.from = Vec4(c.r, c.g, c.b, c.a);
    }
    return;
  }
  const Transform& t = r.object->transform();
  switch (r.property) {
    case Property::LocalPosition:
      r.from = Vec4(t.LocalPosition(), 0.0f);
      break;
    case Property::LocalScale:
      r.from = Vec4(t.LocalScale(), 0.0f);
      break;
    case Property::LocalRotation:
      r.from =
          r.shape == Shape::Lerp ? Vec4(t.LocalEulerAngles(), 0.0f) : ToVec4(t.LocalRotation());
      break;
    case Property::Value:
      break;
  }
}

void Write(Record& r, float p, bool last) {
  if (r.property == Property::Value) {
    const Vec4 v = Mix(r.from, r.to, p);
    if (r.setFloat)
      r.setFloat(v.x);
    else
      r.setColor(engine::Color(v.x, v.y, v.z, v.w));
    return;
  }
  Transform& t = r.object->transform();
  switch (r.property) {
    case Property::LocalPosition:
      t.LocalPosition(VectorAt(r, p, last));
      break;
    case Property::LocalScale:
      t.LocalScale(VectorAt(r, p, last));
      break;
    case Property::LocalRotation:
      t.LocalRotation(RotationAt(r, p));
      break;
    case Property::Value:
      break;
  }
}

// Reads the start value if not yet done, then writes the value at time fraction t of the
// current loop.
void Play(Record& r, float t, bool last) {
  if (!r.started) {
    ReadStart(r);
    r.started = true;
  }
  const bool backwards = r.loopType == LoopType::Yoyo && r.loop % 2 == 1;
  Write(r, Evaluate(r.ease, backwards ? 1.0f - t : t), last);
}

// Ends the tween for its handles; the slot is freed by the next Compact.
void Retire(Record& r) {
  r.alive = false;
  ++r.generation;
}

// Puts the tween into its last loop; an endless one stays in the loop it is in.
void ToLastLoop(Record& r) {
  if (r.loops > 0) r.loop = r.loops - 1;
}

// Runs f in the world's guard; false if it threw (the guard has logged it).
template <class F>
bool Guarded(F&& f) {
  bool done = false;
  World::Guard([&] {
    f();
    done = true;
  });
  return done;
}

}  // namespace

// ---------------------------------------------------------------- runner

TweenRunner::TweenRunner(World& world)
    : world_(world), systemId_(world.AddSystem(SystemPhase::Tweens, [this] { Advance(); })) {
  // Slots for the tweens a level runs at once, made up front: starting one mid-level then
  // allocates nothing.
  slots_.reserve(kSpareSlots);
  free_.reserve(kSpareSlots);
  order_.reserve(kSpareSlots);
  for (uint32_t i = 0; i < kSpareSlots; ++i) {
    slots_.push_back(std::make_unique<Record>());
    free_.push_back(kSpareSlots - 1 - i);
  }
}

TweenRunner::~TweenRunner() {
  world_.RemoveSystem(systemId_);
}

size_t TweenRunner::ActiveCount() const {
  return static_cast<size_t>(std::count_if(order_.begin(), order_.end(),
                                           [this](uint32_t slot) { return slots_[slot]->alive; }));
}

int TweenRunner::Kill(const Tracked& target, bool complete) {
  int ended = 0;
  // Tweens started by completions during this kill are not the ones asked to end.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    Record& r = *slots_[order_[i]];
    if (r.alive && r.target.Get() == &target) {
      End(r, complete);
      ++ended;
    }
  }
  return ended;
}

Tween TweenRunner::Start(Record&& setup) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back(std::make_unique<Record>());
    // Reserved here so that freeing slots while advancing never allocates.
    free_.reserve(slots_.size());
  }
  Record& r = *slots_[slot];
  const uint32_t generation = r.generation;
  r = std::move(setup);
  r.slot = slot;
  r.generation = generation;
  r.alive = true;
  order_.push_back(slot);
  return Tween(*this, slot, generation);
}

Record* TweenRunner::Find(uint32_t slot, uint32_t generation) const {
  if (slot >= slots_.size()) return nullptr;
  Record& r = *slots_[slot];
  return r.alive && r.generation == generation ? &r : nullptr;
}

void TweenRunner::End(Record& r, bool complete) {
  ToLastLoop(r);
  if (complete && r.target && Guarded([&] { Play(r, 1.0f, true); })) {
    Complete(r);
  } else {
    Retire(r);
  }
}

void TweenRunner::Complete(Record& r) {
  // Dead before the callback runs, so the callback may kill or restart anything. Its function
  // stays in the record until Compact, which runs when no callback does.
  Retire(r);
  if (r.onComplete) World::Guard(r.onComplete);
}

void TweenRunner::Advance() {
  const Time& time = world_.time();
  // Tweens started by callbacks during this pass take their first step next frame.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    Record& r = *slots_[order_[i]];
    if (r.alive) Step(r, r.realTime ? time.UnscaledDeltaTime() : time.DeltaTime());
  }
  Compact();
}

void TweenRunner::Step(Record& r, float dt) {
  if (!r.target) {
    Retire(r);
    return;
  }
  if (dt <= 0) return;
  if (r.delayLeft > 0) {
    r.delayLeft -= dt;
    if (r.delayLeft > 0) return;
    // The rest of the frame after the delay counts.
    dt = -r.delayLeft;
    r.delayLeft = 0;
  }

  r.elapsed += dt;
  bool last = r.duration <= 0;
  if (!last && r.elapsed >= r.duration) {
    const int wraps = static_cast<int>(r.elapsed / r.duration);
    r.elapsed = std::max(0.0f, r.elapsed - static_cast<float>(wraps) * r.duration);
    r.loop += wraps;
    last = r.loops > 0 && r.loop >= r.loops;
    // Only the direction of an endless yoyo matters; keeps the count from overflowing.
    if (r.loops < 0) r.loop %= 2;
  }
  if (last) ToLastLoop(r);
  const float t = last ? 1.0f : r.elapsed / r.duration;

  const bool ok = Guarded([&] {
    Play(r, t, last);
    if (r.onUpdate) r.onUpdate();
  });
  if (!ok) {
    Retire(r);
  } else if (last && r.alive) {
    // Unless the update callback has ended it already.
    Complete(r);
  }
}

void TweenRunner::Compact() {
  size_t kept = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    const uint32_t slot = order_[i];
    Record& r = *slots_[slot];
    if (r.alive) {
      order_[kept++] = slot;
      continue;
    }
    r.target = nullptr;
    r.object = nullptr;
    r.getFloat = nullptr;
    r.setFloat = nullptr;
    r.getColor = nullptr;
    r.setColor = nullptr;
    r.onUpdate = nullptr;
    r.onComplete = nullptr;
    free_.push_back(slot);
  }
  order_.resize(kept);
}

// ---------------------------------------------------------------- handle

Tween Tween::SetEase(Ease ease) {
  if (Record* r = Find()) r->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  if (Record* r = Find(); r && !r->started) r->delayLeft = std::max(0.0f, seconds);
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
  if (Record* r = Find()) {
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
  }
  return *this;
}

Tween Tween::SetRealTime(bool realTime) {
  if (Record* r = Find()) r->realTime = realTime;
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) {
  if (Record* r = Find()) r->onUpdate = std::move(callback);
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) {
  if (Record* r = Find()) r->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (Record* r = Find()) runner_.Get()->End(*r, complete);
}

// ---------------------------------------------------------------- starting tweens

namespace {

Record TransformTween(Transform& transform, Property property, Shape shape, float duration) {
  Record r;
  r.target = &transform.object();
  r.object = &transform.object();
  r.property = property;
  r.shape = shape;
  r.duration = duration;
  return r;
}

Tween Run(Transform& transform, Record&& r) {
  return transform.object().world().Service<TweenRunner>().Start(std::move(r));
}

Tween Punch(Transform& transform, Property property, const Vec3& punch, float duration, int vibrato,
            float elasticity) {
  Record r = TransformTween(transform, property, Shape::Punch, duration);
  r.punch = punch;
  r.count = std::max(1, vibrato);
  r.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  r.ease = Ease::Linear;
  return Run(transform, std::move(r));
}

Tween RunValue(const Tracked& target, Record&& r, float duration) {
  World* world = World::Current();
  assert(world && "value tweens run in World::Current(): make the world first");
  r.target = &target;
  r.property = Property::Value;
  r.duration = duration;
  return world->Service<TweenRunner>().Start(std::move(r));
}

}  // namespace

namespace Tweens {

Tween Scale(Transform& transform, const Vec3& to, float duration) {
  Record r = TransformTween(transform, Property::LocalScale, Shape::Lerp, duration);
  r.to = Vec4(to, 0.0f);
  return Run(transform, std::move(r));
}

Tween Rotate(Transform& transform, const Vec3& eulerTo, float duration, RotateMode mode) {
  const bool shortest = mode == RotateMode::Shortest;
  Record r = TransformTween(transform, Property::LocalRotation,
                            shortest ? Shape::Slerp : Shape::Lerp, duration);
  r.to = shortest ? ToVec4(QuatFromEuler(eulerTo)) : Vec4(eulerTo, 0.0f);
  return Run(transform, std::move(r));
}

Tween Jump(Transform& transform, const Vec3& to, float power, int jumps, float duration,
           bool snapping) {
  Record r = TransformTween(transform, Property::LocalPosition, Shape::Jump, duration);
  r.to = Vec4(to, 0.0f);
  r.power = power;
  r.count = std::max(1, jumps);
  r.snapping = snapping;
  return Run(transform, std::move(r));
}

Tween PunchScale(Transform& transform, const Vec3& punch, float duration, int vibrato,
                 float elasticity) {
  return Punch(transform, Property::LocalScale, punch, duration, vibrato, elasticity);
}

Tween PunchRotation(Transform& transform, const Vec3& punch, float duration, int vibrato,
                    float elasticity) {
  return Punch(transform, Property::LocalRotation, punch, duration, vibrato, elasticity);
}

Tween PunchPosition(Transform& transform, const Vec3& punch, float duration, int vibrato,
                    float elasticity) {
  return Punch(transform, Property::LocalPosition, punch, duration, vibrato, elasticity);
}

Tween Float(const Tracked& target, std::function<float()> get, std::function<void(float)> set,
            float to, float duration) {
  Record r;
  r.getFloat = std::move(get);
  r.setFloat = std::move(set);
  r.to = Vec4(to, 0.0f, 0.0f, 0.0f);
  return RunValue(target, std::move(r), duration);
}

Tween Float(const Tracked& target, float from, float to, float duration,
            std::function<void(float)> set) {
  Record r;
  r.setFloat = std::move(set);
  r.from = Vec4(from, 0.0f, 0.0f, 0.0f);
  r.to = Vec4(to, 0.0f, 0.0f, 0.0f);
  return RunValue(target, std::move(r), duration);
}

Tween Color(const Tracked& target, std::function<engine::Color()> get,
            std::function<void(const engine::Color&)> set, const engine::Color& to,
            float duration) {
  Record r;
  r.getColor = std::move(get);
  r.setColor = std::move(set);
  r.to = Vec4(to.r, to.g, to.b, to.a);
  return RunValue(target, std::move(r), duration);
}

int Kill(const Tracked& target, bool complete) {
  World* world = World::Current();
  TweenRunner* runner = world ? world->FindService<TweenRunner>() : nullptr;
  return runner ? runner->Kill(target, complete) : 0;
}

int Kill(const Transform& transform, bool complete) {
  TweenRunner* runner = transform.object().world().FindService<TweenRunner>();
  return runner ? runner->Kill(transform.object(), complete) : 0;
}

}  // namespace Tweens

}  // namespace engine
