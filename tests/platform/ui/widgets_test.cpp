/*
 * Checks the parts that widgets share, without a world or canvas: the listener list that carries
 * notifications, and the slider and dropdown that clamp a value and notify through such a list.
 * Each test records the calls in a vector, so both their order and the missing ones show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dropdown.h"
#include "platform/ui/listener_list.h"
#include "platform/ui/slider.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ListenerListTest, ClearingKeepsPersistentListenersWhichRunFirst) {
  engine::ListenerList<> onClick;
  Lines calls;
  // Added before the persistent one on purpose, so the order seen below cannot come from the order
  // of adding.
  onClick.AddListener([&] { calls.push_back("code"); });
  onClick.AddPersistentListener([&] { calls.push_back("content"); });
  onClick.Invoke();
  EXPECT_EQ(calls, (Lines{"content", "code"}));

  calls.clear();
  onClick.RemoveAllListeners();
  onClick.AddListener([&] { calls.push_back("code again"); });
  onClick.Invoke();
  EXPECT_EQ(calls, (Lines{"content", "code again"}));
  EXPECT_EQ(onClick.ListenerCount(), 1u);
  EXPECT_EQ(onClick.PersistentListenerCount(), 1u);
}

TEST(ListenerListTest, ChangesDuringInvokeCountFromTheNextInvoke) {
  engine::ListenerList<int> onValue;
  Lines calls;
  int later = 0;
  // A listener that clears the run-time ones and adds another, as a disabled widget does.
  onValue.AddListener([&](int v) {
    calls.push_back("first " + std::to_string(v));
    // This removes the running listener too, yet the next line still uses its captures, so the
    // list must keep a listener alive until it returns. The second listener, also removed, still
    // runs in this round.
    onValue.RemoveAllListeners();
    later = onValue.AddListener([&](int w) { calls.push_back("added " + std::to_string(w)); });
  });
  onValue.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
  onValue.Invoke(1);
  EXPECT_EQ(calls, (Lines{"first 1", "second 1"}));
  calls.clear();
  onValue.Invoke(2);
  // Both original listeners are gone by now, and the added one does not add itself again.
  EXPECT_EQ(calls, (Lines{"added 2"}));
  onValue.RemoveListener(later);
  EXPECT_EQ(onValue.ListenerCount(), 0u);
}

TEST(SliderTest, ValuesAreClampedToTheRangeAndOnlyChangesNotify) {
  engine::Slider slider;
  std::vector<float> notified;
  slider.onValueChanged.AddListener([&](float v) { notified.push_back(v); });
  struct Step {
    float set;
    bool notify;
    float value;
  };
  // The comparison comes after clamping: 3.0 becomes 1 and notifies, then 1.5 becomes 1 as well
  // and stays silent. The last 0.7 is silent because the quiet set before it already stored that
  // value.
  const Step steps[] = {{0.25f, true, 0.25f}, {3.0f, true, 1.0f},  {1.5f, true, 1.0f},
                        {-2.0f, true, 0.0f},  {0.7f, false, 0.7f}, {0.7f, true, 0.7f}};
  for (const Step& s : steps) {
    if (s.notify)
      slider.SetValue(s.set);
    else
      slider.SetValueWithoutNotify(s.set);
    EXPECT_EQ(slider.value, s.value) << "set " << s.set;
  }
  EXPECT_EQ(notified, (std::vector<float>{0.25f, 1.0f, 0.0f}));

  slider.minValue = 5;
  slider.maxValue = 1;  // a reversed range still bounds the value
  slider.SetValue(0);
  EXPECT_EQ(slider.value, 1.0f);
}

TEST(DropdownTest, SetWithoutNotifyIsSilentAndSetNotifiesWithTheClampedIndex) {
  engine::Dropdown dropdown;
  dropdown.options = {"A", "B", "C"};
  std::vector<int> notified;
  dropdown.onValueChanged.AddListener([&](int v) { notified.push_back(v); });
  dropdown.SetValueWithoutNotify(2);
  EXPECT_EQ(dropdown.value, 2);
  EXPECT_TRUE(notified.empty());
  dropdown.SetValue(1);
  // A repeat of the same index must not notify; 9 then clamps to the last index, 2, and -4 to 0.
  dropdown.SetValue(1);
  dropdown.SetValue(9);
  dropdown.SetValue(-4);
  EXPECT_EQ(notified, (std::vector<int>{1, 2, 0}));
  dropdown.options.clear();
  dropdown.SetValueWithoutNotify(3);
  // With no options the last index would be -1, so the value must settle at 0 instead.
  EXPECT_EQ(dropdown.value, 0);
}

}  // namespace
