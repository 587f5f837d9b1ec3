// The one walk of the canvas trees that drawing and pointer dispatch both use, so that what a
// player sees on top is what a finger hits: root canvases in creation order, each tree in
// pre-order, an element later in the walk above an earlier one of the same sorting order, and a
// nested canvas with overrideSorting starting an order of its own for its subtree. Inactive
// objects and disabled nested canvases are left out with everything under them.
#pragma once

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace engine {

// What the walk knows of one element.
struct CanvasElement {
  Object& object;
  const RectFrame& frame;
  const GroupState& groups;
  int order;  // its sorting order: the root canvas's or the nearest overriding nested canvas's
};

namespace canvas_walk_detail {

template <class Visit>
void Walk(Object& o, const RectFrame& frame, const GroupState& groups, int order, Visit& visit) {
  visit(CanvasElement{o, frame, groups, order});
  for (Transform* t : o.transform().Children()) {
    Object& child = t->object();
    if (!child.ActiveSelf()) continue;
    int childOrder = order;
    if (const auto* canvas = child.GetComponent<Canvas>()) {
      if (!canvas->Enabled()) continue;
      if (canvas->overrideSorting) childOrder = canvas->sortingOrder;
    }
    Walk(child, frame.Child(child), groups.Under(child), childOrder, visit);
  }
}

}  // namespace canvas_walk_detail

// Calls root(object, canvas) for every live root canvas in creation order; when it returns
// true, visit(element) follows for every element of that canvas's tree, the root first.
template <class Root, class Visit>
void WalkCanvases(const World& world, Root&& root, Visit&& visit) {
  for (const auto& owned : world.Objects()) {
    Object& o = *owned;
    const Canvas* canvas = o.GetComponent<Canvas>();
    if (!canvas || !canvas->ActiveAndEnabled() || !canvas->IsRoot() || !root(o, *canvas)) continue;
    canvas_walk_detail::Walk(o, *FrameOf(o), GroupsOf(o), canvas->sortingOrder, visit);
  }
}

}  // namespace engine
