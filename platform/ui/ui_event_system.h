// The UI's pointer dispatch, one per world (world.Service<UIEventSystem>(); the first canvas
// makes it). It reads the touch library's events in the input phase, after the touch library's
// own pass: every finger reaches the touch library untouched, over UI or not, and every finger
// is also a pointer of the UI, with a press, click and drag of its own (its id is the finger's),
// so a second finger presses a button while the first one drags.
//
// A press goes to the topmost element under the pointer (HitTest); notifications then go to
// handlers found from that element upwards (pointer_event.h):
//   - down: PointerDown;
//   - moves: once the pointer is dragThreshold pixels or more from where it went down, the press
//     can no longer click; if an object from the element upwards handles any drag notification,
//     the nearest such gets BeginDrag, then Drag for this and every later move;
//   - up: PointerUp; then PointerClick when the pointer never passed the threshold and the
//     element under the release has the same click handler; then EndDrag if a drag began.
// Handlers are chosen when the pointer goes down. A press on an element whose groups are not
// interactable, or on nothing, notifies nothing, and a release over such an element is no
// click; an object deactivated during a press gets nothing more. Every handler call runs inside
// the world's guard. Without input nothing runs; hit tests happen only at presses and releases.
#pragma once

#include <vector>

#include "platform/core/world.h"
#include "platform/math/math.h"
#include "platform/ui/pointer_event.h"

namespace engine {

class Touch;

class UIEventSystem : public WorldService {
 public:
  explicit UIEventSystem(World& world);
  ~UIEventSystem() override;
  UIEventSystem(const UIEventSystem&) = delete;
  UIEventSystem& operator=(const UIEventSystem&) = delete;

  // Pixels the pointer must move from where it went down before a drag begins.
  float dragThreshold = 10.0f;

  struct Hit {
    // The object of the topmost raycast-target graphic under the point, or nullptr.
    Object* object = nullptr;
    // Its groups let it take notifications.
    bool interactable = false;
  };
  // Searches every active screen-space root canvas, topmost first: higher sorting order, then
  // the later root canvas, then the later element in the tree (a child over its parent, a later
  // sibling over an earlier one). Only enabled graphics with raycastTarget count, on active
  // objects whose groups are hittable (canvas_group.h); world-space canvases are not searched.
  Hit HitTest(Vec2 screenPosition) const;
  // Whether a press at the centre of the object's screen rectangle would reach it or an element
  // inside it: false while a scene load is pending (presses then reach nothing), when it is
  // inactive, on a world-space canvas or none, hidden (a group at alpha 0), in a group that blocks
  // no raycasts or is not interactable, has no raycast target there, or lies under another element.
  // Scripts use it to refuse clicks a player could not do.
  bool ReceivesPointer(const Object& object) const;

 private:
  // A finger on the screen, from its press to its release.
  struct Pointer {
    int id = 0;
    bool passedThreshold = false;
    bool dragging = false;
    Vec2 pressPosition{0.0f};
    Vec2 position{0.0f};
    Ref<Object> upTarget, clickTarget, dragTarget;

    PointerEvent MakeEvent(Vec2 delta) const;
  };

  void Step();
  void Press(Pointer& p, Vec2 position);
  void Move(Pointer& p, Vec2 position);
  void Release(Pointer& p, Vec2 position);
  Pointer* Pressed(int id);

  World& world_;
  Touch& touch_;
  int systemId_;
  // The pressed pointers, in the order they went down.
  std::vector<Pointer> pointers_;
};

}  // namespace engine
