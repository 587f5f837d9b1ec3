/*
 * Builds the engine host on demand over a per-test save directory and opens scenes in it. The
 * shipped game's library is lent to the world as a raw pointer, so the fixture keeps owning it.
 * After StopHost, the next start makes a new host on the same saves.
 */
#include "tests/support/game_test.h"

#include "game/game_types.h"
#include "platform/audio/audio_device.h"
#include "platform/content/engine_types.h"

namespace testing_support {

GameTest::GameTest() {
  options_.saveDir = saveDir_.path();
}

GameTest::~GameTest() {
  host_.reset();
}

engine::Host& GameTest::MakeHost() {
  if (!host_) host_ = std::make_unique<engine::Host>(options_);
  return *host_;
}

engine::Host& GameTest::Start(std::vector<engine::SceneEntry> buildList) {
  MakeHost().Start(std::move(buildList));
  return *host_;
}

engine::Host& GameTest::StartShippedGame() {
  engine::RegisterEngineTypes(engine::Registry::Global());
  game::RegisterGameTypes(engine::Registry::Global());
  library = std::make_unique<engine::ContentLibrary>(RUNNER_CONTENT_DIR);
  std::vector<engine::SceneEntry> list = library->LoadBuildList();
  EXPECT_EQ(library->Faults(), std::vector<std::string>{});
  // world() dereferences the host, so it has to exist here; the library and audio output are set
  // before Start opens a scene.
  MakeHost();
  world().Service<engine::Resources>().Library(library.get());
  world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Null);
  return Start(std::move(list));
}

void GameTest::StopHost() {
  host_.reset();
}

std::vector<std::string> GameTest::Errors() const {
  return host_->log().Texts(engine::LogLevel::Error);
}

std::vector<std::string> GameTest::Warnings() const {
  return host_->log().Texts(engine::LogLevel::Warning);
}

}  // namespace testing_support
