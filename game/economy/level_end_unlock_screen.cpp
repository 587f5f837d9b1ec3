/*
 * Works out which unlockable item the current level number falls in and animates one step of its
 * progress. FillAnimationPlay is the entry for both a push and a watched video: it clears the
 * previous state, picks the item, and runs the fill. The fill's completion goes either straight to
 * RefreshAllButtons or through UnlockItem, which calls it after the celebration. beginFillAmount
 * and endFillAmount carry the step from the fill to the choice of buttons.
 */
#include "game/economy/level_end_unlock_screen.h"

#include <fmt/format.h>

#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/unlock_system_data.h"
#include "game/services/m_ads.h"
#include "platform/tween/tween.h"

namespace game {

void LevelEndUnlockScreen::Describe(engine::TypeDescriptor<LevelEndUnlockScreen>& d) {
  using S = LevelEndUnlockScreen;
  DescribeScreen(d);
  d.Field("GodLight", &S::GodLight)
      .Field("PercentText", &S::PercentText)
      .Field("UnlockImageStroke", &S::UnlockImageStroke)
      .Field("UnlockImageColourful", &S::UnlockImageColourful)
      .Field("fillAnimationDuration", &S::fillAnimationDuration)
      .Field("Button_LevelEndUnlock_FillFaster", &S::Button_LevelEndUnlock_FillFaster)
      .Field("Button_LevelEndUnlock_NoThanks", &S::Button_LevelEndUnlock_NoThanks)
      .Field("Button_LevelEndUnlock_NextLevel", &S::Button_LevelEndUnlock_NextLevel);
}

void LevelEndUnlockScreen::Show(const engine::Ref<engine::Object>& button, bool shown) {
  if (engine::Object* o = button.Get()) o->SetActive(shown);
}

void LevelEndUnlockScreen::TurnOffAllButtons() {
  Show(Button_LevelEndUnlock_FillFaster, false);
  Show(Button_LevelEndUnlock_NoThanks, false);
  Show(Button_LevelEndUnlock_NextLevel, false);
}

void LevelEndUnlockScreen::FillAnimationPlay() {
  if (engine::Object* light = GodLight.Get()) {
    // Undoes what UnlockItem may have left behind: the light's rotation loops without end until it
    // is killed, and the stroke stays at 1.3 times its size.
    engine::Tweens::Kill(light->transform());
    light->SetActive(false);
  }
  if (engine::Image* stroke = UnlockImageStroke.Get()) {
    engine::Tweens::Kill(stroke->transform());
    stroke->transform().LocalScale(engine::Vec3(1.0f));
  }
  // The buttons stay hidden while the bar moves, so none can be pressed before RefreshAllButtons
  // has decided which ones apply.
  TurnOffAllButtons();

  const long long L = M_Level::LevelNumber();
  const M_Data* data = M_Data::I();
  const UnlockSystemData* unlocks = data ? data->UnlockSystemData.Get() : nullptr;
  if (!unlocks || unlocks->UnlockAssets.empty()) return;
  const auto& items = unlocks->UnlockAssets;
  // The current item: the first whose range of levels holds L; past every item, the first one,
  // with the offset at the sum of all counts.
  // In 64 bits and doubles: counts and level numbers may take any 32-bit value.
  long long a = 0;
  size_t current = items.size();
  // With counts of 3 and 5, level 5 passes the first item (4 is not below 3), leaves a at 3 and
  // stops at the second (4 is below 8). The step then runs from (5 - 1 - 3) / 5 = 0.2 to (5 - 3) /
  // 5 = 0.4.
  for (size_t i = 0; i < items.size(); ++i) {
    if (L - 1 < a + items[i].UnlockLevelCount) {
      current = i;
      break;
    }
    a += items[i].UnlockLevelCount;
  }
  if (current == items.size()) current = 0;
  const UnlockAssets& item = items[current];
  const auto n = static_cast<double>(item.UnlockLevelCount);
  beginFillAmount = static_cast<float>(static_cast<double>(L - 1 - a) / n);
  endFillAmount = static_cast<float>(static_cast<double>(L - a) / n);
  if (engine::Image* stroke = UnlockImageStroke.Get()) stroke->sprite = item.UnlockStrokeSprite;
  engine::Image* colourful = UnlockImageColourful.Get();
  if (!colourful) return;
  colourful->sprite = item.UnlockColourfulSprite;
  // The fill amount stays within 0..1 as the UI keeps it; the caption shows what is shown.
  engine::Tweens::Float(*colourful, beginFillAmount, endFillAmount, fillAnimationDuration,
                        [this, colourful](float v) {
                          // The caption reads the clamped amount back, so image and text agree;
                          // the cast drops the fraction, and 0.666 shows as 66%.
                          colourful->fillAmount = std::clamp(v, 0.0f, 1.0f);
                          if (engine::Text* percent = PercentText.Get())
                            percent->text =
                                fmt::format("{0}% completed!",
                                            static_cast<int>(colourful->fillAmount * 100.0f));
                        })
      .OnComplete([this] {
        // For an item of 5 levels the steps ending at 0.2 to 0.8 only bring the buttons back, and
        // the one ending at 1 unlocks it.
        if (endFillAmount >= 0.95f)
          UnlockItem();
        else
          RefreshAllButtons();
      });
}

void LevelEndUnlockScreen::UnlockItem() {
  if (engine::Object* light = GodLight.Get()) {
    light->SetActive(true);
    // Shrunk to nothing first, so that the rays grow into view.
    light->transform().LocalScale(engine::Vec3(0.0f));
    engine::Tweens::Scale(light->transform(), engine::Vec3(1.0f), 0.1f)
        .SetEase(engine::Ease::OutFlash);
    engine::Tweens::Rotate(light->transform(), {0, 0, 360}, 6.0f, engine::RotateMode::FullTurn)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
  }
  engine::Image* stroke = UnlockImageStroke.Get();
  // The buttons normally return when the stroke's scaling completes; with no stroke there is no
  // such tween, so they are shown here instead.
  if (!stroke) {
    RefreshAllButtons();
    return;
  }
  engine::Tweens::Scale(stroke->transform(), engine::Vec3(1.3f), 1.0f)
      .SetEase(engine::Ease::OutElastic)
      .OnComplete([this] { RefreshAllButtons(); });
}

// Shows either the video offer with its no-thanks button or the next-level button, not both. With
// 4 levels per item a step is 0.25 and the limit 0.75: a fill of 0.5 gets the offer, 0.75 does
// not. A missing image counts as full, which rules the offer out.
void LevelEndUnlockScreen::RefreshAllButtons() {
  const M_Ads* ads = M_Ads::I();
  const float fill = UnlockImageColourful ? UnlockImageColourful->fillAmount : 1.0f;
  // At least two steps still missing: the video can fill one of them.
  const bool offer = ads && ads->IsRewardedAvailable && fill < beginFillAmount - endFillAmount + 1;
  Show(Button_LevelEndUnlock_FillFaster, offer);
  Show(Button_LevelEndUnlock_NoThanks, offer);
  Show(Button_LevelEndUnlock_NextLevel, !offer);
}

void LevelEndUnlockScreen::FillFasterRewardedVideoWatched() {
  // The level number has to rise before the replay, because FillAnimationPlay derives the step
  // from it. A step that ended at 0.5 of a 4-level item is followed by one from 0.5 to 0.75, so
  // the bar carries on where it stopped.
  if (M_Level* level = M_Level::I()) level->LevelNumberIncrease();
  FillAnimationPlay();
}

}  // namespace game
