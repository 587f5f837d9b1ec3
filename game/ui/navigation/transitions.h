// Screens and levels that come and go without a cut. ScreenFadeIn holds a pushed screen back
// and then fades it in; LevelCurtain covers the change from one level to the next.
#pragma once

#include "platform/content/registry.h"
#include "platform/ui/canvas_group.h"

namespace game {

// Keeps its object's UI hidden for a delay, then fades it to full over a time: a screen whose
// push has reported at once, drawn later. While hidden the pointer passes through it. A screen
// that leaves before the end comes back whole at its next push.
class ScreenFadeIn : public engine::Component {
 public:
  // Starts the fade on the object, adding it and a canvas group where they are missing.
  static void Start(engine::Object& object, float delay, float seconds);
  float Alpha() const;

 protected:
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Show(float alpha);
  engine::Ref<engine::CanvasGroup> group_;
  float delay_ = 0.0f;
  float seconds_ = 0.0f;
  float elapsed_ = 0.0f;
  bool running_ = false;
};

// A cover over the world and every screen for each level loaded after the first: opaque from
// the frame its load starts until the new level is in and has been drawn for HoldTime, then
// fading out over FadeOutTime. The old level and the new one, or the old level and the main
// menu pushed at the press, are never seen together. Its group decides whether the pointer
// stops at it; the shipped one lets it through to the main menu, as before the cover.
class LevelCurtain : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> Group;
  float HoldTime = 0.1f;
  float FadeOutTime = 0.35f;

  static void Describe(engine::TypeDescriptor<LevelCurtain>& d);
  float Alpha() const;

 protected:
  void OnCreate() override;
  // After every update and routine of the frame, so a load started anywhere in it is covered
  // before the frame is drawn.
  void OnLateUpdate() override;

 private:
  float sinceLoaded_ = 0.0f;
  bool covering_ = false;
};

}  // namespace game
