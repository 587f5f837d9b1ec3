#include "bench/shipped_game.h"

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "game/flow/game_manager.h"
#include "game/flow/m_observer.h"
#include "game/game_types.h"
#include "platform/audio/audio_device.h"
#include "platform/content/engine_types.h"

namespace bench {

namespace {

// A folder of its own for each game, so that no two share a store, even side by side.
std::filesystem::path FreshSaveDir() {
  static int made = 0;
  return std::filesystem::temp_directory_path() /
         ("runner-bench-" + std::to_string(getpid()) + "-" + std::to_string(made++));
}

// The shipped content with every type registered; throws when it has faults.
std::unique_ptr<engine::ContentLibrary> ShippedContent(std::vector<engine::SceneEntry>& list) {
  engine::RegisterEngineTypes(engine::Registry::Global());
  game::RegisterGameTypes(engine::Registry::Global());
  auto library = std::make_unique<engine::ContentLibrary>(RUNNER_CONTENT_DIR);
  list = library->LoadBuildList();
  if (!library->Faults().empty() || list.empty())
    throw std::runtime_error("the shipped content has faults: " +
                             (library->Faults().empty() ? "no scenes" : library->Faults()[0]));
  return library;
}

}  // namespace

int ShippedGame::LevelCount() {
  std::vector<engine::SceneEntry> list;
  ShippedContent(list);
  return static_cast<int>(list.size()) - 1;
}

ShippedGame::ShippedGame() : save_(FreshSaveDir()) {
  std::vector<engine::SceneEntry> list;
  library_ = ShippedContent(list);
  engine::HostOptions options;
  options.saveDir = save_;
  host_ = std::make_unique<engine::Host>(options);
  world().Service<engine::Resources>().Library(library_.get());
  world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Null);
  host_->Start(std::move(list));
  host_->RunFrames(2);  // the loader has opened the saved level, the main menu shows
}

ShippedGame::~ShippedGame() {
  host_.reset();
  library_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(save_, ignored);
}

void ShippedGame::StartLevel(int buildIndex) {
  world().LoadSceneNow(buildIndex);
  host_->RunFrames(2);
  game::M_Observer::OnGameStart.Raise();
  host_->Frame();
  if (!Running())
    throw std::runtime_error("level " + std::to_string(buildIndex) + " did not start");
}

bool ShippedGame::Running() {
  return game::GameManager::GameHasStarted && !game::GameManager::GameHasFailed &&
         !game::GameManager::GameHasFinished;
}

}  // namespace bench
