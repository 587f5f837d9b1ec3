// A screen without content logic: it reports its push and its pop at once. Suits any template
// that needs no code.
#pragma once

#include "game/ui/navigation/ui_screen.h"

namespace game {

class EmptyScreen : public UIScreen {
 public:
  static void Describe(engine::TypeDescriptor<EmptyScreen>& d) { DescribeScreen(d); }

  void OnSetup() override {}
  void OnPush(const Data*) override { PushFinished(); }
  void OnPop() override { PopFinished(); }
  void OnFocus() override {}
  void OnFocusLost() override {}
};

}  // namespace game
