// The desktop haptics plugins record every request, in order across both plugins, and a
// phone's plugin bound in their place gets the requests instead.
#include "platform/devices/haptics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::IosImpact;
using engine::IosNotification;

// Each case pairs a request with the JSON its record must dump to. The calls switch between the
// two plugins and the lists are compared whole, so a lost, extra or reordered record fails.
TEST(Haptics, RecordsEveryRequestInOrder) {
  engine::World world;
  auto& haptics = world.Service<engine::Haptics>();
  auto& ios = haptics.Ios();
  auto& android = haptics.Android();
  const struct {
    // The requests are stored as closures and run only in the loop below, so the order of the
    // table is the order of the calls.
    std::function<void()> request;
    const char* json;
  } cases[] = {
      {[&] { ios.NotificationFeedback(IosNotification::Success); },
       R"({"plugin":"ios","request":"notification","value":0})"},
      {[&] { android.Vibrate(100, -1, false); },
       R"({"plugin":"android","ms":100,"amplitude":-1,"cancel":false})"},
      {[&] { ios.ImpactFeedback(IosImpact::Light); },
       R"({"plugin":"ios","request":"impact","value":0})"},
      {[&] { android.Vibrate(25, -1, false); },
       R"({"plugin":"android","ms":25,"amplitude":-1,"cancel":false})"},
      {[&] { ios.NotificationFeedback(IosNotification::Warning); },
       R"({"plugin":"ios","request":"notification","value":1})"},
      {[&] { ios.NotificationFeedback(IosNotification::Error); },
       R"({"plugin":"ios","request":"notification","value":2})"},
      {[&] { ios.ImpactFeedback(IosImpact::Medium); },
       R"({"plugin":"ios","request":"impact","value":1})"},
      {[&] { ios.ImpactFeedback(IosImpact::Heavy); },
       R"({"plugin":"ios","request":"impact","value":2})"},
      // Lengths are 64-bit all the way to the dump.
      {[&] { android.Vibrate(5'000'000'000, 255, true); },
       R"({"plugin":"android","ms":5000000000,"amplitude":255,"cancel":true})"},
  };
  std::vector<std::string> expected, recorded;
  for (const auto& c : cases) {
    c.request();
    expected.push_back(c.json);
  }
  for (const auto& r : haptics.Requests()) recorded.push_back(engine::Haptics::ToJson(r).dump());
  EXPECT_EQ(recorded, expected);
}

TEST(Haptics, ABoundPluginTakesTheRecordersPlace) {
  // Notes a notification as its enum value and an impact as 10 plus its value, so one list tells
  // the two apart: Warning gives 1 and Heavy gives 12.
  struct PhoneHaptics : engine::IosHaptics {
    // Held by reference: Bind takes ownership of the plugin, and the test still reads the values
    // after that plugin has been replaced.
    std::vector<int>& got;
    explicit PhoneHaptics(std::vector<int>& g) : got(g) {}
    void NotificationFeedback(IosNotification kind) override { got.push_back(int(kind)); }
    void ImpactFeedback(IosImpact style) override { got.push_back(10 + int(style)); }
  };
  engine::World world;
  auto& haptics = world.Service<engine::Haptics>();
  std::vector<int> got;
  haptics.Bind(std::make_unique<PhoneHaptics>(got));

  haptics.Ios().NotificationFeedback(IosNotification::Warning);
  haptics.Ios().ImpactFeedback(IosImpact::Heavy);
  // No Android plugin was bound, so this request still goes to the recorder and is the single
  // entry in Requests().
  haptics.Android().Vibrate(50, -1, false);
  EXPECT_EQ(got, (std::vector<int>{1, 12}));
  ASSERT_EQ(haptics.Requests().size(), 1u);
  EXPECT_EQ(haptics.Requests()[0].plugin, engine::HapticRequest::Plugin::Android);
  EXPECT_EQ(haptics.Requests()[0].ms, 50);

  // An empty pointer brings the iOS recorder back: the next impact raises Requests() from 1 to 2
  // and leaves got at its 2 values.
  haptics.Bind(std::unique_ptr<engine::IosHaptics>());
  haptics.Ios().ImpactFeedback(IosImpact::Light);
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(haptics.Requests().size(), 2u);
}

}  // namespace
