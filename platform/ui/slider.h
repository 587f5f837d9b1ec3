// A value within a range (the settings switches sit at 0 or 1). Components drive it; the slider
// does not follow the pointer itself, so a component reading it on a click sees what it set.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/listener_list.h"

namespace engine {

class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  // Set by the content; code writes it through SetValue or SetValueWithoutNotify, which keep it
  // within the range.
  float value = 0.0f;
  ListenerList<float> onValueChanged;

  // Clamps into the range and notifies when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
};

}  // namespace engine
