/*
 * Picks the scene for the stored real level number and loads it in a routine. The first frame
 * drops any running routine and starts the first load; M_Level and LoadNextLevel start later ones.
 * The load handle and the counter tell callers whether a load is running and how many have begun.
 */
#include "game/flow/m_level_loader.h"

#include <string>

#include "game/flow/m_level.h"
#include "platform/core/log.h"

namespace game {

void M_LevelLoader::Describe(engine::TypeDescriptor<M_LevelLoader>& d) {
  d.Field("TotalSceneCount", &M_LevelLoader::TotalSceneCount)
      .Field("LoopFromSceneIndex", &M_LevelLoader::LoopFromSceneIndex)
      .Validate([](const M_LevelLoader& l, engine::ReadContext& ctx) {
        // Level 1 serves as a probe: SceneIndexFor gives -1 for a bad range alone, whatever the
        // level.
        if (SceneIndexFor(1, l.TotalSceneCount, l.LoopFromSceneIndex) < 0)
          ctx.Fault("LoopFromSceneIndex " + std::to_string(l.LoopFromSceneIndex) +
                    " must lie in 1.." + std::to_string(l.TotalSceneCount - 1) +
                    " (TotalSceneCount " + std::to_string(l.TotalSceneCount) + ")");
      });
}

int M_LevelLoader::SceneIndexFor(int n, int total, int loopFrom) {
  if (loopFrom < 1 || loopFrom >= total) return -1;
  // A hand-edited store below 1 plays the first level rather than the start-up scene.
  if (n < 1) n = 1;
  if (n <= total - 1) return n;
  // With 5 scenes and a loop from 2, levels 1 to 4 play their own scenes, level 5 gives 2 + 3 % 3
  // = 2 and level 6 gives 3.
  return loopFrom + (n - loopFrom) % (total - loopFrom);
}

engine::Routine M_LevelLoader::Load() {
  const int index = SceneIndexFor(M_Level::LevelNumber(), TotalSceneCount, LoopFromSceneIndex);
  if (index < 0) {
    // A zero-length loop range would divide by zero; refuse rather than load scene 0 again.
    engine::Log::Error("M_LevelLoader: LoopFromSceneIndex " + std::to_string(LoopFromSceneIndex) +
                       " must lie in 1.." + std::to_string(TotalSceneCount - 1));
    co_return;
  }
  const auto load = world().LoadSceneAsync(index);
  // Kept in the member too, so Loading() can follow the load from outside the routine.
  load_ = load;
  ++loadsStarted_;
  while (!load->Done()) co_await engine::NextFrame();
}

void M_LevelLoader::LoadNextLevel() {
  StartRoutine(Load());
}

void M_LevelLoader::OnFirstFrame() {
  const size_t scenes = world().BuildList().size();
  if (static_cast<size_t>(TotalSceneCount) > scenes)
    engine::Log::Error("M_LevelLoader: TotalSceneCount " + std::to_string(TotalSceneCount) +
                       " is more than the " + std::to_string(scenes) + " scenes of the build list");
  StopAllRoutines();
  StartRoutine(Load());
}

}  // namespace game
