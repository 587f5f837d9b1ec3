// What the UI's pointer dispatch tells the components of the element under the pointer, and
// the interfaces a component implements to hear it:
//
//   class DragArea : public engine::Component, public engine::BeginDragHandler {
//    protected:
//     void OnBeginDrag(const engine::PointerEvent& e) override { ... }
//   };
//
// A notification goes to the nearest object, from the element hit upwards, with an enabled
// component implementing its interface, and there to every such component in component order.
// See UIEventSystem for when each one comes.
#pragma once

#include "platform/math/math.h"

namespace engine {

struct PointerEvent {
  int pointerId = 0;
  // Screen pixels, origin at the bottom-left corner.
  Vec2 position{0.0f};
  // Where the pointer went down.
  Vec2 pressPosition{0.0f};
  // Movement since the pointer's previous event.
  Vec2 delta{0.0f};
  // A drag has begun during this press.
  bool dragging = false;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEvent& e) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEvent& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEvent& e) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEvent& e) = 0;
};

}  // namespace engine
