/*
 * Drives two transitions through the alpha of a canvas group, both in unscaled time. ScreenFadeIn
 * keeps a screen invisible for a delay and then ramps it up; Start sets it going and OnUpdate
 * advances it until full alpha. LevelCurtain polls the level loader instead of being called: it
 * covers the screen during a load, holds for a while afterwards and then fades out.
 */
#include "game/ui/navigation/transitions.h"

#include <algorithm>

#include "game/flow/m_level_loader.h"

namespace game {

namespace {
engine::CanvasGroup& GroupOn(engine::Object& object) {
  auto* group = object.GetComponent<engine::CanvasGroup>();
  return group ? *group : object.AddComponent<engine::CanvasGroup>();
}
}  // namespace

void ScreenFadeIn::Start(engine::Object& object, float delay, float seconds) {
  auto* fade = object.GetComponent<ScreenFadeIn>();
  // An existing component is reused, so a second Start on the same screen restarts the one fade
  // instead of adding a rival.
  if (!fade) fade = &object.AddComponent<ScreenFadeIn>();
  fade->group_ = &GroupOn(object);
  fade->delay_ = delay;
  fade->seconds_ = seconds;
  fade->elapsed_ = 0.0f;
  fade->running_ = true;
  // Applied at once, so the screen does not show at its old alpha before the first update.
  fade->Show(fade->Alpha());
}

float ScreenFadeIn::Alpha() const {
  if (!running_) return 1.0f;
  if (seconds_ <= 0.0f) return elapsed_ >= delay_ ? 1.0f : 0.0f;
  // With a delay of 1 s and a fade of 0.3 s, 1.15 s gives 0.5; the clamp holds 0 during the delay.
  return std::clamp((elapsed_ - delay_) / seconds_, 0.0f, 1.0f);
}

void ScreenFadeIn::OnUpdate() {
  if (!running_) return;
  // Real time: a paused game (a rewarded video) still lets the screen come in.
  elapsed_ += world().time().UnscaledDeltaTime();
  Show(Alpha());
  if (Alpha() >= 1.0f) running_ = false;
}

void ScreenFadeIn::OnDisable() {
  // A screen switched off halfway is left fully visible, so it does not come back half transparent
  // when shown without a new Start.
  running_ = false;
  Show(1.0f);
}

void ScreenFadeIn::Show(float alpha) {
  if (engine::CanvasGroup* group = group_.Get()) group->alpha = alpha;
}

void LevelCurtain::Describe(engine::TypeDescriptor<LevelCurtain>& d) {
  d.Field("Group", &LevelCurtain::Group)
      .Field("HoldTime", &LevelCurtain::HoldTime)
      .Field("FadeOutTime", &LevelCurtain::FadeOutTime);
}

void LevelCurtain::OnCreate() {
  if (engine::CanvasGroup* group = Group.Get()) group->alpha = 0.0f;
}

float LevelCurtain::Alpha() const {
  const engine::CanvasGroup* group = Group.Get();
  return group ? group->alpha : 0.0f;
}

void LevelCurtain::OnLateUpdate() {
  engine::CanvasGroup* group = Group.Get();
  const M_LevelLoader* loader = M_LevelLoader::I();
  if (!group || !loader) return;
  // The first load is left uncovered; the curtain serves the later ones.
  if (loader->Loading() && loader->LoadsStarted() > 1) {
    covering_ = true;
    // Reset on each frame of loading, so the hold is counted from the end of the load.
    sinceLoaded_ = 0.0f;
    group->alpha = 1.0f;
    return;
  }
  if (!covering_) return;
  sinceLoaded_ += world().time().UnscaledDeltaTime();
  // Negative during the hold, which the clamp turns into full cover. With a hold of 0.2 s and a
  // fade of 0.4 s, 0.4 s after the load gives fading 0.2 and alpha 0.5.
  const float fading = sinceLoaded_ - HoldTime;
  group->alpha = FadeOutTime > 0.0f ? std::clamp(1.0f - fading / FadeOutTime, 0.0f, 1.0f)
                                    : (fading < 0.0f ? 1.0f : 0.0f);
  if (group->alpha <= 0.0f) covering_ = false;
}

}  // namespace game
