// A hazard on the track, placed by content (a game addition: a level without one plays as
// before, where nothing in play fails a run). The runner touching one of its colliders fails the
// run: OnGameFail, with a haptic when vibration is on. After that fail, a retry plays the level
// again from its start (the level scene loads anew, so the flags clear), and a watched continue
// lets the runner run on through this hazard.
#pragma once

#include "platform/content/registry.h"
#include "platform/core/world_static.h"
#include "platform/physics/collider.h"

namespace game {

class Hazard : public engine::Component {
 public:
  // The ground it covers, in the world, from its box and sphere colliders (a hazard stands square
  // to the track): what a bot steers round.
  struct Span {
    float minX, maxX, minZ, maxZ;
  };
  Span Footprint() const;

  static void Describe(engine::TypeDescriptor<Hazard>& d);
  // The hazard that failed the run now, if any.
  static Hazard* FailedBy() { return _failedBy.Get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionBegin(const engine::Collision& collision) override;

 private:
  void Hit(const engine::Object& other);
  void GameRetry();
  void GameContinue();

  static inline engine::WorldStatic<engine::Ref<Hazard>> _failedBy;
};

}  // namespace game
