// Draws a slider's value, which the slider itself does not: a fill that grows with it, a knob
// that slides from one end of its track to the other, a track whose colour goes from the off
// colour to the on colour, a label that reads the on or the off text. Every part is optional.
// When the value changes the drawing follows it over slideTime (real time, so it also moves
// while the game stands still); when the view is enabled it shows the value at once.
#pragma once

#include <string>

#include "platform/content/registry.h"
#include "platform/math/color.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace game {

class SliderView : public engine::Component {
 public:
  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Image> fill;
  engine::Ref<engine::RectTransform> knob;
  float knobOffX = 0.0f;  // the knob's anchored x at the slider's minimum
  float knobOnX = 0.0f;   // and at its maximum
  engine::Ref<engine::Image> track;
  engine::Color offColor{0.8f, 0.84f, 0.88f, 1.0f};
  engine::Color onColor{0.13f, 0.77f, 0.37f, 1.0f};
  engine::Ref<engine::Text> stateText;
  std::string offText = "OFF";
  std::string onText = "ON";
  float slideTime = 0.15f;

  static void Describe(engine::TypeDescriptor<SliderView>& d);

  // The share of the way from minimum to maximum that is drawn now.
  float Shown() const { return shown_; }

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  float Target() const;
  void Draw();
  float shown_ = 0.0f;
  // The first update after enabling shows the value at once: the switch behind it may set it
  // in its own enabled step, after this one's.
  bool snap_ = true;
};

}  // namespace game
