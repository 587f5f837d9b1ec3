/*
 * Carries the claim from a moving arrow to a credited payout. OnPush resets the claim state, and
 * ArrowRefresh then keeps claimMultiplier in step with the arrow until claimed_ stops it.
 * ClaimRewardedVideoWatched fixes the multiplier, and from there the work is a chain of tweens:
 * the label's count-up spawns coins through SpawnCoin, its completion calls ReturnCoins, and the
 * last completion there asks M_Menu for the next screen. The coins are shared through
 * _collectedMoneys, which the count-up fills and ReturnCoins walks.
 */
#include "game/economy/level_end_multiply_collected_money_screen.h"

#include "game/economy/level_end_buttons.h"
#include "game/economy/m_money.h"
#include "game/flow/saturating.h"
#include "game/ui/navigation/m_menu.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace game {

namespace {
// A jump of a UI element's anchored position: a straight line to `to` plus one arc of `power`
// canvas units. UI layout follows anchored positions, not the transform's.
// The start is read at the first step, after any delay, like every tween's.
engine::Tween JumpAnchored(engine::RectTransform& rect, engine::Vec2 to, float power,
                           float duration) {
  // Held behind a shared pointer so that each copy of the step function sees the start stored by
  // the first step.
  auto start = std::make_shared<std::optional<engine::Vec2>>();
  engine::Ref<engine::RectTransform> moved(&rect);
  return engine::Tweens::Float(rect, 0.0f, 1.0f, duration, [moved, start, to, power](float t) {
    engine::RectTransform* r = moved.Get();
    if (!r) return;
    if (!*start) *start = r->anchoredPosition;
    // At t = 0.5 the sine is 1, so a power of 600 puts the element 600 units above the straight
    // line; at t = 0 and t = 1 the arc adds practically nothing.
    r->anchoredPosition =
        **start + (to - **start) * t + engine::Vec2(0, power * std::sin(3.14159265f * t));
  });
}
}  // namespace

void LevelEndMultiplyCollectedMoneyScreen::Describe(
    engine::TypeDescriptor<LevelEndMultiplyCollectedMoneyScreen>& d) {
  using S = LevelEndMultiplyCollectedMoneyScreen;
  DescribeScreen(d);
  d.Field("MoneyCollectedInTheGameInfoText", &S::MoneyCollectedInTheGameInfoText)
      .Field("Container_MoneyInfo_Transform", &S::Container_MoneyInfo_Transform)
      .Field("collectedMoneyTarget", &S::collectedMoneyTarget)
      .Field("scatterMoneyBegin", &S::scatterMoneyBegin)
      .Field("collectedMoneyAnimationPrefab", &S::collectedMoneyAnimationPrefab)
      .Field("arrowAnimator", &S::arrowAnimator)
      .Field("buttonContainer", &S::buttonContainer);
}

// Each band takes its upper bound and leaves out its lower one, so a border belongs to exactly one
// band: 250 gives 3 but -250 gives 2, and 50 gives 5 but -50 gives 4. The scale itself ends at
// 350, which still gives 2, while -350 gives 0.
int MultiplierAt(float x) {
  // Each band is open at its inner edge for positive x and at its outer edge for negative x.
  auto in = [x](float inner, float outer) {
    return (x > inner && x <= outer) || (x > -outer && x <= -inner);
  };
  if (in(250, 350)) return 2;
  if (in(150, 250)) return 3;
  if (in(50, 150)) return 4;
  if (x > -50 && x <= 50) return 5;
  return 0;
}

int CountUpValue(int from, int to, float t) {
  const double progress = std::clamp(static_cast<double>(t), 0.0, 1.0);
  // Taken in double because the difference of two ints may not fit an int. Counting down from 10
  // to 5 at t = 0.5, the step of -2.5 is cut to -2 and the result is 8.
  const double span = static_cast<double>(to) - from;
  return static_cast<int>(from + std::trunc(span * progress));
}

void LevelEndMultiplyCollectedMoneyScreen::OnPush(const Data*) {
  PushFinished();
  claimed_ = false;
  pressedMultiplier_.reset();
  // The caption is right in the frame of the push, before the claim button's first frame.
  if (!ClaimText)
    if (auto* claim =
            object().GetComponentInChildren<Button_LevelEndMultiplyCollectedMoney_Claim>(true))
      ClaimText = claim->claimText;
  M_Money* money = M_Money::I();
  // Nothing collected means nothing to multiply: the walk moves on at once, and the arrow, label
  // and buttons are left alone.
  if (!money || money->MoneyCollectedInTheGame == 0) {
    if (M_Menu* menu = M_Menu::I()) menu->GoToNextScreen();
    return;
  }
  // A claim stops the arrow and hides the buttons, so a later push has to set both going again.
  if (engine::Animator* arrow = arrowAnimator.Get()) arrow->speed = 1;
  if (engine::Text* label = MoneyCollectedInTheGameInfoText.Get())
    label->text = std::to_string(money->MoneyCollectedInTheGame);
  if (engine::Object* buttons = buttonContainer.Get()) buttons->SetActive(true);
  // Works only with claimed_ already cleared above; otherwise it would return before writing the
  // caption.
  ArrowRefresh();
}

void LevelEndMultiplyCollectedMoneyScreen::ArrowRefresh() {
  if (claimed_) return;
  const engine::Animator* arrow = arrowAnimator.Get();
  const auto* rect = arrow ? arrow->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  const int multiplier = MultiplierAt(rect->anchoredPosition.x);
  if (multiplier == 0) return;
  claimMultiplier = multiplier;
  if (engine::Text* caption = ClaimText.Get())
    caption->text = "Claim " + std::to_string(multiplier) + "x";
}

void LevelEndMultiplyCollectedMoneyScreen::ClaimRewardedVideoWatched() {
  if (engine::Animator* arrow = arrowAnimator.Get()) arrow->speed = 0;
  if (engine::Object* buttons = buttonContainer.Get()) buttons->SetActive(false);
  // Must come before _endVal is worked out, since ArrowRefresh may have changed claimMultiplier
  // between the press and this call.
  if (pressedMultiplier_) claimMultiplier = *pressedMultiplier_;
  claimed_ = true;
  const M_Money* money = M_Money::I();
  const int collected = money ? money->MoneyCollectedInTheGame : 0;
  const UIManager* ui = UIManager::I();
  _canvasRect =
      ui && ui->rootCanvas ? engine::ScreenRectOf(ui->rootCanvas->object()) : engine::Rect{};
  _collectedMoneys.clear();
  _startVal = collected;
  // With 100 collected at 4x the label runs from 100 to 400.
  _endVal = SaturatingMultiply(collected, claimMultiplier);
  engine::Tweens::Float(*this, 0.0f, 1.0f, 0.75f,
                        [this](float t) {
                          if (engine::Text* label = MoneyCollectedInTheGameInfoText.Get())
                            label->text = std::to_string(CountUpValue(_startVal, _endVal, t));
                          // At most one coin per step, and no more coins than money added: 2
                          // collected at 3x ends at 6, so the burst stops at 4 coins. The
                          // difference is taken in 64 bits to rule out overflow.
                          if (static_cast<long long>(_collectedMoneys.size()) <
                              static_cast<long long>(_endVal) - _startVal)
                            SpawnCoin();
                        })
      .SetEase(engine::Ease::OutFlash)
      .OnComplete([this] { ReturnCoins(); });
}

void LevelEndMultiplyCollectedMoneyScreen::SpawnCoin() {
  engine::RectTransform* parent = collectedMoneyTarget.Get();
  if (!collectedMoneyAnimationPrefab || !parent) return;
  engine::Object& coin = world().Instantiate(*collectedMoneyAnimationPrefab, &parent->transform());
  auto* rect = coin.GetComponent<engine::RectTransform>();
  // Coins appear where the scatter point stands, in the parent's rect units.
  if (rect && scatterMoneyBegin) {
    const engine::Vec2 from = engine::CanvasRectOf(scatterMoneyBegin->object()).Center();
    const engine::Vec2 to = engine::CanvasRectOf(parent->object()).Center();
    // The offset is measured from the centre of the target, which is also the coin's parent, so
    // ReturnCoins can send the coin home by moving it to zero.
    rect->anchoredPosition = from - to;
  }
  coin.transform().LocalScale(engine::Vec3(0.0f));
  engine::Tweens::Scale(coin.transform(), engine::Vec3(1.0f), 0.25f)
      .SetEase(engine::Ease::OutElastic);
  if (rect) {
    engine::Random& random = world().random();
    const engine::Vec2 size = _canvasRect.Size();
    const engine::Vec2 spread(random.Range(-size.x, size.x), random.Range(-size.y, size.y));
    // The landing point builds on the position set above, so that has to be done first. Halving
    // the spread keeps the offset within half the canvas: a width of 1000 gives -500 to 500.
    JumpAnchored(*rect, rect->anchoredPosition + spread * 0.5f, 600.0f, 0.5f);
  }
  _collectedMoneys.emplace_back(&coin);
}

void LevelEndMultiplyCollectedMoneyScreen::ReturnCoins() {
  engine::Random& random = world().random();
  for (const auto& held : _collectedMoneys) {
    engine::Object* coin = held.Get();
    if (!coin) continue;
    // The wait is at least 0.5 seconds, as long as the burst jump, so even the coin spawned last
    // has landed before it turns back. It is at most 1.5, so with the 0.5 second flight the coins
    // are home within 2 seconds.
    const float delay = random.Range(0.0f, 1.0f) + 0.5f;
    if (auto* rect = coin->GetComponent<engine::RectTransform>())
      JumpAnchored(*rect, engine::Vec2(0.0f), 1.0f, 0.5f)
          .SetEase(engine::Ease::OutFlash)
          .SetDelay(delay);
    engine::Ref<engine::Object> gone(coin);
    engine::Tweens::Scale(coin->transform(), engine::Vec3(0.0f), 0.5f)
        .SetEase(engine::Ease::OutFlash)
        .SetDelay(delay)
        .OnComplete([this, gone] {
          if (engine::Object* c = gone.Get()) world().Destroy(*c);
        });
  }
  const int total = M_Money::TotalMoney();
  const M_Money* money = M_Money::I();
  // The total was already credited once while the money was collected, so only the remaining share
  // is added: 100 collected at 4x adds 300.
  const int extra =
      SaturatingMultiply(money ? money->MoneyCollectedInTheGame : 0, claimMultiplier - 1);
  // Each step sets an absolute amount worked out from the captured start, so rounding does not
  // build up. The 0.5 second delay plus 1.5 seconds ends with the last possible coin.
  engine::Tweens::Float(*this, 0.0f, 1.0f, 1.5f,
                        [from = total, to = SaturatingAdd(total, extra)](float t) {
                          if (M_Money* wallet = M_Money::I())
                            wallet->SetTotalMoney(CountUpValue(from, to, t));
                        })
      .SetEase(engine::Ease::OutFlash)
      .SetDelay(0.5f)
      .OnComplete([this] {
        engine::Object* counter = Container_MoneyInfo_Transform.Get();
        if (!counter) {
          if (M_Menu* menu = M_Menu::I()) menu->GoToNextScreen();
          return;
        }
        engine::Tweens::PunchScale(counter->transform(), engine::Vec3(0.2f), 0.5f, 10, 1);
        engine::Ref<engine::Object> punched(counter);
        // Both punches last 0.5 seconds, but only this one has a completion, so the next screen is
        // asked for once.
        engine::Tweens::PunchRotation(counter->transform(), engine::Vec3(10.0f), 0.5f, 10, 1)
            .OnComplete([punched] {
              if (engine::Object* c = punched.Get())
                c->transform().LocalEulerAngles(engine::Vec3(0));
              if (M_Menu* menu = M_Menu::I()) menu->GoToNextScreen();
            });
      });
}

}  // namespace game
