// Holds the unlock data asset set in the scene; the level-end unlock screen reads it.
#pragma once

#include "game/flow/manager.h"
#include "platform/content/registry.h"

namespace game {

struct UnlockSystemData;

class M_Data : public Manager<M_Data> {
 public:
  static constexpr std::string_view kObjectName = "M_Data";

  engine::Ref<game::UnlockSystemData> UnlockSystemData;

  static void Describe(engine::TypeDescriptor<M_Data>& d);

 protected:
  void OnCreate() override { StoreInstance(); }
};

}  // namespace game
