/*
 * Turns a waiting coin until something tagged Player touches it, then pays out its value, gives
 * sound and haptic feedback and sends a screen copy of the coin to the money counter.
 * OnTriggerEnter runs the whole collection in one call. FlyToCounter is decoration: it may give up
 * at several points, and by then the money has been added. The collected_ flag links the frame
 * update and the trigger; once set it stops the spin and blocks a second payment, and nothing here
 * clears it.
 */
#include "game/gameplay/track_coin.h"

#include "game/economy/container_money_info.h"
#include "game/economy/m_money.h"
#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace game {

void TrackCoin::Describe(engine::TypeDescriptor<TrackCoin>& d) {
  d.Field("Value", &TrackCoin::Value)
      .Field("Spinner", &TrackCoin::Spinner)
      .Field("SpinSpeed", &TrackCoin::SpinSpeed)
      .Field("PickupClip", &TrackCoin::PickupClip)
      .Field("PickupVolume", &TrackCoin::PickupVolume)
      .Field("FlyingCoin", &TrackCoin::FlyingCoin)
      .Field("FlyTime", &TrackCoin::FlyTime);
}

void TrackCoin::OnUpdate() {
  engine::Object* spinner = Spinner.Get();
  if (collected_ || !spinner) return;
  engine::Vec3 euler = spinner->transform().LocalEulerAngles();
  // Scaling by the frame time keeps the turn rate independent of the frame rate: at 180 degrees a
  // second, a 0.02 s frame adds 3.6 degrees.
  euler.y += SpinSpeed * world().time().DeltaTime();
  spinner->transform().LocalEulerAngles(euler);
}

void TrackCoin::OnTriggerEnter(engine::Collider& other) {
  if (collected_ || !other.object().CompareTag("Player")) return;
  // Set before the payment, so a further contact, such as a second collider of the runner, returns
  // at the check above.
  collected_ = true;
  if (auto* trigger = object().GetComponent<engine::Collider>()) trigger->Enabled(false);
  if (M_Money* wallet = M_Money::I()) wallet->AddMoneyCollectedInTheGame(Value);
  if (const M_Audio* audio = M_Audio::I(); audio && PickupClip && M_Audio::IsSoundFxActive())
    if (engine::AudioSource* source = audio->AudioSource.Get())
      source->PlayOneShot(*PickupClip, PickupVolume);
  if (M_Haptic* haptic = M_Haptic::I()) haptic->ImpactFeedbackLight();
  // The flight starts from this object's own transform. The object itself stays active, since just
  // its children are switched off below.
  FlyToCounter();
  // What is drawn of the coin goes, its shadow included.
  for (engine::Transform* part : transform().Children()) part->object().SetActive(false);
}

void TrackCoin::FlyToCounter() {
  engine::Camera* camera = engine::Camera::Main(world());
  if (!FlyingCoin || !camera) return;
  // The counter showing now: the in-level screen's.
  std::vector<Container_MoneyInfo*> counters;
  // Several counters can exist at once. The loop keeps the last one whose root canvas is in screen
  // space; with none, the coin is collected without a flight.
  world().FindComponents(counters);
  engine::Object* counter = nullptr;
  for (Container_MoneyInfo* c : counters) {
    const engine::Canvas* root = engine::RootCanvasOf(c->object());
    if (root && root->renderMode == engine::RenderMode::ScreenSpace) counter = &c->object();
  }
  const engine::Canvas* canvas = counter ? engine::RootCanvasOf(*counter) : nullptr;
  if (!canvas) return;
  const engine::Vec2 screen(static_cast<float>(world().screen().Width()),
                            static_cast<float>(world().screen().Height()));
  const auto at = camera->WorldToScreenPoint(transform().Position(), screen);
  // Leaving here, before Instantiate, means a position with no screen point creates no flying
  // coin.
  if (!at) return;
  engine::Object& coin = world().Instantiate(*FlyingCoin, &counter->transform());
  auto* rect = coin.GetComponent<engine::RectTransform>();
  if (!rect) return;
  // From where the coin stood to the counter's middle, in the counter's own units.
  const engine::Vec2 to = engine::CanvasRectOf(*counter).Center();
  // Dividing by the scale factor turns pixels into canvas units, and subtracting the centre makes
  // the result an offset from the counter. A pixel position of (540, 1500) at scale 2 is (270,
  // 750); with the centre at (200, 900) the coin starts at (70, -150).
  const engine::Vec2 from = *at / canvas->ScaleFactor() - to;
  rect->anchoredPosition = from;
  // The callbacks look the coin up through this reference, because it may be destroyed before the
  // tween ends.
  engine::Ref<engine::Object> flying(&coin);
  // The tween value shrinks the offset to zero. With the quadratic ease-in, half of FlyTime gives
  // t = 0.25, so three quarters of the way is still left and the coin speeds up towards the
  // counter.
  engine::Tweens::Float(coin, 0.0f, 1.0f, FlyTime,
                        [flying, from](float t) {
                          if (engine::Object* c = flying.Get())
                            if (auto* r = c->GetComponent<engine::RectTransform>())
                              r->anchoredPosition = from * (1.0f - t);
                        })
      .SetEase(engine::Ease::InQuad)
      // The flying coin lives on the screen, which may outlast the level and this component.
      .OnComplete([flying] {
        if (engine::Object* c = flying.Get()) c->world().Destroy(*c);
      });
}

}  // namespace game
