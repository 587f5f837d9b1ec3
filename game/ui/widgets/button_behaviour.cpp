/*
 * Connects a UI button's click to a component for as long as the component is enabled. The button
 * reference is settled in OnCreate, OnEnable attaches the handler and OnDisable clears it.
 */
#include "game/ui/widgets/button_behaviour.h"

#include "game/services/m_haptic.h"

namespace game {

void button_click::TakeButton(engine::Component& owner, engine::Ref<engine::Button>& button) {
  // A reference already set wins over the lookup. If the object has no button either, the
  // reference stays unset and Attach and Clear do nothing.
  if (!button) button = owner.GetComponent<engine::Button>();
}

void button_click::Attach(const engine::Ref<engine::Button>& button,
                          std::function<void()> handler) {
  engine::Button* b = button.Get();
  if (!b) return;
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener(std::move(handler));
}

void button_click::Clear(const engine::Ref<engine::Button>& button) {
  if (engine::Button* b = button.Get()) b->onClick.RemoveAllListeners();
}

void ButtonBehaviour::CurrentButtonOnClick() {
  if (M_Haptic* haptic = M_Haptic::I()) haptic->ButtonClick();
}

void ButtonBehaviour::OnCreate() {
  button_click::TakeButton(*this, currentButton);
}

void ButtonBehaviour::OnEnable() {
  // Through the virtual slot, so the most derived click runs.
  button_click::Attach(currentButton, [this] { CurrentButtonOnClick(); });
  OnEnableVirtual();
}

void ButtonBehaviour::OnDisable() {
  button_click::Clear(currentButton);
  OnDisableVirtual();
}

}  // namespace game
