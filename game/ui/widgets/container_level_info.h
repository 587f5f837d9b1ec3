// The level label: shows "Level " and the displayed level number, filled when it is enabled and
// following every change while it is.
#pragma once

#include <string>

#include "platform/content/registry.h"
#include "platform/ui/text.h"

namespace game {

class Container_LevelInfo : public engine::Component {
 public:
  static void Describe(engine::TypeDescriptor<Container_LevelInfo>& d);

  void FakeLevelNumberChanged(int levelNumber, const std::string& levelNumberText);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::Text> levelInfoText;
};

}  // namespace game
