// Something the UI draws on an element. A graphic with raycastTarget set takes the pointer in
// its element's whole rectangle: its colour (even fully transparent), sprite and fill do not
// change the hit area. A bare Graphic draws nothing, which makes it an invisible hit area.
#pragma once

#include "platform/core/component.h"
#include "platform/math/color.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
};

}  // namespace engine
