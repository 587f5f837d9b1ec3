// For components whose object must carry another: the one already there, or a new one.
#pragma once

#include "platform/core/object.h"

namespace game {

template <class T>
T& RequireComponent(engine::Component& owner) {
  if (T* found = owner.GetComponent<T>()) return *found;
  return owner.object().AddComponent<T>();
}

}  // namespace game
