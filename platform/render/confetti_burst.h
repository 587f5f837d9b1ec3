// A burst of confetti: small flat pieces thrown up and out from the object, tumbling down under
// gravity and shrinking away within their lifetime, in game time (a paused game holds them in
// the air). Content calls Play, e.g. from the finish gate's trigger:
//
//   {"type": "ConfettiBurst", "count": 80, "speed": 8}
//   {"target": "Finish/Confetti", "method": "Play"}
//
// The pieces are child objects with mesh renderers, made hidden when the component is created,
// so a burst during play allocates nothing. Play again restarts it.
#pragma once

#include <vector>

#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/math/color.h"
#include "platform/math/math.h"

namespace engine {

class ConfettiBurst : public Component {
 public:
  int count = 60;
  // Launch speed in units per second, and how far from straight up a piece may fly (degrees).
  float speed = 7.0f;
  float spread = 55.0f;
  float lifetime = 1.8f;
  // Edge of a piece; pieces are thin cards of this size.
  float size = 0.22f;
  float gravity = 9.81f;
  // Each piece takes one of these at random.
  std::vector<Color> colors{{0.94f, 0.27f, 0.27f}, {0.98f, 0.8f, 0.08f},  {0.13f, 0.77f, 0.37f},
                            {0.23f, 0.51f, 0.96f}, {0.66f, 0.33f, 0.97f}, {0.96f, 0.45f, 0.71f}};

  void Play();
  bool Playing() const { return playing_; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  struct Piece {
    Ref<Object> object;
    Vec3 velocity{0.0f};
    Vec3 spin{0.0f};  // degrees per second about each axis
    Vec3 angles{0.0f};
  };
  void Hide();

  std::vector<Piece> pieces_;
  float age_ = 0;
  bool playing_ = false;
};

}  // namespace engine
