/*
 * Puts the player in the Control group on the first frame and lets the group dropdown be seen in
 * debug mode alone. OnCreate hides the dropdown's container outside debug; OnFirstFrame then shows
 * the current group in it, locked against input.
 */
#include "game/services/m_ab.h"

#include <algorithm>

#include "game/flow/m_config.h"
#include "game/flow/store.h"
#include "platform/ui/dropdown.h"

namespace game {

void M_AB::Describe(engine::TypeDescriptor<M_AB>& d) {
  d.Field("ABChangeDropdown", &M_AB::ABChangeDropdown);
}

namespace {
bool Debugging() {
  const M_Config* config = M_Config::I();
  // A missing config counts as not debugging.
  return config && config->IsDebug;
}
}  // namespace

void M_AB::OnCreate() {
  StoreInstance();
  if (Debugging()) return;
  if (engine::Dropdown* dropdown = ABChangeDropdown.Get())
    if (engine::Transform* container = dropdown->transform().Parent())
      container->object().SetActive(false);
}

void M_AB::OnFirstFrame() {
  CurrentAB = AB::Control;
  Store().SetInt("UserAB", 2);
  if (!Debugging()) return;
  if (engine::Dropdown* dropdown = ABChangeDropdown.Get()) {
    // Set without notification, so showing the group does not fire the dropdown's change handlers.
    dropdown->SetValueWithoutNotify(static_cast<int>(CurrentAB));
    dropdown->interactable = false;
  }
}

bool M_AB::IsWinAB(AB) const {
  return false;
}

void M_AB::ChangeAB() {
  // The wipe has to come first, or it would delete the key written below.
  Store().DeleteAll();
  const int shown = ABChangeDropdown ? ABChangeDropdown->value : 0;
  Store().SetInt("Debug_AB", std::clamp(shown, 0, 0));
  world().application().Quit();
}

}  // namespace game
