// The finish and the level change as a player sees them, frame by frame in the shipped game: the
// first level-end screen is pushed at once but comes in after the celebration, and the cover
// over the next level's load leaves no frame of two levels or two screens.
#include <functional>

#include "game/flow/game_manager.h"
#include "game/flow/m_level_loader.h"
#include "game/gameplay/camera_follow.h"
#include "game/gameplay/player_controller.h"
#include "game/ui/navigation/transitions.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace ui_test {
namespace {

using game::ScreenIds;

// Runs a check at the last step before a frame is drawn.
class BeforeDrawing : public engine::Component {
 public:
  std::function<void()> check;

 protected:
  void OnLateUpdate() override {
    if (check) check();
  }
};

class TransitionsTest : public ShippedGameTest {
 protected:
  void SetUp() override {
    ShippedGameTest::SetUp();
    config().TutorialType = game::Tutorial_Type::None;
    Fresh(ScreenIds::MainMenu);
    host().Frame();
  }
  // Created after the shipped game's objects, so its check runs after theirs.
  BeforeDrawing& Probe() {
    engine::Object& managers = *world().Find("Managers");
    return world().CreateObject("Probe", &managers.transform()).AddComponent<BeforeDrawing>();
  }
  // The screens a player would see: active under the root canvas.
  int ShownScreens() {
    int shown = 0;
    for (engine::Transform* t : ui().rootCanvas->transform().Children())
      shown += t->object().ActiveInHierarchy() && t->object().GetComponent<game::UIScreen>();
    return shown;
  }
  float ScreenAlpha(const game::UIScreen::Id& id) {
    return engine::GroupsOf(ui().GetScreen(id)->object()).alpha;
  }
  game::LevelCurtain& Curtain() {
    engine::Transform* curtain =
        world().Find("Managers")->transform().Find("OverlayCanvas/Curtain");
    return *curtain->object().GetComponent<game::LevelCurtain>();
  }
  // Starts the run and lets the runner go straight down the first level to its finish.
  void RunToTheFinish() {
    Press(Part(*ui().GetScreen(ScreenIds::MainMenu), "Container_StartGame/Button_StartGame"));
    for (int frame = 0; frame < 60 * 40 && !game::GameManager::GameHasFinished; ++frame)
      host().Frame();
    ASSERT_TRUE(game::GameManager::GameHasFinished);
  }
};

TEST_F(TransitionsTest, TheFirstLevelEndScreenIsPushedAtOnceAndComesInAfterTheCelebration) {
  const game::UIScreen::Id& first = ScreenIds::LevelEndMultiplyCollectedMoney;
  const game::CameraFollow& camera = *game::CameraFollow::Instance();
  const engine::Vec3 runningOffset = camera._offset;
  RunToTheFinish();
  // Pushed and reported in the frame of the finish: the stack and the push are as they were.
  EXPECT_EQ(ui().StackNames(), std::vector<std::string>{first.ToString()});
  EXPECT_EQ(ui().CurrentState(), game::UIManager::State::Ready);
  engine::Object& loseIt =
      Part(*ui().GetTopScreen(), "Buttons/Button_LevelEndMultiplyCollectedMoney_LoseIt");
  const engine::Vec3 cameraAtFinish = camera.transform().Position();
  EXPECT_NE(camera._offset, runningOffset);
  // Hidden, and out of the pointer's way, while the win pose and the camera move play.
  const struct {
    double seconds;  // since the finish
    float minAlpha, maxAlpha;
    bool reachable;
  } steps[] = {{0.0, 0.0f, 0.0f, false}, {0.5, 0.0f, 0.0f, false}, {0.95, 0.0f, 0.0f, false},
               {1.15, 0.4f, 0.8f, true}, {1.35, 1.0f, 1.0f, true}, {3.0, 1.0f, 1.0f, true}};
  double at = 0.0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.seconds);
    host().RunSeconds(step.seconds - at);
    at = step.seconds;
    EXPECT_GE(ScreenAlpha(first), step.minAlpha);
    EXPECT_LE(ScreenAlpha(first), step.maxAlpha);
    EXPECT_EQ(Reachable(loseIt), step.reachable);
    EXPECT_EQ(game::PlayerController::Instance()->PlayerAnimatorState,
              game::PlayerAnimatorState::Win);
  }
  EXPECT_GT(glm::distance(camera.transform().Position(), cameraAtFinish), 1.0f);
  // The flow's later screens come at once, as before.
  Press(loseIt);
  EXPECT_EQ(ui().StackNames(), std::vector<std::string>{"LevelEndUnlock"});
  EXPECT_FLOAT_EQ(ScreenAlpha(ScreenIds::LevelEndUnlock), 1.0f);
}

TEST_F(TransitionsTest, TheNextLevelComesInUnderACoverWithOneScreenAndOneLevelInEachFrame) {
  RunToTheFinish();
  host().RunSeconds(2);
  game::UIScreen& complete = Fresh(ScreenIds::CompleteMenu);
  host().Frame();
  ASSERT_EQ(Curtain().Alpha(), 0.0f);
  const int oldLevel = world().LoadedSceneIndex();
  const game::M_LevelLoader& loader = *game::M_LevelLoader::I();
  struct Seen {
    int screens;
    bool oldLevel, loading;
    float cover;
  };
  std::vector<Seen> frames;
  Probe().check = [&] {
    frames.push_back({ShownScreens(), world().LoadedSceneIndex() == oldLevel, loader.Loading(),
                      Curtain().Alpha()});
  };
  Press(Part(complete, "Button_NextLevel"));
  host().RunSeconds(2);

  ASSERT_GT(frames.size(), 60u);
  EXPECT_TRUE(frames.front().loading);
  size_t swapped = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].screens, 1);
    // The old level is never seen again once the press has been answered.
    if (frames[i].oldLevel || frames[i].loading) {
      EXPECT_EQ(frames[i].cover, 1.0f);
    }
    if (!swapped && !frames[i].oldLevel) swapped = i;
    if (swapped && i > swapped) {
      EXPECT_LE(frames[i].cover, frames[i - 1].cover);
    }
  }
  ASSERT_GT(swapped, 0u);
  // Held for a few frames of the new level, then gone within half a second.
  EXPECT_EQ(frames[swapped + 3].cover, 1.0f);
  EXPECT_EQ(frames[swapped + 40].cover, 0.0f);
  EXPECT_LT(frames[swapped + 15].cover, 1.0f);
  EXPECT_EQ(ui().StackNames(), std::vector<std::string>{"MainMenu"});
  EXPECT_EQ(world().LoadedSceneIndex(), oldLevel + 1);
}

TEST_F(TransitionsTest, AScreenPoppedInTheFrameOfAPushIsNotDrawnBesideIt) {
  config().IsDebug = true;
  game::UIScreen& game = Fresh(ScreenIds::Game);
  host().Frame();
  std::vector<int> shown;
  Probe().check = [&] { shown.push_back(ShownScreens()); };
  // Pops the game screen and pushes the fail menu within one frame.
  Press(Part(game, "Container_Debug/Button_DebugGameFail"));
  host().Frame();
  EXPECT_EQ(shown, (std::vector<int>{1, 1}));
  EXPECT_EQ(ui().StackNames(), std::vector<std::string>{"FailMenu"});
}

}  // namespace
}  // namespace ui_test
