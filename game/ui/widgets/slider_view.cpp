/*
 * Animates the look of an on/off slider. OnUpdate moves shown_, a position from 0 to 1, towards
 * Target, and Draw derives the fill, knob, track colour and caption.
 */
#include "game/ui/widgets/slider_view.h"

#include <algorithm>

#include "platform/core/world.h"

namespace game {

void SliderView::Describe(engine::TypeDescriptor<SliderView>& d) {
  d.Field("slider", &SliderView::slider)
      .Field("fill", &SliderView::fill)
      .Field("knob", &SliderView::knob)
      .Field("knobOffX", &SliderView::knobOffX)
      .Field("knobOnX", &SliderView::knobOnX)
      .Field("track", &SliderView::track)
      .Field("offColor", &SliderView::offColor)
      .Field("onColor", &SliderView::onColor)
      .Field("stateText", &SliderView::stateText)
      .Field("offText", &SliderView::offText)
      .Field("onText", &SliderView::onText)
      .Field("slideTime", &SliderView::slideTime);
}

float SliderView::Target() const {
  const engine::Slider* s = slider.Get();
  // An empty or reversed range reads as 0, which also avoids dividing by zero. With a range of 10
  // to 20, a value of 15 gives 0.5.
  if (!s || s->maxValue <= s->minValue) return 0.0f;
  return std::clamp((s->value - s->minValue) / (s->maxValue - s->minValue), 0.0f, 1.0f);
}

void SliderView::OnEnable() {
  // Stays set through the next update, so a value arriving in between, such as the stored state
  // from StoredSwitchToogle, appears without a slide.
  snap_ = true;
  shown_ = Target();
  Draw();
}

void SliderView::OnUpdate() {
  const float target = Target();
  if (snap_ || slideTime <= 0.0f) {
    shown_ = target;
  } else {
    // slideTime is the time for the full way from 0 to 1: at 0.2, a frame of 0.05 moves 0.25. The
    // min and max below stop the step at the target.
    const float step = world().time().UnscaledDeltaTime() / slideTime;
    shown_ = target > shown_ ? std::min(target, shown_ + step) : std::max(target, shown_ - step);
  }
  snap_ = false;
  Draw();
}

void SliderView::Draw() {
  // Eased, so the knob starts and lands softly.
  const float t = shown_ * shown_ * (3.0f - 2.0f * shown_);
  if (engine::Image* f = fill.Get()) f->fillAmount = shown_;
  if (engine::RectTransform* k = knob.Get())
    k->anchoredPosition.x = knobOffX + (knobOnX - knobOffX) * t;
  if (engine::Image* tr = track.Get()) tr->color = engine::Color::Lerp(offColor, onColor, t);
  // Reads the target and not shown_, so the caption changes at once while the knob is still
  // moving.
  if (engine::Text* label = stateText.Get()) label->text = Target() >= 0.5f ? onText : offText;
}

}  // namespace game
