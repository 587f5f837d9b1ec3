// Holds the unlock data asset set in the scene; the level-end unlock screen reads it.
#pragma once

#include "game/flow/manager.h"

namespace game {

struct UnlockSystemData;

class M_Data : public Manager<M_Data> {
 public:
  static constexpr std::string_view kObjectName = "M_Data";

  const game::UnlockSystemData* UnlockSystemData = nullptr;

 protected:
  void OnCreate() override { StoreInstance(); }
};

}  // namespace game
