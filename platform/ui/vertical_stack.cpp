/*
 * Keeps a running distance from the top edge that only shown items advance.
 */
#include "platform/ui/vertical_stack.h"

namespace engine {

void VerticalStack::Arrange() {
  float y = top;
  for (const Ref<RectTransform>& held : items) {
    RectTransform* item = held.Get();
    if (!item || !item->object().ActiveSelf()) continue;
    item->anchorMin.y = item->anchorMax.y = 1.0f;
    item->pivot.y = 1.0f;
    item->anchoredPosition.y = -y;
    // With top 10, spacing 5 and heights 40 and 30, items sit at -10 and -55.
    y += item->sizeDelta.y + spacing;
  }
}

}  // namespace engine
