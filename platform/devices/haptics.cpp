/*
 * Turns haptics requests into records unless a real plugin is bound. Callers go through ios_ or
 * android_, each pointing either at the one shared recorder or at the bound plugin that Haptics
 * owns.
 */
#include "platform/devices/haptics.h"

#include <utility>

namespace engine {

void HapticRecorder::NotificationFeedback(IosNotification kind) {
  requests_.push_back(
      {HapticRequest::Plugin::Ios, HapticRequest::Kind::Notification, static_cast<int>(kind)});
}

void HapticRecorder::ImpactFeedback(IosImpact style) {
  requests_.push_back(
      {HapticRequest::Plugin::Ios, HapticRequest::Kind::Impact, static_cast<int>(style)});
}

void HapticRecorder::Vibrate(int64_t milliseconds, int amplitude, bool cancel) {
  requests_.push_back({HapticRequest::Plugin::Android, HapticRequest::Kind::Vibrate, 0,
                       milliseconds, amplitude, cancel});
}

// The parameter is there because World::Service makes a service with the world.
Haptics::Haptics(World&) {}

void Haptics::Bind(std::unique_ptr<IosHaptics> plugin) {
  boundIos_ = std::move(plugin);
  // Must follow each change of boundIos_: the assignment above destroys a plugin bound earlier,
  // which ios_ would still point at.
  ios_ = boundIos_ ? boundIos_.get() : &recorder_;
}

void Haptics::Bind(std::unique_ptr<AndroidVibration> plugin) {
  boundAndroid_ = std::move(plugin);
  android_ = boundAndroid_ ? boundAndroid_.get() : &recorder_;
}

nlohmann::ordered_json Haptics::ToJson(const HapticRequest& request) {
  nlohmann::ordered_json j;
  if (request.plugin == HapticRequest::Plugin::Ios) {
    j["plugin"] = "ios";
    j["request"] = request.request == HapticRequest::Kind::Notification ? "notification" : "impact";
    j["value"] = request.value;
  } else {
    // A vibration has no "request" key, since this plugin has only one kind.
    j["plugin"] = "android";
    j["ms"] = request.ms;
    j["amplitude"] = request.amplitude;
    j["cancel"] = request.cancel;
  }
  return j;
}

}  // namespace engine
