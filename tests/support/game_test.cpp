#include "tests/support/game_test.h"

#include "game/game_types.h"
#include "platform/audio/audio_device.h"
#include "platform/content/engine_types.h"

#include "game/economy/m_money.h"
#include "game/economy/m_upgrade.h"
#include "game/flow/dont_destroy.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_config.h"
#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"
#include "game/gameplay/camera_follow.h"
#include "game/gameplay/hazard.h"
#include "game/gameplay/player_controller.h"
#include "game/services/m_ab.h"
#include "game/services/m_ads.h"
#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "game/services/m_quality.h"
#include "game/ui/navigation/m_menu.h"
#include "game/ui/navigation/ui_manager.h"

namespace testing_support {

void ResetGameStatics() {
  game::M_Observer::ResetStatics();
  game::M_Level::ResetStatics();
  game::M_LevelLoader::ResetStatics();
  game::M_Config::ResetStatics();
  game::M_Data::ResetStatics();
  game::GameManager::ResetStatics();
  game::DontDestroy::ResetStatics();
  game::M_Money::ResetStatics();
  game::M_Upgrade::ResetStatics();
  game::M_Ads::ResetStatics();
  game::M_Audio::ResetStatics();
  game::M_Haptic::ResetStatics();
  game::M_AB::ResetStatics();
  game::M_Quality::ResetStatics();
  game::M_Menu::ResetStatics();
  game::UIManager::ResetStatics();
  game::PlayerController::ResetStatics();
  game::CameraFollow::ResetStatics();
  game::Hazard::ResetStatics();
}

GameTest::GameTest() {
  ResetGameStatics();
  options_.saveDir = saveDir_.path();
}

GameTest::~GameTest() {
  host_.reset();
  ResetGameStatics();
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
  MakeHost();
  world().Service<engine::Resources>().Library(library.get());
  world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Null);
  return Start(std::move(list));
}

void GameTest::StopHost() {
  host_.reset();
  ResetGameStatics();
}

std::vector<std::string> GameTest::Errors() const {
  return host_->log().Texts(engine::LogLevel::Error);
}

std::vector<std::string> GameTest::Warnings() const {
  return host_->log().Texts(engine::LogLevel::Warning);
}

}  // namespace testing_support
