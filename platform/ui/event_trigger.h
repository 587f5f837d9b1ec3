// Lists of callbacks per pointer notification, for elements that need no class of their own.
// It takes every kind of notification on its object, also the kinds whose list is empty, so
// none of them goes on to a parent.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/listener_list.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class EventTrigger : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler {
 public:
  ListenerList<const PointerEvent&> onPointerDown;
  ListenerList<const PointerEvent&> onPointerUp;
  ListenerList<const PointerEvent&> onPointerClick;
  ListenerList<const PointerEvent&> onBeginDrag;
  ListenerList<const PointerEvent&> onDrag;
  ListenerList<const PointerEvent&> onEndDrag;

  void OnPointerDown(const PointerEvent& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(const PointerEvent& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(const PointerEvent& e) override { onPointerClick.Invoke(e); }
  void OnBeginDrag(const PointerEvent& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(const PointerEvent& e) override { onDrag.Invoke(e); }
  void OnEndDrag(const PointerEvent& e) override { onEndDrag.Invoke(e); }
};

}  // namespace engine
