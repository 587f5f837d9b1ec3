// Many levels autoplayed in one process: at every return to the start screen the live objects,
// tweens and routines are back at the same count, and memory does not grow.
// RUNNER_SOAK_LEVELS sets how many levels (a few by default; the long run is a thousand).
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <map>

#include "app/autoplay.h"
#include "game/game_types.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/tween/tween.h"
#include "tests/support/game_test.h"

namespace {

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Census {
  size_t objects, tweens, routines, lives;
  bool operator==(const Census&) const = default;
};

class SoakTest : public testing_support::GameTest {};

TEST_F(SoakTest, EveryReturnToTheStartScreenFindsTheSameWorld) {
  StartShippedGame();
  app::AutoplayBot bot(host());

  const char* configured = std::getenv("RUNNER_SOAK_LEVELS");
  const long levels = configured ? std::atol(configured) : 10;
  auto census = [this] {
    const auto* tweens = world().FindService<engine::TweenRunner>();
    return Census{world().ObjectCount(), tweens ? tweens->ActiveCount() : 0, world().RoutineCount(),
                  engine::LifeTable::LiveCount()};
  };
  // One baseline per level scene: the levels differ in length.
  std::map<int, Census> baseline;
  long started = 0, atFifty = 0;
  bool onMenu = false;
  for (long frame = 0; started <= levels && frame < levels * 60 * 120; ++frame) {
    bot.Step();
    host().Frame();
    const game::UIScreen* top = game::UIManager::I()->GetTopScreen();
    const bool menu = top && top->id() == game::ScreenIds::MainMenu;
    if (menu && !onMenu) {
      // Past the rewarded reload, so its waiting routine is over, then count.
      host().RunSeconds(6);
      const Census now = census();
      const int scene = world().LoadedSceneIndex();
      if (!baseline.count(scene)) baseline[scene] = now;
      EXPECT_EQ(now, baseline[scene])
          << "level " << started << ": objects " << now.objects << " tweens " << now.tweens
          << " routines " << now.routines << " lives " << now.lives;
      if (started == 50) atFifty = ResidentKilobytes();
    }
    onMenu = menu;
    started = bot.LevelsStarted();
  }
  EXPECT_GE(started, levels);
  // Every shipped level scene came up on the way, each after the one before was completed.
  for (int scene = 1; scene <= 8; ++scene) EXPECT_TRUE(baseline.count(scene)) << "scene " << scene;
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  if (atFifty > 0) {
    const long grown = ResidentKilobytes() - atFifty;
    std::cout << "resident memory from level 50 to " << started << ": " << grown << " kB\n";
    EXPECT_LT(grown, 2048);
  }
}

}  // namespace
