/*
 * Registers the one asset reference of M_Data under its member name.
 */
#include "game/flow/m_data.h"

#include "game/flow/unlock_system_data.h"

namespace game {

void M_Data::Describe(engine::TypeDescriptor<M_Data>& d) {
  d.Field("UnlockSystemData", &M_Data::UnlockSystemData);
}

}  // namespace game
