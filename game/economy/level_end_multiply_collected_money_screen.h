// The level-end money multiplier: an arrow swings across a scale of multipliers and the claim
// button's caption follows it. A watched video claims the collected money times the multiplier:
// the label counts up while coins burst out, the coins fly back to the money counter, the total
// counts up by the extra share, the counter punches and the level-end walk moves on.
#pragma once

#include <vector>

#include "game/ui/navigation/ui_screen.h"
#include "platform/animation/animator.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

class LevelEndMultiplyCollectedMoneyScreen : public UIScreen {
 public:
  engine::Ref<engine::Text> MoneyCollectedInTheGameInfoText;
  engine::Ref<engine::Object> Container_MoneyInfo_Transform;
  engine::Ref<engine::RectTransform> collectedMoneyTarget;
  engine::Ref<engine::RectTransform> scatterMoneyBegin;
  const engine::Template* collectedMoneyAnimationPrefab = nullptr;
  engine::Ref<engine::Animator> arrowAnimator;
  engine::Ref<engine::Object> buttonContainer;
  // Filled by the claim button before its first frame.
  engine::Ref<engine::Text> ClaimText;

  static void Describe(engine::TypeDescriptor<LevelEndMultiplyCollectedMoneyScreen>& d);

  void OnSetup() override {}
  void OnPush(const Data* data) override;
  void OnPop() override { PopFinished(); }
  void OnFocus() override {}
  void OnFocusLost() override {}

  // Maps the arrow's local x to the multiplier and the claim caption.
  void ArrowRefresh();
  void ClaimRewardedVideoWatched();

  int ClaimMultiplier() const { return claimMultiplier; }
  size_t CoinCount() const { return _collectedMoneys.size(); }

 protected:
  void OnLateUpdate() override { ArrowRefresh(); }

 private:
  void SpawnCoin();
  void ReturnCoins();

  int claimMultiplier = 1;
  int _startVal = 0;
  int _endVal = 0;
  std::vector<engine::Ref<engine::Object>> _collectedMoneys;
  engine::Rect _canvasRect;
};

// The multiplier for an arrow position, or 0 outside the scale (the multiplier stays as it was).
int MultiplierAt(float x);

}  // namespace game
