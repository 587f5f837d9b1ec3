// A static that every new world starts fresh. Each one registers itself when it is made, and
// making a World puts them all back as they were declared, so no list of resets is kept by hand
// and a static declared this way cannot be forgotten:
//
//   static inline engine::WorldStatic<bool> GameHasStarted{false};
//   static inline engine::WorldStatic<engine::Event<>> OnGameStart;   // cleared
//   static inline engine::WorldStatic<engine::Ref<GameManager>> _instance;   // emptied
//
// A class type is the static itself (its members are reached as before) and comes back cleared
// (Clear()) or made anew; any other type converts to its value and comes back to its first one.
// For statics only: a world must never meet one that has gone.
#pragma once

#include <type_traits>
#include <utility>

namespace engine {

// The register of every WorldStatic.
class WorldStatics {
 public:
  // Every registered static back to its first value; the world's constructor calls it.
  static void ResetAll();
  using Reset = void (*)(void*);
  static void Register(void* self, Reset reset);
  static void Unregister(void* self);
};

template <class T, bool = std::is_class_v<T>>
class WorldStatic;

template <class T>
class WorldStatic<T, true> : public T {
 public:
  WorldStatic() { WorldStatics::Register(this, &ResetOne); }
  ~WorldStatic() { WorldStatics::Unregister(this); }
  WorldStatic(const WorldStatic&) = delete;
  WorldStatic& operator=(const WorldStatic&) = delete;
  using T::operator=;

 private:
  static void ResetOne(void* self) {
    T& value = *static_cast<WorldStatic*>(self);
    if constexpr (requires { value.Clear(); })
      value.Clear();
    else
      value = T();
  }
};

template <class T>
class WorldStatic<T, false> {
 public:
  explicit WorldStatic(T initial = T()) : value_(initial), initial_(initial) {
    WorldStatics::Register(this, &ResetOne);
  }
  ~WorldStatic() { WorldStatics::Unregister(this); }
  WorldStatic(const WorldStatic&) = delete;
  WorldStatic& operator=(const WorldStatic&) = delete;

  operator T() const { return value_; }
  T Get() const { return value_; }
  WorldStatic& operator=(T value) {
    value_ = value;
    return *this;
  }

 private:
  static void ResetOne(void* self) {
    auto& s = *static_cast<WorldStatic*>(self);
    s.value_ = s.initial_;
  }

  T value_;
  T initial_;
};

}  // namespace engine
