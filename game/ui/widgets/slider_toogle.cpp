/*
 * Turns pointer events into an on/off slider value and, for the sound, music and vibration
 * switches, stores it. A press sets isClick and a drag clears it, then the click or the end of the
 * drag moves the slider and calls SliderValueChanged.
 */
#include "game/ui/widgets/slider_toogle.h"

#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "game/ui/widgets/required_component.h"

namespace game {

void SliderToogle::OnCreate() {
  if (!slider) slider = &RequireComponent<engine::Slider>(*this);
  if (!eventTrigger) eventTrigger = &RequireComponent<engine::EventTrigger>(*this);
}

void SliderToogle::SetSlider(float value) {
  if (engine::Slider* s = slider.Get()) s->SetValue(value);
}

void SliderToogle::OnPointerDown(const engine::PointerEvent&) {
  isClick = true;
}

void SliderToogle::OnBeginDrag(const engine::PointerEvent& e) {
  isClick = false;
  dragX = e.position.x;
}

void SliderToogle::OnEndDrag(const engine::PointerEvent& e) {
  // Only the direction counts: a drag begun at x 200 and ended at 260 turns the switch on, while
  // ending at 200 or 140 turns it off.
  SetSlider(dragX < e.position.x ? 1.0f : 0.0f);
  if (engine::Slider* s = slider.Get()) SliderValueChanged(s->value);
}

void SliderToogle::OnPointerClick(const engine::PointerEvent&) {
  engine::Slider* s = slider.Get();
  if (!isClick || !s) return;
  SetSlider(s->value < 0.5f ? 1.0f : 0.0f);
  SliderValueChanged(s->value);
}

void SliderToogle::SliderValueChanged(float) {}

void StoredSwitchToogle::OnEnable() {
  // SetSlider does not itself call SliderValueChanged, which lets SliderValueChanged call this
  // method after storing without starting another write.
  SetSlider(ReadSwitch() ? 1.0f : 0.0f);
}

void StoredSwitchToogle::SliderValueChanged(float _sliderVal) {
  WriteSwitch(_sliderVal >= 0.5f);
  // Shows what was stored.
  OnEnable();
}

bool SliderToogleSoundFX::ReadSwitch() const {
  return M_Audio::IsSoundFxActive();
}
void SliderToogleSoundFX::WriteSwitch(bool on) const {
  M_Audio::IsSoundFxActive(on);
}

bool SliderToogleMusic::ReadSwitch() const {
  return M_Audio::IsMusicActive();
}
void SliderToogleMusic::WriteSwitch(bool on) const {
  M_Audio::IsMusicActive(on);
}

bool SliderToogleVibration::ReadSwitch() const {
  return M_Haptic::IsHapticActive();
}
void SliderToogleVibration::WriteSwitch(bool on) const {
  M_Haptic::IsHapticActive(on);
}

}  // namespace game
