// A test fixture with a headless host on a fresh save directory. Every test starts with the
// game's statics fresh: each new world resets them (engine::WorldStatic).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/content_library.h"
#include "platform/host/host.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // Makes the host on this test's save directory (once) and opens scene 0 of the list.
  engine::Host& Start(std::vector<engine::SceneEntry> buildList);
  // Makes the host without opening a scene.
  engine::Host& MakeHost();
  // The shipped game: every type registered, the shipped content, sounds recorded only, the
  // start-up scene opened. Faults in the content fail the test.
  engine::Host& StartShippedGame();
  // Drops the host (as a quit does), keeping the save directory.
  void StopHost();

  engine::Host& host() { return *host_; }
  engine::World& world() { return host_->world(); }
  std::vector<std::string> Errors() const;
  std::vector<std::string> Warnings() const;

  TempDir saveDir_;
  std::unique_ptr<engine::ContentLibrary> library;
  engine::HostOptions options_;
  std::unique_ptr<engine::Host> host_;
};

}  // namespace testing_support
