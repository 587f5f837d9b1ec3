// Debug-only UI: outside debug mode the object destroys itself, with everything under it, at
// creation. A scene without M_Config counts as not in debug mode.
#pragma once

#include "platform/core/component.h"

namespace game {

class DebugContainer : public engine::Component {
 protected:
  void OnCreate() override;
};

}  // namespace game
