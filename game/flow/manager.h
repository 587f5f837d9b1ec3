// The accessor pattern shared by every M_ manager and the single-instance components.
//
// A manager derives from Manager<Self> and names its object:
//   class M_Level : public Manager<M_Level> {
//    public:
//     static constexpr std::string_view kObjectName = "M_Level";
//   };
// M_Level::II is the stored instance; M_Level::I() returns it while it lives, and otherwise
// finds the active object named kObjectName and stores its component.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/core/world_static.h"

namespace game {

// Thrown where the game needs a manager the running scenes lack, which the content checks
// refuse: content that reached the world another way gets this line, not a null dereference.
class MissingManager : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
class Manager : public engine::Component {
 public:
  static inline engine::WorldStatic<engine::Ref<T>> II;

  static T* I() {
    if (T* stored = II.Get()) return stored;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::Object* object = world->Find(T::kObjectName);
    if (!object) return nullptr;
    II = object->GetComponent<T>();
    return II.Get();
  }

  // For a caller that cannot go on without it: I(), or MissingManager when there is none.
  static T* Need() {
    if (T* found = I()) return found;
    throw MissingManager("the game needs " + std::string(T::kObjectName) +
                         " on an active object named \"" + std::string(T::kObjectName) +
                         "\", and the running scenes have none");
  }

 protected:
  void StoreInstance() { II = static_cast<T*>(this); }
};

// For GameManager, PlayerController and CameraFollow: the first live instance is kept. Call at
// creation; a later copy destroys its own object and this returns false.
template <class T>
bool KeepFirstInstance(engine::Ref<T>& instance, T& self) {
  if (T* kept = instance.Get(); kept && kept != &self) {
    self.world().Destroy(self.object());
    return false;
  }
  instance = &self;
  return true;
}

}  // namespace game
