// The start screen's two tutorial areas: a drag that begins on one starts the level. They act
// alike; there are two so the start screen can show one of two differently drawn hints. A tap
// without a drag does nothing.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/pointer_event.h"

namespace game {

class TutorialStartArea : public engine::Component, public engine::BeginDragHandler {
 public:
  // Raises OnGameStart on every drag, also a second one before the start screen goes.
  void OnBeginDrag(const engine::PointerEvent& e) override;
};

class Container_TutorialDragToPlay : public TutorialStartArea {};
class Container_TutorialSwipeToPlay : public TutorialStartArea {};

}  // namespace game
