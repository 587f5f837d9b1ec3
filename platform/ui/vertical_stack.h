// Stacks UI elements from the top of this element down, one under the other, skipping those
// that are hidden, so a hidden row leaves no hole. Each listed element keeps its own height
// (sizeDelta.y) and horizontal layout; the stack sets its vertical anchors and position every
// frame, before drawing.
#pragma once

#include <vector>

#include "platform/ui/rect_transform.h"

namespace engine {

class VerticalStack : public Component {
 public:
  std::vector<Ref<RectTransform>> items;
  float top = 0.0f;      // canvas units from this element's top edge to the first item
  float spacing = 0.0f;  // between two shown items

  void Arrange();

 protected:
  void OnLateUpdate() override { Arrange(); }
};

}  // namespace engine
