/*
 * Turns queued finger events into finger states and callbacks once a frame, in the input phase.
 * Step applies the queue, raises the update and up events, then drops lifted fingers and readies
 * the rest for the next frame.
 */
#include "platform/input/touch.h"

namespace engine {

Touch::Touch(World& world)
    : world_(world), systemId_(world.AddSystem(SystemPhase::Input, [this] { Step(); })) {}

Touch::~Touch() {
  world_.RemoveSystem(systemId_);
}

void Touch::FingerDown(int index, Vec2 screenPosition) {
  queue_.push_back({FingerEventKind::Down, index, screenPosition});
}

void Touch::FingerMove(int index, Vec2 screenPosition) {
  queue_.push_back({FingerEventKind::Move, index, screenPosition});
}

void Touch::FingerUp(int index, Vec2 screenPosition) {
  queue_.push_back({FingerEventKind::Up, index, screenPosition});
}

// Skips a lifted finger, which stays listed until Step ends, so a Down after an Up in the same
// frame starts a new entry.
Finger* Touch::Held(int index) {
  for (Finger& f : fingers_)
    if (f.index == index && !f.wentUp) return &f;
  return nullptr;
}

void Touch::Step() {
  frameEvents_.clear();
  if (queue_.empty() && fingers_.empty()) return;
  // Events injected by handlers during this pass wait for the next frame.
  applying_.swap(queue_);
  for (const FingerEvent& e : applying_) Apply(e);
  applying_.clear();

  // Handlers only queue events, so the list stays put while they run.
  for (const Finger& f : fingers_) World::Guard([&] { OnFingerUpdate.Raise(f); });
  // A finger that goes down and up within one frame still gets down, update and up, in that order.
  for (const Finger& f : fingers_)
    if (f.wentUp) World::Guard([&] { OnFingerUp.Raise(f); });

  std::erase_if(fingers_, [](const Finger& f) { return f.wentUp; });
  for (Finger& f : fingers_) {
    // Done after the callbacks, so handlers still see the previous frame's position beside the new
    // one.
    f.lastScreenPosition = f.screenPosition;
    f.wentDown = false;
  }
}

void Touch::Apply(const FingerEvent& e) {
  Finger* held = Held(e.index);
  if (e.kind == FingerEventKind::Down) {
    // A repeated Down is dropped without reaching frameEvents_, as is a Move or Up for a finger
    // not held.
    if (held) return;
    fingers_.push_back(
        {e.index, e.screenPosition, e.screenPosition, e.screenPosition, true, false});
    frameEvents_.push_back(e);
    const Finger& f = fingers_.back();
    World::Guard([&] { OnFingerDown.Raise(f); });
    return;
  }
  if (!held) return;
  held->screenPosition = e.screenPosition;
  held->wentUp = e.kind == FingerEventKind::Up;
  frameEvents_.push_back(e);
}

}  // namespace engine
