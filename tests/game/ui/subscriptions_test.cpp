// Every class that subscribes to a game or static event, taken through the states an object can
// go through; after each, every event is raised once and the handler lists must hold exactly
// the live subscribers (a handler left behind by a destroyed component would call freed memory,
// which the sanitizer build reports).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/button_shop_skin.h"
#include "game/economy/button_upgrade_system.h"
#include "game/economy/container_money_info.h"
#include "game/economy/m_money.h"
#include "game/economy/m_skin.h"
#include "game/economy/m_upgrade.h"
#include "game/flow/game_manager.h"
#include "game/flow/m_level.h"
#include "game/gameplay/player_controller.h"
#include "game/services/m_ads.h"
#include "game/ui/navigation/m_menu.h"
#include "game/ui/widgets/container_level_info.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace {

using namespace game;

// Every game and static event, with one raise each.
struct StaticEvent {
  const char* name;
  std::function<size_t()> count;
  std::function<void()> raise;
};

std::vector<StaticEvent> AllEvents(engine::World& world, engine::Transform& anyTransform) {
  std::vector<StaticEvent> all;
  static constexpr const char* kNames[] = {"OnGameCreate",   "OnGameReady",    "OnGameStart",
                                           "OnGameFail",     "OnGameComplete", "OnGameRetry",
                                           "OnGameContinue", "OnGameNextLevel"};
  const auto events = M_Observer::Events();
  for (size_t i = 0; i < events.size(); ++i)
    all.push_back(
        {kNames[i], [e = events[i]] { return e->Count(); }, [e = events[i]] { e->Raise(); }});
  all.push_back({"LevelNumberChanged", [] { return M_Level::LevelNumberChanged.Count(); },
                 [] { M_Level::LevelNumberChanged.Raise(3, "Level 3"); }});
  all.push_back({"FakeLevelNumberChanged", [] { return M_Level::FakeLevelNumberChanged.Count(); },
                 [] { M_Level::FakeLevelNumberChanged.Raise(3, "Level 3"); }});
  all.push_back({"TotalMoneyChanged", [] { return M_Money::TotalMoneyChanged.Count(); },
                 [] { M_Money::TotalMoneyChanged.Raise(5); }});
  all.push_back({"OnNoMoney", [] { return M_Money::OnNoMoney.Count(); },
                 [&anyTransform] { M_Money::OnNoMoney.Raise(&anyTransform); }});
  all.push_back({"OnMoneyDecrease", [] { return M_Money::OnMoneyDecrease.Count(); },
                 [] { M_Money::OnMoneyDecrease.Raise(); }});
  all.push_back({"OnUpgradeSuccessful", [] { return M_Upgrade::OnUpgradeSuccessful.Count(); },
                 [] { M_Upgrade::OnUpgradeSuccessful.Raise(UpgradeType::Speed); }});
  all.push_back({"SkinChanged", [] { return M_Skin::SkinChanged.Count(); },
                 [] { M_Skin::SkinChanged.Raise(0); }});
  all.push_back({"OnRewardedAvaileableChanged",
                 [] { return M_Ads::OnRewardedAvaileableChanged.Count(); },
                 [] { M_Ads::OnRewardedAvaileableChanged.Raise(); }});
  engine::Touch& touch = world.Service<engine::Touch>();
  all.push_back({"OnFingerDown", [&touch] { return touch.OnFingerDown.Count(); },
                 [&touch] { touch.OnFingerDown.Raise(engine::Finger{}); }});
  all.push_back({"OnFingerUpdate", [&touch] { return touch.OnFingerUpdate.Count(); },
                 [&touch] { touch.OnFingerUpdate.Raise(engine::Finger{}); }});
  all.push_back({"OnFingerUp", [&touch] { return touch.OnFingerUp.Count(); },
                 [&touch] { touch.OnFingerUp.Raise(engine::Finger{}); }});
  return all;
}

// When a class holds its handlers: managers from creation to destruction, the rest while live.
enum class Holds { FromCreation, WhileLive };

struct Subscribing {
  const char* name;
  // Adds the component to the object; the shipped single instance of its class, if any, goes
  // first, so the copy is not the one that removes itself.
  std::function<engine::Component&(engine::World&, engine::Object&)> add;
  size_t handlers;
  Holds holds;
};

template <class T>
Subscribing Row(const char* name, size_t handlers, Holds holds) {
  return {
      name,
      [](engine::World&, engine::Object& o) -> engine::Component& { return o.AddComponent<T>(); },
      handlers, holds};
}

const std::vector<Subscribing>& Rows() {
  static const std::vector<Subscribing> rows = {
      Row<M_Observer>("M_Observer", 8, Holds::FromCreation),
      Row<M_Level>("M_Level", 8, Holds::FromCreation),
      Row<M_Menu>("M_Menu", 8, Holds::FromCreation),
      Row<M_Money>("M_Money", 8, Holds::FromCreation),
      Row<GameManager>("GameManager", 3, Holds::WhileLive),
      Row<PlayerController>("PlayerController", 6, Holds::WhileLive),
      Row<Container_LevelInfo>("Container_LevelInfo", 1, Holds::WhileLive),
      Row<Container_MoneyInfo>("Container_MoneyInfo", 3, Holds::WhileLive),
      Row<Button_UpgradeSystem>("Button_UpgradeSystem", 3, Holds::WhileLive),
      Row<Button_ShopSkin>("Button_ShopSkin", 3, Holds::WhileLive),
      Row<SkinHat>("SkinHat", 1, Holds::WhileLive),
  };
  return rows;
}

// What a scenario leaves: whether the component still exists, was created, and is live.
struct Outcome {
  bool exists;
  bool created;
  bool live;
};

struct Scenario {
  const char* name;
  // Takes the component through its states (frames included) and says where it ended.
  std::function<Outcome(engine::Host&, engine::Object&, const std::function<engine::Component&()>&)>
      run;
};

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"made active",
       [](engine::Host& host, engine::Object&, const auto& add) {
         add();
         host.RunFrames(2);
         return Outcome{true, true, true};
       }},
      {"made inactive before its first frame",
       [](engine::Host& host, engine::Object& o, const auto& add) {
         add();
         o.SetActive(false);
         host.RunFrames(2);
         return Outcome{true, true, false};
       }},
      {"disabled before its first frame",
       [](engine::Host& host, engine::Object&, const auto& add) {
         add().Enabled(false);
         host.RunFrames(2);
         return Outcome{true, true, false};
       }},
      {"switched off and on",
       [](engine::Host& host, engine::Object&, const auto& add) {
         engine::Component& c = add();
         host.RunFrames(2);
         c.Enabled(false);
         host.Frame();
         c.Enabled(true);
         host.RunFrames(2);
         return Outcome{true, true, true};
       }},
      {"switched off and destroyed",
       [](engine::Host& host, engine::Object& o, const auto& add) {
         engine::Component& c = add();
         host.RunFrames(2);
         c.Enabled(false);
         host.world().Destroy(o);
         host.Frame();
         return Outcome{false, true, false};
       }},
      {"created disabled, then destroyed",
       [](engine::Host& host, engine::Object& o, const auto& add) {
         o.SetActive(false);
         add().Enabled(false);
         o.SetActive(true);
         host.Frame();
         host.world().Destroy(o);
         host.Frame();
         return Outcome{false, true, false};
       }},
      {"destroyed while never active",
       [](engine::Host& host, engine::Object& o, const auto& add) {
         o.SetActive(false);
         add();
         host.world().Destroy(o);
         host.Frame();
         return Outcome{false, false, false};
       }},
  };
  return scenarios;
}

class SubscriptionsTest : public ui_test::ShippedGameTest {
 protected:
  // The single instances of the level step aside, so that the copy made here is kept.
  void ClearSingleInstances() {
    if (GameManager* kept = GameManager::Instance()) world().Destroy(kept->object());
    if (PlayerController* kept = PlayerController::Instance()) world().Destroy(kept->object());
    host().Frame();
  }
  size_t Total(const std::vector<StaticEvent>& events) {
    size_t total = 0;
    for (const StaticEvent& e : events) total += e.count();
    return total;
  }
};

TEST_F(SubscriptionsTest, EveryStateLeavesExactlyTheLiveSubscribersInTheLists) {
  engine::Object& anchor = world().CreateObject("Anchor");
  world().MarkSurviveLoads(anchor);
  for (const Subscribing& row : Rows()) {
    for (const Scenario& scenario : Scenarios()) {
      SCOPED_TRACE(std::string(row.name) + ", " + scenario.name);
      // A level loaded by the last round's raises brought its own.
      ClearSingleInstances();
      const std::vector<StaticEvent> events = AllEvents(world(), anchor.transform());
      const size_t before = Total(events);
      engine::Object& object = world().CreateObject("Subject");
      world().MarkSurviveLoads(object);
      engine::Component* component = nullptr;
      const Outcome outcome = scenario.run(host(), object, [&]() -> engine::Component& {
        component = &row.add(world(), object);
        return *component;
      });
      const bool holds =
          outcome.exists && (row.holds == Holds::FromCreation ? outcome.created : outcome.live);
      const size_t own = holds ? row.handlers : 0;
      EXPECT_EQ(Total(events), before + own);
      if (outcome.exists) {
        EXPECT_EQ(component->SubscriptionCount(), own);
      }
      // Every event once, with the component as the scenario left it; then the world settles
      // (a level may load) before the component goes.
      for (const StaticEvent& e : events) e.raise();
      Settle(2);
      if (!outcome.exists) continue;
      EXPECT_EQ(component->SubscriptionCount(), own) << "after every raise";
      const size_t settled = Total(events);
      world().Destroy(object);
      host().Frame();
      EXPECT_EQ(Total(AllEvents(world(), anchor.transform())), settled - own) << "once destroyed";
    }
  }
}

TEST_F(SubscriptionsTest, TheRewardedServiceDestroyedMidShowLeavesNoHandlerBehind) {
  M_Ads& ads = *M_Ads::I();
  ads.IsRewardedAvailable = true;
  bool answered = false;
  ads.ShowRewardedVideo([&answered](bool) { answered = true; });
  ASSERT_TRUE(ads.Showing());
  world().Destroy(ads.object());
  host().Frame();
  EXPECT_TRUE(M_Ads::OnRewardedReturn.Empty());
  M_Ads::OnRewardedReturn.Raise(true);
  EXPECT_FALSE(answered);
}

}  // namespace
