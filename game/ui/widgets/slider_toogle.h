// An on/off switch drawn as a slider resting at 0 (off) or 1 (on). A tap flips it; a drag sets
// it by its direction: ending right of where it began turns it on, anything else off. The click
// that comes with the release of a drag is ignored. The value goes to SliderValueChanged, which
// the switches override to store it.
#pragma once

#include "platform/content/registry.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/slider.h"

namespace game {

class SliderToogle : public engine::Component,
                     public engine::PointerClickHandler,
                     public engine::EndDragHandler,
                     public engine::BeginDragHandler,
                     public engine::PointerDownHandler {
 public:
  engine::Ref<engine::Slider> slider;

  template <class T>
  static void Describe(engine::TypeDescriptor<T>& d) {
    d.Field("slider", &SliderToogle::slider).Field("eventTrigger", &SliderToogle::eventTrigger);
  }

  void OnPointerClick(const engine::PointerEvent& e) override;
  void OnEndDrag(const engine::PointerEvent& e) override;
  void OnBeginDrag(const engine::PointerEvent& e) override;
  void OnPointerDown(const engine::PointerEvent& e) override;
  virtual void SliderValueChanged(float _sliderValue);

 protected:
  // Takes the slider and the event trigger of its own object when they are unset, adding them
  // when the object has none.
  void OnCreate() override;
  void SetSlider(float value);

 private:
  engine::Ref<engine::EventTrigger> eventTrigger;
  // True from a press until a drag begins.
  bool isClick = true;
  float dragX = 0.0f;
};

// A switch kept in the store: shows the stored state whenever it is enabled, and stores every
// value the player sets, even an unchanged one.
class StoredSwitchToogle : public SliderToogle {
 public:
  void SliderValueChanged(float _sliderVal) override;

 protected:
  virtual bool ReadSwitch() const = 0;
  virtual void WriteSwitch(bool on) const = 0;
  void OnEnable() override;
};

class SliderToogleSoundFX : public StoredSwitchToogle {
 protected:
  bool ReadSwitch() const override;
  void WriteSwitch(bool on) const override;
};

class SliderToogleMusic : public StoredSwitchToogle {
 protected:
  bool ReadSwitch() const override;
  void WriteSwitch(bool on) const override;
};

class SliderToogleVibration : public StoredSwitchToogle {
 protected:
  bool ReadSwitch() const override;
  void WriteSwitch(bool on) const override;
};

}  // namespace game
