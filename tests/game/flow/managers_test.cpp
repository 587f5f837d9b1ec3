// The manager accessor, the surviving root, the configuration manager and the observer's own
// subscriptions.
#include <gtest/gtest.h>

#include "game/flow/m_config.h"
#include "tests/game/flow/flow_fixture.h"

namespace {

class ManagersTest : public testing_support::GameTest {
 protected:
  void SetUp() override { MakeHost(); }
};

TEST_F(ManagersTest, TheLastCreatedManagerWinsUntilItIsDestroyed) {
  auto& first = world().CreateObject("M_Level").AddComponent<game::M_Level>();
  auto& second = world().CreateObject("M_Level").AddComponent<game::M_Level>();
  EXPECT_EQ(game::M_Level::I(), &second);
  world().Destroy(second.object());
  host().Frame();
  // II still names the destroyed one; I looks the object up again.
  EXPECT_EQ(game::M_Level::I(), &first);
  world().Destroy(first.object());
  host().Frame();
  EXPECT_EQ(game::M_Level::I(), nullptr);
}

TEST_F(ManagersTest, ConfigIsFoundByNameOnlyWhileAnActiveObjectHasIt) {
  EXPECT_EQ(game::M_Config::I(), nullptr);
  engine::Object& a = world().CreateObject("M_Config");
  EXPECT_EQ(game::M_Config::I(), nullptr);  // an object without the component
  auto& ca = a.AddComponent<game::M_Config>();
  auto& cb = world().CreateObject("M_Config").AddComponent<game::M_Config>();
  game::M_Config::II = nullptr;
  EXPECT_EQ(game::M_Config::I(), &ca);
  world().Destroy(a);
  host().Frame();
  EXPECT_EQ(game::M_Config::I(), &cb);
  cb.object().SetActive(false);
  game::M_Config::II = nullptr;
  EXPECT_EQ(game::M_Config::I(), nullptr);
  // Its first frame set the target frame rate.
  EXPECT_EQ(world().time().TargetFrameRate(), 60);
}

TEST_F(ManagersTest, ASecondRootDestroysItselfEvenAfterTheFirstIsGone) {
  engine::Object& first = world().CreateObject("Root");
  first.AddComponent<game::DontDestroy>();
  EXPECT_TRUE(first.SurvivesLoads());
  world().Destroy(first);
  host().Frame();
  engine::Object& second = world().CreateObject("Root");
  world().CreateObject("M_Level", &second.transform()).AddComponent<game::M_Level>();
  second.AddComponent<game::DontDestroy>();
  host().Frame();
  EXPECT_EQ(world().Find("Root"), nullptr);
  EXPECT_EQ(world().Find("M_Level"), nullptr);
  // The copy's manager subscribed at creation and unsubscribed with its destruction.
  EXPECT_TRUE(game::M_Observer::OnGameCreate.Empty());
}

TEST_F(ManagersTest, ObserverSubscriptionsKeepEveryEventNonEmptyUntilItGoes) {
  auto& observer = world().CreateObject("M_Game").AddComponent<game::M_Observer>();
  auto& level = world().CreateObject("M_Level").AddComponent<game::M_Level>();
  for (game::GameEvent* e : game::M_Observer::Events()) EXPECT_EQ(e->Count(), 2u);
  world().Destroy(observer.object());
  host().Frame();
  EXPECT_EQ(game::M_Observer::I(), nullptr);
  EXPECT_FALSE(game::M_Observer::II);
  for (game::GameEvent* e : game::M_Observer::Events()) EXPECT_EQ(e->Count(), 1u);
  world().Destroy(level.object());
  host().Frame();
  for (game::GameEvent* e : game::M_Observer::Events()) EXPECT_TRUE(e->Empty());
  game::M_Observer::OnGameStart.Raise();  // empty: nothing happens
}

}  // namespace
