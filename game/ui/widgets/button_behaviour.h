// The base of every pressable button of the game's screens: while the component is enabled the
// UI button's click calls CurrentButtonOnClick, whose base gives the button-press haptic
// feedback. A concrete button overrides it, calls the base first, then does its one thing.
//
//   class Button_Retry : public ButtonBehaviour {
//    public:
//     void CurrentButtonOnClick() override {
//       ButtonBehaviour::CurrentButtonOnClick();
//       ...
//     }
//   };
#pragma once

#include <functional>

#include "platform/content/registry.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"

namespace game {

// The click wiring both button bases share. Clearing takes every listener code attached to
// the click, not only ours, so a handler is never attached twice; listeners bound in the
// content stay.
namespace button_click {
// Fills an unset reference with the button on the component's own object.
void TakeButton(engine::Component& owner, engine::Ref<engine::Button>& button);
void Attach(const engine::Ref<engine::Button>& button, std::function<void()> handler);
void Clear(const engine::Ref<engine::Button>& button);
}  // namespace button_click

class ButtonBehaviour : public engine::Component {
 public:
  engine::Ref<engine::Button> currentButton;

  template <class T>
  static void Describe(engine::TypeDescriptor<T>& d) {
    d.Field("currentButton", &ButtonBehaviour::currentButton);
  }

  // What a click does; the base asks M_Haptic for the button-press feedback.
  virtual void CurrentButtonOnClick();

 protected:
  // Run at the end of the enabled and of the disabled step.
  virtual void OnEnableVirtual() {}
  virtual void OnDisableVirtual() {}

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
