#include "game/game_statics.h"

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

namespace game {

void ResetGameStatics() {
  M_Observer::ResetStatics();
  M_Level::ResetStatics();
  M_LevelLoader::ResetStatics();
  M_Config::ResetStatics();
  M_Data::ResetStatics();
  GameManager::ResetStatics();
  DontDestroy::ResetStatics();
  M_Money::ResetStatics();
  M_Upgrade::ResetStatics();
  M_Ads::ResetStatics();
  M_Audio::ResetStatics();
  M_Haptic::ResetStatics();
  M_AB::ResetStatics();
  M_Quality::ResetStatics();
  M_Menu::ResetStatics();
  UIManager::ResetStatics();
  PlayerController::ResetStatics();
  CameraFollow::ResetStatics();
  Hazard::ResetStatics();
}

}  // namespace game
