// Lowers the render resolution on screens taller than a reference canvas, so large screens do
// not draw more pixels than the game needs. The reference canvas exists only to be measured and
// is destroyed once it has been.
#pragma once

#include "game/flow/manager.h"
#include "platform/content/registry.h"

namespace engine {
class RectTransform;
}

namespace game {

class M_Quality : public Manager<M_Quality> {
 public:
  static constexpr std::string_view kObjectName = "M_Quality";

  engine::Ref<engine::RectTransform> ReferanceCanvas;
  // The render size chosen at start; any scene value is overwritten.
  int width = 0;
  int height = 0;

  static void Describe(engine::TypeDescriptor<M_Quality>& d);

 protected:
  void OnCreate() override { StoreInstance(); }
  void OnFirstFrame() override;
};

}  // namespace game
