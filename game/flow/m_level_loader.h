// Maps the real level number to a level scene and loads it, cycling through the range from
// LoopFromSceneIndex once every scene has been played. Lives under the surviving manager root;
// only the loader created at launch reaches its first frame.
#pragma once

#include <memory>

#include "game/flow/manager.h"
#include "platform/content/registry.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"

namespace game {

class M_LevelLoader : public Manager<M_LevelLoader> {
 public:
  static constexpr std::string_view kObjectName = "M_LevelLoader";

  // Scenes in the build list, start-up scene included.
  int TotalSceneCount = 5;
  // First build index of the range played again and again.
  int LoopFromSceneIndex = 1;

  // The build index for a real level number, or -1 when the two counts break
  // 1 <= loopFrom < total.
  static int SceneIndexFor(int levelNumber, int totalSceneCount, int loopFromSceneIndex);

  static void Describe(engine::TypeDescriptor<M_LevelLoader>& d);

  engine::Routine Load();
  void LoadNextLevel();
  // True from the start of a level's load until its scene is in.
  bool Loading() const { return load_ && !load_->Done(); }
  // The loads this loader has started, the first level's included.
  int LoadsStarted() const { return loadsStarted_; }

 protected:
  void OnCreate() override { StoreInstance(); }
  void OnFirstFrame() override;

 private:
  std::shared_ptr<engine::SceneLoad> load_;
  int loadsStarted_ = 0;
};

}  // namespace game
