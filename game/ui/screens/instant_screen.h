// A screen that finishes its push and its pop at once and does nothing on focus changes; the
// base of every screen of the game loop, which shows or hides parts of its layout by the
// feature switches when it is set up.
#pragma once

#include "game/ui/navigation/ui_screen.h"

namespace game {

class InstantScreen : public UIScreen {
 public:
  void OnPush(const Data*) override { PushFinished(); }
  void OnPop() override { PopFinished(); }
  void OnFocus() override {}
  void OnFocusLost() override {}

 protected:
  // Activates or deactivates a part of the layout; a part the template lacks is skipped.
  static void Show(const engine::Ref<engine::Object>& part, bool shown) {
    if (engine::Object* o = part.Get()) o->SetActive(shown);
  }
};

}  // namespace game
