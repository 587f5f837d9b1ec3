// A piece of behaviour attached to a scene object. Subclasses override the lifecycle steps they
// need, as protected members (the world finds out at AddComponent which ones a class overrides,
// so a component without a per-frame step costs nothing per frame).
//
// Order for one component: OnCreate (once, when its object is first active), OnEnable,
// OnFirstFrame (once, at the start of the frame after it was enabled), then every frame
// OnFixedStep / OnUpdate / OnLateUpdate, contact callbacks, and OnDisable, OnDestroy at the end.
//
// Within one scene load or template instance the creation steps run in creation order, except
// that a type may ask to go earlier or later with an execution order (default 0, lower first;
// equal orders keep creation order), for a step that decides whether the rest of its object
// starts at all:
//   class PlatformFilter : public engine::Component {
//    public:
//     static constexpr int kExecutionOrder = -1;
//   };
// Components added outside a load are created at once, whatever their order.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace engine {

class Object;
class Transform;
class World;
class Collider;
struct Collision;

// Every handler a component subscribes with itself as target ends with it (Subscriber).
class Component : public Tracked, public Subscriber {
 public:
  Component() = default;
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  // The component's own switch; a disabled component gets no per-frame steps.
  bool Enabled() const { return enabled_; }
  void Enabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not yet torn down.
  bool ActiveAndEnabled() const { return live_; }

  template <class T>
  T* GetComponent() const;

  // Starts a timed routine on this component; it runs at once up to its first wait.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  // Lifecycle entry points, for the world and for objects; each runs at most when it should.
  enum Hook : uint8_t {
    kHookFirstFrame = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kHookFixedStep = 8,
  };

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnFirstFrame() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnFixedStep() {}
  virtual void OnCollisionBegin(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class Object;
  template <class T>
  friend struct HookProbe;

  Object* object_ = nullptr;
  uint8_t hooks_ = 0;
  int16_t executionOrder_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  // Positions in the world's per-frame lists, or -1.
  int32_t startIndex_ = -1;
  int32_t updateIndex_ = -1;
  int32_t lateIndex_ = -1;
  int32_t fixedIndex_ = -1;
};

// The execution order T declares, or 0.
template <class T>
constexpr int16_t ExecutionOrderOf() {
  if constexpr (requires { T::kExecutionOrder; })
    return static_cast<int16_t>(T::kExecutionOrder);
  else
    return 0;
}

// Which lifecycle steps T overrides. Hooks must be protected (or public) for the probe.
template <class T>
struct HookProbe : T {
  static constexpr uint8_t Mask() {
    uint8_t m = 0;
    if (!std::is_same_v<decltype(&HookProbe::OnFirstFrame), void (Component::*)()>)
      m |= Component::kHookFirstFrame;
    if (!std::is_same_v<decltype(&HookProbe::OnUpdate), void (Component::*)()>)
      m |= Component::kHookUpdate;
    if (!std::is_same_v<decltype(&HookProbe::OnLateUpdate), void (Component::*)()>)
      m |= Component::kHookLateUpdate;
    if (!std::is_same_v<decltype(&HookProbe::OnFixedStep), void (Component::*)()>)
      m |= Component::kHookFixedStep;
    return m;
  }
};

}  // namespace engine
