// A screen without content logic: it reports its push and its pop at once. Suits any template
// that needs no code.
#pragma once

#include "game/ui/screens/instant_screen.h"

namespace game {

class EmptyScreen : public InstantScreen {
 public:
  static void Describe(engine::TypeDescriptor<EmptyScreen>& d) { DescribeScreen(d); }

  void OnSetup() override {}
};

}  // namespace game
