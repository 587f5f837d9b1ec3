#include "platform/ui/ui_event_system.h"

#include <vector>

#include "platform/input/touch.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace engine {

namespace {

bool IsRaycastTarget(const Object& o) {
  for (const auto& c : o.Components())
    if (const auto* g = dynamic_cast<const Graphic*>(c.get());
        g && g->ActiveAndEnabled() && g->raycastTarget)
      return true;
  return false;
}

Object* ParentOf(const Object& o) {
  Transform* parent = o.transform().Parent();
  return parent ? &parent->object() : nullptr;
}

template <class... Handler>
bool Handles(const Object& o) {
  for (const auto& c : o.Components())
    if (c->ActiveAndEnabled() && (dynamic_cast<const Handler*>(c.get()) || ...)) return true;
  return false;
}

// The nearest object from `from` upwards with a live component implementing any of Handler.
template <class... Handler>
Object* HandlerOf(Object* from) {
  for (Object* o = from; o; o = ParentOf(*o))
    if (Handles<Handler...>(*o)) return o;
  return nullptr;
}

template <class Handler>
void Send(const Ref<Object>& target, void (Handler::*notify)(const PointerEvent&),
          const PointerEvent& e) {
  Object* o = target.Get();
  if (!o) return;
  // Components of an object deactivated meanwhile are not ActiveAndEnabled: it gets nothing.
  // Index loop: a handler may add components to the object; those wait for the next event.
  const size_t count = o->Components().size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = o->Components()[i].get();
    if (!c->ActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<Handler*>(c)) World::Guard([&] { (h->*notify)(e); });
  }
}

}  // namespace

UIEventSystem::UIEventSystem(World& world)
    : world_(world),
      touch_(world.Service<Touch>()),
      systemId_(world.AddSystem(SystemPhase::Input, [this] { Step(); })) {}

UIEventSystem::~UIEventSystem() {
  world_.RemoveSystem(systemId_);
}

UIEventSystem::Hit UIEventSystem::HitTest(Vec2 screenPosition) const {
  Hit best;
  int bestOrder = 0;
  Vec2 point(0.0f);  // in the canvas units of the root canvas being walked
  WalkCanvases(
      world_,
      [&](const Object&, const Canvas& canvas) {
        if (canvas.renderMode != RenderMode::ScreenSpace) return false;
        point = screenPosition / canvas.ScaleFactor();
        return true;
      },
      [&](const CanvasElement& e) {
        // The cheap tests first: most elements are not under the point. A later element at
        // the same order is drawn above an earlier one, so it takes the hit.
        if (e.frame.CanvasRect().Contains(point) && e.groups.Hittable() &&
            (!best.object || e.order >= bestOrder) && IsRaycastTarget(e.object)) {
          best = {&e.object, e.groups.interactable};
          bestOrder = e.order;
        }
      });
  return best;
}

bool UIEventSystem::ReceivesPointer(const Object& object) const {
  if (!object.ActiveInHierarchy() || world_.SceneLoadPending()) return false;
  const Canvas* root = RootCanvasOf(object);
  if (!root || root->renderMode != RenderMode::ScreenSpace) return false;
  const Hit hit = HitTest(ScreenRectOf(object).Center());
  return hit.object && hit.interactable && hit.object->transform().IsChildOf(object.transform());
}

void UIEventSystem::Step() {
  for (const FingerEvent& e : touch_.FrameEvents()) {
    Pointer* p = Pressed(e.index);
    switch (e.kind) {
      case FingerEventKind::Down:
        // A press while a level change builds would act on the level that is going.
        if (p || world_.SceneLoadPending()) break;
        pointers_.push_back({});
        pointers_.back().id = e.index;
        Press(pointers_.back(), e.screenPosition);
        break;
      case FingerEventKind::Move:
        if (p) Move(*p, e.screenPosition);
        break;
      case FingerEventKind::Up:
        if (!p) break;
        Release(*p, e.screenPosition);
        // Found again: only this loop adds or removes pointers, but the handlers ran meanwhile.
        std::erase_if(pointers_, [&e](const Pointer& q) { return q.id == e.index; });
        break;
    }
  }
}

UIEventSystem::Pointer* UIEventSystem::Pressed(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

PointerEvent UIEventSystem::Pointer::MakeEvent(Vec2 delta) const {
  return {id, position, pressPosition, delta, dragging};
}

void UIEventSystem::Press(Pointer& p, Vec2 position) {
  p.pressPosition = p.position = position;
  const Hit hit = HitTest(position);
  Object* from = hit.interactable ? hit.object : nullptr;
  p.upTarget = HandlerOf<PointerUpHandler>(from);
  p.clickTarget = HandlerOf<PointerClickHandler>(from);
  p.dragTarget = HandlerOf<BeginDragHandler, DragHandler, EndDragHandler>(from);
  Send(Ref<Object>(HandlerOf<PointerDownHandler>(from)), &PointerDownHandler::OnPointerDown,
       p.MakeEvent(Vec2(0.0f)));
}

void UIEventSystem::Move(Pointer& p, Vec2 position) {
  const Vec2 delta = position - p.position;
  p.position = position;
  if (!p.passedThreshold && glm::distance(position, p.pressPosition) >= dragThreshold) {
    p.passedThreshold = true;
    if (p.dragTarget) {
      p.dragging = true;
      Send(p.dragTarget, &BeginDragHandler::OnBeginDrag, p.MakeEvent(delta));
    }
  }
  if (p.dragging) Send(p.dragTarget, &DragHandler::OnDrag, p.MakeEvent(delta));
}

void UIEventSystem::Release(Pointer& p, Vec2 position) {
  if (position != p.position) Move(p, position);
  const PointerEvent e = p.MakeEvent(Vec2(0.0f));
  Send(p.upTarget, &PointerUpHandler::OnPointerUp, e);
  if (!p.passedThreshold && p.clickTarget) {
    const Hit hit = HitTest(position);
    if (hit.interactable && HandlerOf<PointerClickHandler>(hit.object) == p.clickTarget.Get())
      Send(p.clickTarget, &PointerClickHandler::OnPointerClick, e);
  }
  if (p.dragging) Send(p.dragTarget, &EndDragHandler::OnEndDrag, e);
}

}  // namespace engine
