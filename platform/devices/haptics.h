// The phones' haptics plugins as the game calls them: the iOS haptics plugin (notification
// feedback of a kind, impact feedback of a style) and the Android vibration plugin (one-shot
// vibrations). On the desktop both only record each request, for tests and the state dump;
// a phone build binds the real plugins in their place.
//
//   auto& haptics = world.Service<Haptics>();
//   haptics.Ios().NotificationFeedback(IosNotification::Success);
//   haptics.Android().Vibrate(100, -1, false);
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/world.h"

namespace engine {

// The values are the plugin's own.
enum class IosNotification { Success = 0, Warning = 1, Error = 2 };
enum class IosImpact { Light = 0, Medium = 1, Heavy = 2 };

class IosHaptics {
 public:
  virtual ~IosHaptics() = default;
  virtual void NotificationFeedback(IosNotification kind) = 0;
  virtual void ImpactFeedback(IosImpact style) = 0;
};

class AndroidVibration {
 public:
  virtual ~AndroidVibration() = default;
  // Vibrates once for that long; amplitude 1..255, or -1 for the device's default strength.
  // With cancel set, a vibration still running stops first.
  virtual void Vibrate(int64_t milliseconds, int amplitude, bool cancel) = 0;
};

struct HapticRequest {
  enum class Plugin { Ios, Android };
  enum class Kind { Notification, Impact, Vibrate };
  Plugin plugin;
  Kind request;
  int value = 0;        // Notification: the kind; Impact: the style
  int64_t ms = 0;       // Vibrate
  int amplitude = 0;    // Vibrate
  bool cancel = false;  // Vibrate
};

// Both desktop plugins in one, so their requests share one list in the order made.
class HapticRecorder : public IosHaptics, public AndroidVibration {
 public:
  void NotificationFeedback(IosNotification kind) override;
  void ImpactFeedback(IosImpact style) override;
  void Vibrate(int64_t milliseconds, int amplitude, bool cancel) override;
  const std::vector<HapticRequest>& Requests() const { return requests_; }

 private:
  std::vector<HapticRequest> requests_;
};

// The world's haptics plugins: the desktop recorder until real ones are bound.
class Haptics : public WorldService {
 public:
  explicit Haptics(World& world);

  IosHaptics& Ios() { return *ios_; }
  AndroidVibration& Android() { return *android_; }
  // Puts a phone's plugin in the recorder's place (nullptr: the recorder again); a bound
  // plugin's requests are not recorded.
  void Bind(std::unique_ptr<IosHaptics> plugin);
  void Bind(std::unique_ptr<AndroidVibration> plugin);

  // Every request the desktop plugins got, in order.
  const std::vector<HapticRequest>& Requests() const { return recorder_.Requests(); }
  // One request as the state dump writes it.
  static nlohmann::ordered_json ToJson(const HapticRequest& request);

 private:
  HapticRecorder recorder_;
  std::unique_ptr<IosHaptics> boundIos_;
  std::unique_ptr<AndroidVibration> boundAndroid_;
  IosHaptics* ios_ = &recorder_;
  AndroidVibration* android_ = &recorder_;
};

}  // namespace engine
