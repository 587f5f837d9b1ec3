// The shipped game started headless for a benchmark, as the program starts it: every type
// registered, the shipped content and build list, sounds to the null device, the start-up scene
// opened (managers, then the level the save chooses), on a save directory of its own that goes
// when the benchmark ends.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/content/content_library.h"
#include "platform/host/host.h"

namespace bench {

class ShippedGame {
 public:
  ShippedGame();
  ~ShippedGame();
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;

  engine::Host& host() { return *host_; }
  engine::World& world() { return host_->world(); }
  // Shipped levels are build indices 1 to LevelCount(); this reads the build list without
  // starting a game, so it can run while another world is up.
  static int LevelCount();
  // Opens the level now and runs until its runner is on the track and started.
  void StartLevel(int buildIndex);
  // The level has started and has neither failed nor finished.
  static bool Running();

 private:
  std::filesystem::path save_;
  std::unique_ptr<engine::ContentLibrary> library_;
  std::unique_ptr<engine::Host> host_;
};

}  // namespace bench
