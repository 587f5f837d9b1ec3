// The shipped game headless, one part at a time:
//
//   GameEventRaise     a raise of a game event with ten subscribers
//   GameEventRaiseOwned  the same with subscribers that own their handlers, as components do
//   StoreWriteCommit   a store write and the frame-end commit that writes it to the file
//   MainMenuFrame      one frame with the main menu up: what the next one adds to
//   ScreenPushPop      the settings screen pushed and popped through the screen manager, and the
//                      frame whose end frees it
//   LevelLoad/L        shipped level L loaded in place of the one before, to its first frame
//   LevelFrame/L       one frame of shipped level L while it runs, over 1,000 frames after the
//                      first 60, with the heap allocations per frame, ours and the physics
//                      engine's (which should be none)
//
// Only one world runs at a time: the store has a host of its own, which is gone before the
// benchmarks after it (run in the order they are registered) share one game.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/shipped_game.h"
#include "game/flow/m_observer.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/host/host.h"
#include "platform/physics/physics_world.h"

namespace {

constexpr int kWarmFrames = 60;
constexpr int kCountedFrames = 1000;

// A game event subscriber that does as little as a handler can.
struct Listener {
  int calls = 0;
  void Heard() { ++calls; }
};
// The same, owning its handlers as components do.
struct OwningListener : engine::Subscriber {
  int calls = 0;
  void Heard() { ++calls; }
};

template <class L>
void RaiseToTen(benchmark::State& state) {
  game::GameEvent event;
  std::array<L, 10> listeners;
  for (L& l : listeners) event.template Subscribe<&L::Heard>(&l);
  for (auto _ : state) event.Raise();
  benchmark::DoNotOptimize(listeners[9].calls);
  if (listeners[0].calls != static_cast<int>(state.iterations()))
    state.SkipWithError("a subscriber missed a raise");
}
void GameEventRaise(benchmark::State& state) {
  RaiseToTen<Listener>(state);
}
BENCHMARK(GameEventRaise);
void GameEventRaiseOwned(benchmark::State& state) {
  RaiseToTen<OwningListener>(state);
}
BENCHMARK(GameEventRaiseOwned);

void StoreWriteCommit(benchmark::State& state) {
  const std::filesystem::path save =
      std::filesystem::temp_directory_path() / ("store-bench-" + std::to_string(getpid()));
  {
    engine::HostOptions options;
    options.saveDir = save;
    engine::Host host(options);
    host.Start({{"Empty", [](engine::World&) {}}});
    int value = 0;
    for (auto _ : state) {
      host.prefs().SetInt("LevelNumber", ++value);
      host.Frame();
    }
    if (host.prefs().Pending()) state.SkipWithError("the frame's end did not commit the write");
  }
  std::filesystem::remove_all(save);
}
BENCHMARK(StoreWriteCommit)->Unit(benchmark::kMicrosecond);

bench::ShippedGame& Game() {
  static bench::ShippedGame game;
  return game;
}

// The game as it starts, the main menu up: the start-up benchmarks run before any level.
game::UIManager* MainMenu(benchmark::State& state) {
  Game();
  game::UIManager* manager = game::UIManager::I();
  if (!manager || manager->StackNames() != std::vector<std::string>{"MainMenu"}) {
    state.SkipWithError("the main menu is not up");
    return nullptr;
  }
  return manager;
}

void MainMenuFrame(benchmark::State& state) {
  if (!MainMenu(state)) return;
  for (auto _ : state) Game().host().Frame();
}
BENCHMARK(MainMenuFrame)->Unit(benchmark::kMicrosecond);

void ScreenPushPop(benchmark::State& state) {
  game::UIManager* manager = MainMenu(state);
  if (!manager) return;
  manager->QueuePush(game::ScreenIds::Settings);
  if (manager->StackNames().front() != "Settings") {
    state.SkipWithError("the settings screen did not come up at once");
    return;
  }
  manager->QueuePop();
  Game().host().Frame();
  for (auto _ : state) {
    manager->QueuePush(game::ScreenIds::Settings);
    manager->QueuePop();
    Game().host().Frame();
  }
  if (manager->StackNames() != std::vector<std::string>{"MainMenu"} || manager->QueueLength() != 0)
    state.SkipWithError("the push and pop did not both run");
}
BENCHMARK(ScreenPushPop)->Unit(benchmark::kMicrosecond);

void LevelLoad(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  bench::ShippedGame& game = Game();
  for (auto _ : state) {
    game.world().LoadSceneNow(level);
    game.host().Frame();
  }
  if (game.world().LoadedSceneIndex() != level) state.SkipWithError("the level did not load");
}

void LevelFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  bench::ShippedGame& game = Game();
  // Frames of the level past its first 60: a level shorter than the count is played again.
  auto play = [&] {
    game.StartLevel(level);
    game.host().RunFrames(kWarmFrames);
  };
  play();
  long allocations = 0;
  long physicsHeap = 0;  // Bullet's requests to the system heap, which operator new does not see
  long running = 0;
  long restarts = 0;
  for (auto _ : state) {
    const long before = bench::Allocations();
    const long heapBefore = engine::PhysicsWorld::HeapRequests();
    game.host().Frame();
    if (bench::ShippedGame::Running()) {
      allocations += bench::Allocations() - before;
      physicsHeap += engine::PhysicsWorld::HeapRequests() - heapBefore;
      ++running;
      continue;
    }
    // The frame that ends the level brings up its end screens: not a frame of a running level.
    state.PauseTiming();
    play();
    ++restarts;
    state.ResumeTiming();
  }
  const double frames = static_cast<double>(running);
  state.counters["allocs_per_frame"] = running ? static_cast<double>(allocations) / frames : -1;
  state.counters["physics_heap_per_frame"] =
      running ? static_cast<double>(physicsHeap) / frames : -1;
  state.counters["restarts"] = static_cast<double>(restarts);
}

}  // namespace

// The level benchmarks are registered here, once the build list says how many levels ship.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const int levels = bench::ShippedGame::LevelCount();
  benchmark::RegisterBenchmark("LevelLoad", LevelLoad)
      ->DenseRange(1, levels)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LevelFrame", LevelFrame)
      ->DenseRange(1, levels)
      ->Iterations(kCountedFrames)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
