// The level-end money multiplier: an arrow swings across a scale of multipliers and the claim
// button's caption follows it. A watched video claims the collected money times the multiplier:
// the label counts up while coins burst out, the coins fly back to the money counter, the total
// counts up by the extra share, the counter punches and the level-end walk moves on.
#pragma once

#include <optional>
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

  // Maps the arrow's local x to the multiplier and the claim caption; from the claim on, both
  // keep what it pays.
  void ArrowRefresh();
  // The claim button's press: the band the caption shows now is the one a watched video pays,
  // wherever the arrow has moved by the time the answer comes.
  void ClaimPressed() { pressedMultiplier_ = claimMultiplier; }
  void ClaimRewardedVideoWatched();

  int ClaimMultiplier() const { return claimMultiplier; }
  size_t CoinCount() const { return _collectedMoneys.size(); }

 protected:
  void OnLateUpdate() override { ArrowRefresh(); }

 private:
  void SpawnCoin();
  void ReturnCoins();

  int claimMultiplier = 1;
  std::optional<int> pressedMultiplier_;
  bool claimed_ = false;
  int _startVal = 0;
  int _endVal = 0;
  std::vector<engine::Ref<engine::Object>> _collectedMoneys;
  engine::Rect _canvasRect;
};

// The multiplier for an arrow position, or 0 outside the scale (the multiplier stays as it was).
int MultiplierAt(float x);

// A count-up's value at eased progress t from `from` to `to`, exact at both ends and between
// them for any 32-bit amounts (a float tween of the amounts is not above 2^24), truncated toward
// `from` so it never passes either end.
int CountUpValue(int from, int to, float t);

}  // namespace game
