// Keeps its object only on the listed platforms: at creation the object is deactivated unless
// the running platform is in `platforms` (an empty list deactivates it everywhere). It runs
// before the other creation steps of its load, so nothing below a removed object starts.
#pragma once

#include <vector>

#include "platform/content/registry.h"
#include "platform/core/application.h"

namespace game {

class ActivateIfPlatform : public engine::Component {
 public:
  static constexpr int kExecutionOrder = -1;

  std::vector<engine::RuntimePlatform> platforms;

  static void Describe(engine::TypeDescriptor<ActivateIfPlatform>& d) {
    d.Field("platforms", &ActivateIfPlatform::platforms);
  }

 protected:
  void OnCreate() override;
};

}  // namespace game
