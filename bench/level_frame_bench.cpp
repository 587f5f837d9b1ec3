// One frame of a running level with N track characters, through the game's own code: the
// shipped character templates, the runner's controller on its kinematic body, the ragdolls,
// the camera components. The characters stand 2 units apart ahead of the runner, asleep; a
// standing character must cost nothing per frame, so N = 5000 should cost about what N = 50
// does. Reports the heap allocations per frame, ours and the physics engine's, which should be
// none.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "game/flow/game_manager.h"
#include "game/flow/m_observer.h"
#include "game/game_types.h"
#include "game/gameplay/player_controller.h"
#include "platform/content/content_library.h"
#include "platform/content/engine_types.h"
#include "platform/host/host.h"
#include "platform/physics/physics_world.h"

namespace {

constexpr int kWarmFrames = 60;

// The shipped level 1 with its characters replaced by N of them in a long line ahead.
void BuildTrack(engine::World& world, engine::ContentLibrary& library,
                const engine::SceneEntry& level, int n) {
  level.build(world);
  for (const auto& o : world.Objects())
    if (o->Name().starts_with("Character ")) world.Destroy(*o);
  uint32_t s = 12345;
  for (int i = 0; i < n; ++i) {
    s = s * 1664525u + 1013904223u;
    const float u = static_cast<float>(s) / 4294967296.0f;
    const engine::Template* t =
        library.LoadTemplate("Characters/Character_" + std::to_string(i % 4));
    world.Instantiate(*t, {-2.5f + 5.0f * u, 0, 12.0f + 2.0f * i}, engine::kIdentityQuat);
  }
  // The finish far beyond the last character, so the run does not end while measured.
  if (engine::Object* finish = world.Find("Finish"))
    finish->transform().Position({0, 0, 2.0f * n + 200});
}

void LevelFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::RegisterEngineTypes(engine::Registry::Global());
  game::RegisterGameTypes(engine::Registry::Global());
  engine::ContentLibrary library(RUNNER_CONTENT_DIR);
  auto list = library.LoadBuildList();
  const std::filesystem::path save =
      std::filesystem::temp_directory_path() / ("level-bench-" + std::to_string(n));
  {
    engine::HostOptions options;
    options.saveDir = save;
    engine::Host host(options);
    host.world().Service<engine::Resources>().Library(&library);
    const engine::SceneEntry level = list[1];
    list[1].build = [&](engine::World& w) { BuildTrack(w, library, level, n); };
    list.resize(2);
    host.Start(list);
    host.world().LoadSceneNow(1);
    host.RunFrames(2);
    game::M_Observer::OnGameStart.Raise();
    host.RunFrames(kWarmFrames);
    const long before = bench::Allocations();
    const long heapBefore = engine::PhysicsWorld::HeapRequests();
    long frames = 0;
    for (auto _ : state) {
      host.Frame();
      ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
    // The physics engine's own heap requests, which the counter above does not see.
    state.counters["physics_heap_per_frame"] =
        static_cast<double>(engine::PhysicsWorld::HeapRequests() - heapBefore) /
        static_cast<double>(frames);
    state.counters["runner_z"] = game::PlayerController::Instance()->transform().Position().z;
  }
  std::filesystem::remove_all(save);
}

BENCHMARK(LevelFrame)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
