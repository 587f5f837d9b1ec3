/*
 * Clamping setters for two widgets, where the notifying one wraps the silent one and compares
 * values after clamping.
 */
#include <algorithm>

#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"

namespace engine {

void Slider::SetValue(float v) {
  const float old = value;
  SetValueWithoutNotify(v);
  if (value != old) onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
  // Ordering the bounds first lets a reversed range work, as std::clamp needs low <= high.
  value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Dropdown::SetValue(int v) {
  const int old = value;
  SetValueWithoutNotify(v);
  if (value != old) onValueChanged.Invoke(value);
}

void Dropdown::SetValueWithoutNotify(int v) {
  // An empty option list gives last 0, so value becomes 0.
  const int last = std::max(static_cast<int>(options.size()) - 1, 0);
  value = std::clamp(v, 0, last);
}

}  // namespace engine
