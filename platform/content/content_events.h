// Hooks for content to call registered operations at moments of its choosing: when an object
// starts, and when a tagged collider enters a trigger. Listeners are set in the file
// (listener_codec.h), so a floating caption can play a sound and a finish gate a fanfare
// without code of their own.
#pragma once

#include <string>

#include "platform/physics/collider.h"
#include "platform/ui/listener_list.h"

namespace engine {

class OnStartEvent : public Component {
 public:
  ListenerList<> onStart;

 protected:
  void OnFirstFrame() override { onStart.Invoke(); }
};

class TriggerEvent : public Component {
 public:
  // Only colliders whose object has this tag count; empty: any.
  std::string tag;
  ListenerList<> onTriggerEnter;

 protected:
  void OnTriggerEnter(Collider& other) override {
    if (tag.empty() || other.object().CompareTag(tag)) onTriggerEnter.Invoke();
  }
};

}  // namespace engine
