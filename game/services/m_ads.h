// The rewarded-video service. A caller asks for a video and is told once, through its
// callback, whether the player watched it. There is no video network: the service shows its own
// panel while game time stands still, and the player answers with one of its two buttons. A
// video is available a reload time after start-up and after every watched one.
#pragma once

#include <functional>

#include "game/flow/manager.h"
#include "platform/content/registry.h"
#include "platform/core/event.h"
#include "platform/core/routine.h"
#include "platform/core/world_static.h"

namespace game {

class M_Ads : public Manager<M_Ads> {
 public:
  static constexpr std::string_view kObjectName = "M_Ads";

  // The answer of the open show: the panel's buttons raise it. While a show is open it holds
  // the caller's callback, then the service's own handler.
  static inline engine::WorldStatic<engine::Event<bool>> OnRewardedReturn;
  static inline engine::WorldStatic<engine::Event<>> OnRewardedAvaileableChanged;

  engine::Ref<engine::Object> RewardedAdsContainer;
  bool IsRewardedAvailable = false;
  int RWreloadedTime = 5;

  static void Describe(engine::TypeDescriptor<M_Ads>& d);

  void ShowRewardedVideo(std::function<void(bool)> _rewardedOnCallBack);
  void Close();
  void Rewarded_OnCallBack(bool isWatched);
  // True while the panel is open.
  bool Showing() const;

 protected:
  // Not published at creation: I() finds the object on first use.
  void OnCreate() override;
  void OnFirstFrame() override { StartRoutine(Availability()); }

 private:
  engine::Routine Availability();
  void Announce();
};

}  // namespace game
