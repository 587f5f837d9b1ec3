// Holds the player's A/B group (every player is in Control) and, in debug mode, shows it in a
// dropdown; also offers the debug wipe of every stored value.
#pragma once

#include <cstdint>

#include "game/flow/manager.h"
#include "platform/content/registry.h"

namespace engine {
class Dropdown;
}

namespace game {

enum class AB : int32_t { Control = 0, ChildCount = 1, Optimized = 2 };

class M_AB : public Manager<M_AB> {
 public:
  static constexpr std::string_view kObjectName = "M_AB";

  AB CurrentAB = AB::Control;
  engine::Ref<engine::Dropdown> ABChangeDropdown;

  static void Describe(engine::TypeDescriptor<M_AB>& d);

  bool IsWinAB(AB aB) const;
  // Deletes every stored value, keeps only "Debug_AB", and quits.
  void ChangeAB();

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
};

}  // namespace game
