/*
 * Checks engine::Event through handlers that write to one shared list, so that comparing the list
 * tests the order of the calls along with their number. Listener is a plain target that has no tie
 * to the events it is subscribed to; Owner derives from engine::Subscriber, and its subscriptions
 * end when it goes. The tests cover order, duplicates and removal, then changes and nested raises
 * inside a raise, then owners and events destroyed in either order.
 */
#include "platform/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

// An aggregate, filled in field order: {"self", &event} sets name and event and leaves the rest
// null. It does not tell an event when it goes, so it has to outlive the raises that reach it.
struct Listener {
  std::string name;
  engine::Event<>* event = nullptr;
  engine::Event<>* other = nullptr;
  Listener* extra = nullptr;

  void Hit() { calls.push_back(name); }
  // Has the same body as AlsoNothing: a linker may fold equal functions into one address, and the
  // two must still count as different handlers.
  void Nothing() {}
  void AlsoNothing() {}
  void UnsubscribeSelf() {
    calls.push_back(name);
    event->Unsubscribe<&Listener::UnsubscribeSelf>(this);
  }
  void SubscribeExtra() {
    calls.push_back(name);
    event->Subscribe<&Listener::Hit>(extra);
  }
  void RaiseOther() {
    calls.push_back(name + ">");
    other->Raise();
    calls.push_back(name + "<");
  }
  void Sum(int a, const std::string& b) { calls.push_back(name + std::to_string(a) + b); }
};

void FreeHandler() {
  calls.push_back("free");
}

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  engine::Event<> event;
  engine::Event<> other;
};

TEST_F(EventTest, RaiseCallsHandlersInOrderAndEmptyDoesNothing) {
  event.Raise();
  Listener a{"a"}, b{"b"};
  event.Subscribe<&Listener::Hit>(&a);
  event.Subscribe<FreeHandler>();
  event.Subscribe<&Listener::Hit>(&b);
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "free", "b"}));
}

TEST_F(EventTest, DuplicateHandlerRunsTwiceAndUnsubscribeRemovesTheLastOne) {
  Listener a{"a"}, b{"b"};
  event.Subscribe<&Listener::Hit>(&a);
  event.Subscribe<&Listener::Hit>(&b);
  event.Subscribe<&Listener::Hit>(&a);
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
  calls.clear();
  // From a, b, a the last one goes and a, b is left; removing the first would leave b, a.
  event.Unsubscribe<&Listener::Hit>(&a);
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  // Not subscribed: nothing changes.
  event.Unsubscribe<&Listener::Nothing>(&a);
  event.Unsubscribe<FreeHandler>();
  EXPECT_EQ(event.Count(), 2u);
}

TEST_F(EventTest, HandlersWithIdenticalBodiesStayDistinct) {
  Listener a{"a"};
  event.Subscribe<&Listener::Nothing>(&a);
  event.Subscribe<&Listener::AlsoNothing>(&a);
  event.Unsubscribe<&Listener::Nothing>(&a);
  EXPECT_EQ(event.Count(), 1u);
  event.Unsubscribe<&Listener::Nothing>(&a);
  EXPECT_EQ(event.Count(), 1u);
  event.Unsubscribe<&Listener::AlsoNothing>(&a);
  EXPECT_TRUE(event.Empty());
}

// In the first raise self leaves and c joins, yet the raise runs over the handlers it started
// with: b is not skipped and c is not heard. The second raise calls adder, b and c, and adds c
// again for a third.
TEST_F(EventTest, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
  Listener c{"c"};
  Listener self{"self", &event};
  Listener adder{"adder", &event, nullptr, &c};
  Listener b{"b"};
  event.Subscribe<&Listener::UnsubscribeSelf>(&self);
  event.Subscribe<&Listener::SubscribeExtra>(&adder);
  event.Subscribe<&Listener::Hit>(&b);
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "adder", "b"}));
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "b", "c"}));
}

TEST_F(EventTest, NestedRaiseRunsToItsEndInsideTheOuterOne) {
  Listener outer{"outer", &event, &other};
  Listener inner{"inner"};
  Listener after{"after"};
  event.Subscribe<&Listener::RaiseOther>(&outer);
  event.Subscribe<&Listener::Hit>(&after);
  other.Subscribe<&Listener::Hit>(&inner);
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"outer>", "inner", "outer<", "after"}));
}

TEST_F(EventTest, ArgumentsReachEveryHandler) {
  engine::Event<int, const std::string&> notification;
  Listener a{"a"}, b{"b"};
  notification.Subscribe<&Listener::Sum>(&a);
  notification.Subscribe<&Listener::Sum>(&b);
  // The literal becomes a temporary string that lives until Raise returns, so both handlers can
  // read it by reference.
  notification.Raise(7, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"a7x", "b7x"}));
}

// A lambda cannot be named again to remove it, so Subscribe returns a key. Raise(2) records 2 and
// 20; with the first handler gone, Raise(3) records 30.
TEST_F(EventTest, CallablesStayDistinctAndLeaveByTheirKey) {
  engine::Event<int> e;
  std::vector<int> seen;
  const void* first = e.Subscribe([&](int v) { seen.push_back(v); });
  const void* second = e.Subscribe([&](int v) { seen.push_back(v * 10); });
  e.Raise(2);
  e.Unsubscribe(first);
  // A key already used up must not take the second handler with it.
  e.Unsubscribe(first);
  e.Raise(3);
  EXPECT_EQ(seen, (std::vector<int>{2, 20, 30}));
  e.Unsubscribe(second);
  EXPECT_TRUE(e.Empty());
}

// A target that owns its handlers, as every component does.
struct Owner : engine::Subscriber {
  std::string name;
  explicit Owner(std::string n) : name(std::move(n)) {}
  void Hit() { calls.push_back(name); }
  void Sum(int a, const std::string& b) { calls.push_back(name + std::to_string(a) + b); }
};

TEST_F(EventTest, AnOwnerThatGoesTakesEveryHandlerItHoldsAndNoOtherOne) {
  engine::Event<int, const std::string&> notification;
  Listener plain{"plain"};
  auto owner = std::make_unique<Owner>("owner");
  Owner stays{"stays"};
  event.Subscribe<&Owner::Hit>(owner.get());
  event.Subscribe<&Listener::Hit>(&plain);
  event.Subscribe<&Owner::Hit>(owner.get());
  event.Subscribe<&Owner::Hit>(&stays);
  other.Subscribe<&Owner::Hit>(owner.get());
  notification.Subscribe<&Owner::Sum>(owner.get());
  notification.Subscribe([](int, const std::string&) { calls.push_back("fn"); }, owner.get());
  // Two on event, one on other and two on notification, where the lambda counts because the owner
  // was passed beside it.
  EXPECT_EQ(owner->SubscriptionCount(), 5u);
  // Removed by hand: the owner forgets it too.
  event.Unsubscribe<&Owner::Hit>(owner.get());
  EXPECT_EQ(owner->SubscriptionCount(), 4u);
  // From here a handler left in one of the three events would call into a destroyed object.
  owner.reset();
  event.Raise();
  other.Raise();
  notification.Raise(1, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"plain", "stays"}));
  EXPECT_EQ(event.Count(), 2u);
  EXPECT_TRUE(other.Empty());
  EXPECT_TRUE(notification.Empty());
}

// b is heard on both sides of the drop, since it still exists and the raise had already begun. The
// lambda belongs to a, so it stays for the second raise, where it records nothing.
TEST_F(EventTest, AnOwnerDroppedDuringARaiseStillHearsThatRaiseOnly) {
  Owner a{"a"}, b{"b"};
  event.Subscribe<FreeHandler>();
  event.Subscribe<&Owner::Hit>(&b);
  event.Subscribe([&] { b.DropSubscriptions(); }, &a);
  event.Subscribe<&Owner::Hit>(&b);
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"free", "b", "b"}));
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"free"}));
}

// The reverse order of destruction: the event has to tell its owners, or a would later try to
// leave an event that is gone.
TEST_F(EventTest, AnEventThatGoesFirstLeavesItsOwnersNothingToRemove) {
  Owner a{"a"};
  {
    engine::Event<> shortLived;
    shortLived.Subscribe<&Owner::Hit>(&a);
    event.Subscribe<&Owner::Hit>(&a);
    EXPECT_EQ(a.SubscriptionCount(), 2u);
  }
  EXPECT_EQ(a.SubscriptionCount(), 1u);
  // Clear tells the owners as well, so the later DropSubscriptions finds nothing to do.
  event.Clear();
  EXPECT_EQ(a.SubscriptionCount(), 0u);
  a.DropSubscriptions();
  EXPECT_TRUE(event.Empty());
}

}  // namespace
