#include "game/game_types.h"

#include "game/economy/level_end_multiply_collected_money_screen.h"
#include "game/economy/level_end_unlock_screen.h"
#include "game/economy/m_money.h"
#include "game/economy/unlock_system_data.h"
#include "game/flow/dont_destroy.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_config.h"
#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"
#include "game/gameplay/camera_follow.h"
#include "game/gameplay/collectible_character.h"
#include "game/gameplay/launch.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/player_follower_camera_target.h"
#include "game/gameplay/state_text_feedback.h"
#include "game/services/m_ab.h"
#include "game/services/m_ads.h"
#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "game/services/m_quality.h"
#include "game/ui/navigation/m_menu.h"
#include "game/ui/navigation/ui_manager.h"
#include "game/ui/screens/empty_screen.h"
#include "game/ui/screens/example_menu_screen.h"
#include "game/ui/screens/example_popup_screen.h"

namespace game {

void RegisterGameTypes(engine::Registry& r) {
  using engine::RegisterEnum;
  RegisterEnum<Tutorial_Type>({{"None", Tutorial_Type::None},
                               {"DragToPlay", Tutorial_Type::DragToPlay},
                               {"SwipeToPlay", Tutorial_Type::SwipeToPlay}});
  RegisterEnum<AB>(
      {{"Control", AB::Control}, {"ChildCount", AB::ChildCount}, {"Optimized", AB::Optimized}});
  RegisterEnum<PlayerAnimatorState>({{"Idle", PlayerAnimatorState::Idle},
                                     {"Walk", PlayerAnimatorState::Walk},
                                     {"Win", PlayerAnimatorState::Win},
                                     {"Lose", PlayerAnimatorState::Lose}});
  r.Add<CameraFollow>("CameraFollow");
  r.Add<CameraTargetBehaviour>("CameraTargetBehaviour");
  r.Add<CollectibleCharacter>("CollectibleCharacter");
  r.Add<DontDestroy>("DontDestroy");
  r.Add<EmptyScreen>("EmptyScreen");
  r.Add<ExampleMenuScreen>("ExampleMenuScreen");
  r.Add<ExamplePopupScreen>("ExamplePopupScreen");
  r.Add<LevelEndMultiplyCollectedMoneyScreen>("LevelEndMultiplyCollectedMoneyScreen");
  r.Add<LevelEndUnlockScreen>("LevelEndUnlockScreen");
  r.Add<M_AB>("M_AB").Method("ChangeAB", &M_AB::ChangeAB);
  r.Add<M_Ads>("M_Ads");
  r.Add<M_Audio>("M_Audio");
  r.Add<M_Haptic>("M_Haptic")
      .Method("HapticToogle", &M_Haptic::HapticToogle)
      .Method("ButtonClick", &M_Haptic::ButtonClick)
      .Method("ConfetiHit", &M_Haptic::ConfetiHit)
      .Method("ImpactFeedbackLight", &M_Haptic::ImpactFeedbackLight);
  r.Add<GameManager>("GameManager");
  r.Add<M_Config>("M_Config");
  r.Add<M_Data>("M_Data");
  r.Add<M_Level>("M_Level");
  r.Add<M_LevelLoader>("M_LevelLoader");
  r.Add<M_Menu>("M_Menu");
  r.Add<M_Money>("M_Money");
  r.Add<Launch>("Launch");
  r.Add<PlayerCharacter>("PlayerCharacter");
  r.Add<PlayerController>("PlayerController");
  r.Add<PlayerFollowerCameraTarget>("PlayerFollowerCameraTarget");
  r.Add<StateTextFeedback>("StateTextFeedback");
  r.Add<TestRandomPosition>("TestRandomPosition");
  r.Add<UnlockSystemData>("UnlockSystemData");
  r.Add<M_Observer>("M_Observer");
  r.Add<M_Quality>("M_Quality");
  r.Add<UIManager>("UIManager");
}

}  // namespace game
