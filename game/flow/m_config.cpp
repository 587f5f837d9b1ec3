#include "game/flow/m_config.h"

namespace game {

void M_Config::OnFirstFrame() {
  world().time().TargetFrameRate(60);
}

}  // namespace game
