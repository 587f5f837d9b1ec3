// A choice of one of several options (the A/B group picker). Code sets the value and listens
// for changes; interactable says whether the player may pick.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/listener_list.h"

namespace engine {

class Dropdown : public Component {
 public:
  std::vector<std::string> options;
  // Index of the chosen option. Set by the content; code writes it through SetValue or
  // SetValueWithoutNotify, which keep it within the options.
  int value = 0;
  bool interactable = true;
  ListenerList<int> onValueChanged;

  // Clamps to an option (0 with none) and notifies when the value changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
};

}  // namespace engine
