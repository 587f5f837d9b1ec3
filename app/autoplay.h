// A bot that plays the game through the player's input path: it starts each level with the
// start control on the main menu, steers towards the nearest matching character ahead and away
// from other kinds, presses through every level-end screen and the next-level button, and
// answers rewarded panels with "watched". The program runs it with --autoplay.
#pragma once

#include "platform/host/host.h"

namespace app {

class AutoplayBot {
 public:
  explicit AutoplayBot(engine::Host& host) : host_(host) {}
  // Gives this frame's input; call before each frame.
  void Step();
  long LevelsStarted() const { return levelsStarted_; }

 private:
  bool Press(const char* name);
  void Steer();

  engine::Host& host_;
  // Frames to wait before the next press, so screens and animations can run.
  int cooldown_ = 0;
  bool steering_ = false;
  long levelsStarted_ = 0;
};

}  // namespace app
