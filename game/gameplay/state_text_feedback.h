// The floating copy of the stage caption that pops up on each evolution. Its template's own
// animation calls DestroyObject when it ends.
#pragma once

#include "platform/content/registry.h"
#include "platform/ui/text.h"

namespace game {

class StateTextFeedback : public engine::Component {
 public:
  engine::Ref<engine::Text> Text;

  static void Describe(engine::TypeDescriptor<StateTextFeedback>& d) {
    d.Field("Text", &StateTextFeedback::Text)
        .Method("DestroyObject", &StateTextFeedback::DestroyObject);
  }

  void ShowFeedback(const std::string& message, const engine::Color& color) {
    if (engine::Text* text = Text.Get()) {
      text->text = message;
      text->color = color;
    }
  }
  void DestroyObject() { world().Destroy(object()); }
};

}  // namespace game
