// Keeps the manager root alive across scene loads; any later copy of the root removes itself
// with everything under it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/world_static.h"

namespace game {

class DontDestroy : public engine::Component {
 protected:
  void OnCreate() override;

 private:
  // Set once the first root has been kept; never reset by the game, fresh in a new world.
  static inline engine::WorldStatic<bool> created{false};
};

}  // namespace game
