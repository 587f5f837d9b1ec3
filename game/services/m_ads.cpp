/*
 * Runs the rewarded-video cycle. A wait of RWreloadedTime seconds makes a show available,
 * ShowRewardedVideo opens the panel and stops game time, and the answer raised on OnRewardedReturn
 * closes it again. A watched show uses up the availability and starts a new wait; a declined one
 * leaves the next show available at once.
 */
#include "game/services/m_ads.h"

namespace game {

void M_Ads::Describe(engine::TypeDescriptor<M_Ads>& d) {
  d.Field("RewardedAdsContainer", &M_Ads::RewardedAdsContainer)
      .Field("RWreloadedTime", &M_Ads::RWreloadedTime);
}

void M_Ads::Announce() {
  if (!OnRewardedAvaileableChanged.Empty()) OnRewardedAvaileableChanged.Raise();
}

void M_Ads::OnCreate() {
  IsRewardedAvailable = false;
  Announce();
}

engine::Routine M_Ads::Availability() {
  co_await engine::WaitSeconds(static_cast<float>(RWreloadedTime));
  IsRewardedAvailable = true;
  Announce();
}

void M_Ads::ShowRewardedVideo(std::function<void(bool)> _rewardedOnCallBack) {
  // A request made too early is dropped without calling the callback, so callers must not count on
  // an answer.
  if (!IsRewardedAvailable) return;
  // Whatever the last show left in the channel goes; this caller alone is answered.
  OnRewardedReturn.Clear();
  // The caller's callback goes with the service: a service destroyed mid-show leaves nothing.
  if (_rewardedOnCallBack) OnRewardedReturn.Subscribe(std::move(_rewardedOnCallBack), this);
  OnRewardedReturn.Subscribe<&M_Ads::Rewarded_OnCallBack>(this);
  if (engine::Object* panel = RewardedAdsContainer.Get()) panel->SetActive(true);
  world().time().TimeScale(0);
}

void M_Ads::Rewarded_OnCallBack(bool isWatched) {
  if (isWatched) {
    IsRewardedAvailable = false;
    Announce();
    StartRoutine(Availability());
  }
  Close();
}

// Removes the service's own handler alone; the caller's callback stays subscribed until the next
// show clears the channel. Time returns to scale 1, whatever it was before the show.
void M_Ads::Close() {
  OnRewardedReturn.Unsubscribe<&M_Ads::Rewarded_OnCallBack>(this);
  if (engine::Object* panel = RewardedAdsContainer.Get()) panel->SetActive(false);
  world().time().TimeScale(1);
}

bool M_Ads::Showing() const {
  const engine::Object* panel = RewardedAdsContainer.Get();
  return panel && panel->ActiveSelf() && OnRewardedReturn.HasTarget(this);
}

}  // namespace game
