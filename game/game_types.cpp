#include "game/game_types.h"

#include "game/economy/m_money.h"
#include "game/flow/dont_destroy.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_config.h"
#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/m_level_loader.h"
#include "game/flow/m_observer.h"
#include "game/services/m_ads.h"
#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"

namespace game {

void RegisterGameTypes(engine::Registry& r) {
  engine::RegisterEnum<Tutorial_Type>({{"None", Tutorial_Type::None},
                                       {"DragToPlay", Tutorial_Type::DragToPlay},
                                       {"SwipeToPlay", Tutorial_Type::SwipeToPlay}});
  r.Add<DontDestroy>("DontDestroy");
  r.Add<M_Ads>("M_Ads");
  r.Add<M_Audio>("M_Audio");
  r.Add<M_Haptic>("M_Haptic");
  r.Add<GameManager>("GameManager");
  r.Add<M_Config>("M_Config");
  r.Add<M_Data>("M_Data");
  r.Add<M_Level>("M_Level");
  r.Add<M_LevelLoader>("M_LevelLoader");
  r.Add<M_Money>("M_Money");
  r.Add<M_Observer>("M_Observer");
}

}  // namespace game
