// The button family on the shipped screens: each press does its one thing with exactly one
// button-press feedback when haptics are on, the back button never vibrates, and the continue
// button's rewarded video is answered on the rewarded panel.
#include <gtest/gtest.h>

#include <functional>

#include "game/economy/m_money.h"
#include "game/services/m_ads.h"
#include "game/services/m_haptic.h"
#include "game/ui/widgets/game_event_buttons.h"
#include "game/ui/widgets/rewarded_buttons.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace {

using game::ScreenIds;
using Lines = std::vector<std::string>;

class ButtonsTest : public ui_test::ShippedGameTest {
 protected:
  void SetUp() override {
    ShippedGameTest::SetUp();
    config().IsDebug = true;
    config().IsSystemActive_GDPR = true;
  }
  void TearDown() override {
    if (sink_) engine::Log::RemoveSink(sink_);
    ShippedGameTest::TearDown();
  }

  // Information lines since the last Mark().
  void Mark() { infoMark_ = Infos().size(); }
  Lines NewInfos() const {
    const Lines all = Infos();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(infoMark_), all.end());
  }
  std::vector<std::string> NewHaptics(size_t since) {
    std::vector<std::string> out;
    const auto& requests = world().Service<engine::Haptics>().Requests();
    for (size_t i = since; i < requests.size(); ++i)
      out.push_back(engine::Haptics::ToJson(requests[i]).dump());
    return out;
  }

  // Closed, it is inactive and so out of reach of a search by path.
  engine::Object& Panel() { return *game::M_Ads::I()->RewardedAdsContainer; }
  engine::Object& Answer(const char* button) { return Panel().transform().Find(button)->object(); }
  // The fail screen shown once a video can be offered.
  engine::Object& ContinueOnceAvailable() {
    host().RunSeconds(5);
    game::M_Observer::OnGameFail.Raise();
    host().Frame();
    return Part(*ui().GetTopScreen(), "Button_Continue");
  }
  // Notes what happens around an answer: the continue event and the answer's log line, each
  // with whether the panel was still open.
  void WatchTheAnswer() {
    auto state = [this] { return Panel().ActiveSelf() ? "open" : "closed"; };
    game::M_Observer::OnGameContinue.Subscribe(
        [this, state] { order.push_back(std::string("continue:") + state()); });
    sink_ = engine::Log::AddSink([this, state](engine::LogLevel, std::string_view text) {
      if (text.find("isWatched") != std::string_view::npos)
        order.push_back(std::string(text) + ":" + state());
    });
  }

  Lines order;
  size_t infoMark_ = 0;
  int sink_ = 0;
};

const std::string kIosTap = R"({"plugin":"ios","request":"notification","value":0})";
const std::string kVibration = R"({"plugin":"android","ms":100,"amplitude":-1,"cancel":false})";

TEST_F(ButtonsTest, EachPressDoesItsOneThingWithOneFeedbackWhenHapticsAreOn) {
  using Check = std::function<bool()>;
  struct Row {
    const game::UIScreen::Id* screen;
    const char* button;
    Check did;
    bool vibrates = true;
  };
  auto raisedFirst = [this](const char* event) -> Check {
    return
        [this, event] { return !raised.empty() && raised.front() == event && Count(event) == 1; };
  };
  auto onTop = [this](const char* screen) -> Check {
    return [this, screen] {
      const Lines stack = ui().StackNames();
      return !stack.empty() && stack.front() == screen;
    };
  };
  const Check closed = [this] { return ui().StackNames().empty(); };
  const Row rows[] = {
      {&ScreenIds::MainMenu, "Container_StartGame/Button_StartGame", raisedFirst("Start")},
      {&ScreenIds::MainMenu, "Button_Settings", onTop("Settings")},
      {&ScreenIds::MainMenu, "Button_Shop", onTop("Shop")},
      {&ScreenIds::Game, "Button_Settings", onTop("Settings")},
      {&ScreenIds::Game, "Container_Debug/Button_DebugGameComplete", raisedFirst("Complete")},
      {&ScreenIds::Game, "Container_Debug/Button_DebugGameFail", raisedFirst("Fail")},
      {&ScreenIds::Game, "Button_DebugAddMoney",
       [] { return game::M_Money::I()->MoneyCollectedInTheGame == 100; }},
      {&ScreenIds::CompleteMenu, "Button_NextLevel", raisedFirst("NextLevel")},
      {&ScreenIds::FailMenu, "Button_Retry", raisedFirst("Retry")},
      {&ScreenIds::Settings, "Panel/Button_GDPR",
       [this] { return NewInfos() == Lines{"Click GDPR button"}; }},
      {&ScreenIds::Settings, "Panel/Button_BackScreen", closed, false},
      {&ScreenIds::Shop, "Panel/Button_BackScreen", closed, false},
  };
  config().TutorialType = game::Tutorial_Type::None;
  for (bool haptics : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.button) + " on " + row.screen->ToString() +
                   (haptics ? " with haptics" : " without"));
      game::M_Haptic::IsHapticActive(haptics);
      // Lets what the last press set going settle: a new level raises OnGameCreate at its
      // first frame.
      Settle(2);
      game::M_Money::I()->MoneyCollectedInTheGame = 0;
      game::UIScreen& screen = Fresh(*row.screen);
      host().Frame();
      raised.clear();
      Mark();
      const size_t before = HapticCount();
      Press(Part(screen, row.button));
      EXPECT_TRUE(row.did());
      EXPECT_EQ(NewHaptics(before),
                (haptics && row.vibrates ? Lines{kIosTap, kVibration} : Lines{}));
    }
  }
}

TEST_F(ButtonsTest, DisablingAndEnablingLeavesOneHandlerAndTheContentListeners) {
  game::M_Haptic::IsHapticActive(true);
  game::UIScreen& fail = Fresh(ScreenIds::FailMenu);
  engine::Object& retry = Part(fail, "Button_Retry");
  int fromContent = 0;
  retry.GetComponent<engine::Button>()->onClick.AddPersistentListener([&] { ++fromContent; });
  retry.SetActive(false);
  retry.SetActive(true);
  auto* button = retry.GetComponent<game::Button_Retry>();
  button->Enabled(false);
  // Code elsewhere that listens to the same click is cleared with ours.
  retry.GetComponent<engine::Button>()->onClick.AddListener([] { ADD_FAILURE() << "kept"; });
  button->Enabled(true);
  button->Enabled(true);
  host().Frame();
  raised.clear();
  const size_t before = HapticCount();
  Press(retry);
  EXPECT_EQ(Count("Retry"), 1u);
  EXPECT_EQ(fromContent, 1);
  EXPECT_EQ(HapticCount() - before, 2u);

  // Disabled, a press reaches nothing of ours.
  game::UIScreen& again = Fresh(ScreenIds::FailMenu);
  again.transform()
      .Find("Button_Retry")
      ->object()
      .GetComponent<game::Button_Retry>()
      ->Enabled(false);
  host().Frame();
  raised.clear();
  Press(Part(again, "Button_Retry"));
  EXPECT_TRUE(raised.empty());
}

TEST_F(ButtonsTest, WatchedRaisesContinueThenLogsThenClosesThePanel) {
  game::M_Haptic::IsHapticActive(true);
  engine::Object& button = ContinueOnceAvailable();
  WatchTheAnswer();
  const size_t before = HapticCount();
  Press(button);
  EXPECT_TRUE(Panel().ActiveSelf());
  EXPECT_EQ(world().time().TimeScale(), 0.0f);
  EXPECT_TRUE(order.empty());
  Press(Answer("Button_RewardedWatched"));
  EXPECT_EQ(order, (Lines{"continue:open", "Continue isWatched:True:open"}));
  EXPECT_FALSE(Panel().ActiveSelf());
  EXPECT_EQ(world().time().TimeScale(), 1.0f);
  EXPECT_EQ(ui().StackNames(), Lines{"Game"});
  // The continue press and the answer each vibrate once.
  EXPECT_EQ(HapticCount() - before, 4u);
}

TEST_F(ButtonsTest, CancelledLogsFalseAndRaisesNothing) {
  engine::Object& button = ContinueOnceAvailable();
  WatchTheAnswer();
  Press(button);
  raised.clear();
  Press(Answer("Button_RewardedCancelled"));
  EXPECT_EQ(order, Lines{"Continue isWatched:False:open"});
  EXPECT_TRUE(raised.empty());
  EXPECT_FALSE(Panel().ActiveSelf());
  EXPECT_EQ(ui().StackNames(), Lines{"FailMenu"});
  // A cancelled video can be offered again at once.
  EXPECT_TRUE(game::M_Ads::I()->IsRewardedAvailable);
}

TEST_F(ButtonsTest, AContinuePressDuringTheReloadGivesOnlyTheFeedback) {
  game::M_Haptic::IsHapticActive(true);
  game::M_Observer::OnGameFail.Raise();
  engine::Object& button = Part(*ui().GetTopScreen(), "Button_Continue");
  ASSERT_FALSE(button.ActiveSelf());
  // Shown by hand: the screen itself would not offer it now.
  button.SetActive(true);
  host().Frame();
  Mark();
  raised.clear();
  const size_t before = HapticCount();
  Press(button);
  EXPECT_EQ(HapticCount() - before, 2u);
  EXPECT_FALSE(Panel().ActiveSelf());
  EXPECT_TRUE(NewInfos().empty());
  EXPECT_TRUE(raised.empty());
}

TEST_F(ButtonsTest, TheStartWithItemsAnswerIsOnlyLogged) {
  host().RunSeconds(5);
  engine::Object& holder = world().CreateObject("StartWithItems");
  holder.AddComponent<engine::Button>();
  holder.AddComponent<game::Button_StartWithPlusXXItems>();
  WatchTheAnswer();
  // Cancelled first: a watched video makes the next one wait for the reload.
  for (bool watched : {false, true}) {
    holder.GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(Panel().ActiveSelf());
    game::M_Ads::OnRewardedReturn.Raise(watched);
  }
  EXPECT_EQ(order, (Lines{"StartWithPlusXXItems isWatched:False:open",
                          "StartWithPlusXXItems isWatched:True:open"}));
  EXPECT_TRUE(raised.empty());
}

TEST_F(ButtonsTest, ThreeAddMoneyPressesAddThreeHundred) {
  game::UIScreen& screen = Fresh(ScreenIds::Game);
  host().Frame();
  const int total = game::M_Money::TotalMoney();
  for (int i = 0; i < 3; ++i) Press(Part(screen, "Button_DebugAddMoney"));
  EXPECT_EQ(game::M_Money::I()->MoneyCollectedInTheGame, 300);
  EXPECT_EQ(game::M_Money::TotalMoney(), total + 300);
}

}  // namespace
