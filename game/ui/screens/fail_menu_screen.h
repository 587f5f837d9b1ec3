// The level-failed screen: retry, and a continue for a rewarded video offered only while one
// can be shown, decided anew at every showing.
#pragma once

#include "game/ui/screens/instant_screen.h"

namespace game {

class FailMenuScreen : public InstantScreen {
 public:
  engine::Ref<engine::Object> Container_MoneyInfo;
  engine::Ref<engine::Object> Button_Settings;
  engine::Ref<engine::Object> Button_Continue;

  static void Describe(engine::TypeDescriptor<FailMenuScreen>& d);

  void OnSetup() override;
  void OnPush(const Data* data) override;

 private:
  void ShowContinue();
};

}  // namespace game
