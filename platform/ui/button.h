// A button: a click on it (see UIEventSystem) calls its onClick listeners while it is
// interactable. A non-interactable button still takes the click, so an element behind or
// above it does not get it.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/listener_list.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class Button : public Component, public PointerClickHandler {
 public:
  bool interactable = true;
  ListenerList<> onClick;

  void OnPointerClick(const PointerEvent&) override {
    if (interactable) onClick.Invoke();
  }
};

}  // namespace engine
