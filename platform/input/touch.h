// The touch library: every finger on the screen, seen by whoever subscribes, also over UI.
//
//   auto& touch = world().Service<engine::Touch>();
//   touch.OnFingerDown.Subscribe<&Runner::OnFingerDown>(this);   // void OnFingerDown(const
//   Finger&)
//
// The host (window, headless script, tests) injects raw events with FingerDown / FingerMove /
// FingerUp; they are queued and applied in the next input phase of the world's frame, before
// the UI's pointer dispatch, which reads the same events from FrameEvents().
//
// One input pass: the queued events in order (a down raises OnFingerDown at once, moves and ups
// only record the position), then OnFingerUpdate once for every finger that was on the screen
// this frame (the frame it went down and the frame it went up included, even without a move),
// then OnFingerUp for every finger lifted this frame. A finger that goes down and up within one
// frame gets all three. Each raise runs inside the world's guard.
//
// Screen positions are pixels with the origin at the bottom-left corner, y up; the host turns
// its window coordinates into these. The UI uses the same coordinates.
#pragma once

#include <vector>

#include "platform/core/event.h"
#include "platform/core/world.h"
#include "platform/math/math.h"

namespace engine {

// A finger as the notifications show it.
struct Finger {
  // The id the host gave it (0 for the mouse or the first finger).
  int index = 0;
  Vec2 screenPosition{0.0f};
  // Where it went down.
  Vec2 startScreenPosition{0.0f};
  // Where it was at the previous frame's update (its down position in its first frame).
  Vec2 lastScreenPosition{0.0f};
  // It went down this frame.
  bool wentDown = false;
  // It is lifted this frame; this frame's notifications are its last.
  bool wentUp = false;

  Vec2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
};

enum class FingerEventKind { Down, Move, Up };

// A raw event as the host gave it.
struct FingerEvent {
  FingerEventKind kind;
  int index;
  Vec2 screenPosition;
};

class Touch : public WorldService {
 public:
  explicit Touch(World& world);
  ~Touch() override;
  Touch(const Touch&) = delete;
  Touch& operator=(const Touch&) = delete;

  // Raw input, applied in the next input phase. A down for a finger that is already down, and a
  // move or up for a finger that is not, are ignored.
  void FingerDown(int index, Vec2 screenPosition);
  void FingerMove(int index, Vec2 screenPosition);
  void FingerUp(int index, Vec2 screenPosition);

  Event<const Finger&> OnFingerDown;
  Event<const Finger&> OnFingerUpdate;
  Event<const Finger&> OnFingerUp;

  // The fingers on the screen, in the order they went down.
  const std::vector<Finger>& Fingers() const { return fingers_; }
  // The raw events applied in this frame's input pass, in order (ignored ones left out).
  const std::vector<FingerEvent>& FrameEvents() const { return frameEvents_; }

 private:
  void Step();
  void Apply(const FingerEvent& event);
  // The finger with this id that is on the screen and not lifted this frame.
  Finger* Held(int index);

  World& world_;
  int systemId_;
  std::vector<FingerEvent> queue_, applying_, frameEvents_;
  std::vector<Finger> fingers_;
};

}  // namespace engine
