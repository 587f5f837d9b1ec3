// Keeps the manager root alive across scene loads; any later copy of the root removes itself
// with everything under it.
#pragma once

#include "platform/core/component.h"

namespace game {

class DontDestroy : public engine::Component {
 public:
  static void ResetStatics() { created = false; }

 protected:
  void OnCreate() override;

 private:
  // Set once the first root has been kept; never reset by the game.
  static inline bool created = false;
};

}  // namespace game
