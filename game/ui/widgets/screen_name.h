// A label that shows the name of the object it sits under, once, before its first frame; a
// designer's aid for telling screens apart.
#pragma once

#include "platform/content/registry.h"
#include "platform/ui/text.h"

namespace game {

class ScreenName : public engine::Component {
 public:
  engine::Ref<engine::Text> ScrenNameText;

  static void Describe(engine::TypeDescriptor<ScreenName>& d) {
    d.Field("ScrenNameText", &ScreenName::ScrenNameText);
  }

 protected:
  void OnFirstFrame() override;
};

}  // namespace game
