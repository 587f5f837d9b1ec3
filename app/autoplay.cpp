#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/gameplay/collectible_character.h"
#include "game/gameplay/hazard.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/track_coin.h"
#include "game/services/m_ads.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/input/touch.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"

namespace app {

namespace {
constexpr int kSteerFinger = 0;
// The UI takes its pointer from finger 0 only; presses happen while no run is steered.
constexpr int kPressFinger = 0;
// Frames between two presses: long enough for a screen's entrance and the tap to register.
constexpr int kPressGap = 20;

// How far from a hazard's edge the runner's middle keeps: its radius and a little more.
constexpr float kHazardClearance = 0.62f;
// Hazards nearer than this along the track are steered round.
constexpr float kHazardLookAhead = 9.0f;
constexpr float kTrackHalfWidth = 2.9f;

// Keeps the aim out of the nearest row of hazards ahead (those starting within a unit of the
// nearest one): the free place nearest the aim. Close to the row there is no time to cross in
// front of a hazard: the runner keeps to its side of each, or leaves one it stands in by its
// nearer edge.
float AvoidHazards(const std::vector<game::Hazard*>& hazards, const engine::Vec3& at, float aim) {
  float rowZ = kHazardLookAhead;
  for (const game::Hazard* h : hazards)
    if (const game::Hazard::Span s = h->Footprint(); s.maxZ > at.z - 0.5f)
      rowZ = std::min(rowZ, s.minZ - at.z);
  std::vector<std::pair<float, float>> blocked;
  for (const game::Hazard* h : hazards)
    if (const game::Hazard::Span s = h->Footprint();
        s.maxZ > at.z - 0.5f && s.minZ - at.z < std::min(rowZ + 1.0f, kHazardLookAhead))
      blocked.emplace_back(s.minX - kHazardClearance, s.maxX + kHazardClearance);
  const auto free = [&](float x) {
    return std::none_of(blocked.begin(), blocked.end(),
                        [x](const auto& b) { return x > b.first && x < b.second; });
  };
  const auto nearestFree = [&](float to) {
    float best = to, distance = 1e9f;
    for (const auto& [low, high] : blocked)
      for (const float edge : {low - 0.05f, high + 0.05f})
        if (std::abs(edge) <= kTrackHalfWidth && free(edge) && std::abs(edge - to) < distance) {
          distance = std::abs(edge - to);
          best = edge;
        }
    return best;
  };
  if (!free(aim)) aim = nearestFree(aim);
  // Crossing takes track: about one and a half units along it for a unit across.
  if (rowZ > 1.0f + 1.5f * std::abs(aim - at.x)) return aim;
  if (!free(at.x)) return nearestFree(at.x);
  for (const auto& [low, high] : blocked) {
    if (at.x <= low && aim > low) aim = low - 0.05f;
    if (at.x >= high && aim < high) aim = high + 0.05f;
  }
  return aim;
}

}  // namespace

bool AutoplayBot::Press(const char* name) {
  engine::World& world = host_.world();
  engine::Object* target = world.Find(name);
  if (!target || !world.Service<engine::UIEventSystem>().ReceivesPointer(*target)) return false;
  const engine::Vec2 at = engine::ScreenRectOf(*target).Center();
  auto& touch = world.Service<engine::Touch>();
  touch.FingerDown(kPressFinger, at);
  touch.FingerUp(kPressFinger, at);
  cooldown_ = kPressGap;
  return true;
}

void AutoplayBot::Steer() {
  engine::World& world = host_.world();
  game::PlayerController* runner = game::PlayerController::Instance();
  if (!runner) return;
  auto& touch = world.Service<engine::Touch>();
  const float width = static_cast<float>(world.screen().Width());
  const engine::Vec3 at = runner->transform().Position();
  if (!steering_) {
    touch.FingerDown(kSteerFinger, {width / 2, 300});
    steering_ = true;
    return;
  }
  // Aim at the nearest matching character or coin ahead; shy away from other kinds close ahead.
  std::vector<game::CollectibleCharacter*> characters;
  world.FindComponents(characters);
  std::vector<game::TrackCoin*> coins;
  world.FindComponents(coins);
  float aim = at.x;
  float nearest = 40.0f;
  const auto consider = [&](const engine::Vec3& p) {
    const float ahead = p.z - at.z;
    if (ahead < 0.3f || ahead > nearest) return;
    nearest = ahead;
    aim = p.x;
  };
  for (const game::CollectibleCharacter* c : characters)
    if (!c->Knocked() && c->CharacterTypeCode == runner->Stage())
      consider(c->transform().Position());
  for (const game::TrackCoin* coin : coins)
    if (!coin->Collected()) consider(coin->transform().Position());
  for (const game::CollectibleCharacter* c : characters) {
    const engine::Vec3 p = c->transform().Position();
    const float ahead = p.z - at.z;
    if (c->Knocked() || c->CharacterTypeCode == runner->Stage() || ahead < 0 || ahead > 4) continue;
    if (std::abs(p.x - aim) < 1.0f) aim += (aim >= p.x ? 1.2f : -1.2f);
  }
  std::vector<game::Hazard*> hazards;
  world.FindComponents(hazards);
  aim = AvoidHazards(hazards, at, aim);
  const float x = width / 2 + (aim - runner->InitialPlayerPosition) / 10.0f * width;
  touch.FingerMove(kSteerFinger, {x, 300});
}

void AutoplayBot::Step() {
  if (cooldown_ > 0) {
    --cooldown_;
    if (steering_) Steer();
    return;
  }
  if (const game::M_Ads* ads = game::M_Ads::I(); ads && ads->Showing()) {
    Press("Button_RewardedWatched");
    return;
  }
  const game::UIManager* ui = game::UIManager::I();
  const game::UIScreen* top = ui ? ui->GetTopScreen() : nullptr;
  const std::string screen = top ? top->id().ToString() : "";
  auto& touch = host_.world().Service<engine::Touch>();
  if (screen != "Game" && steering_) {
    for (const engine::Finger& f : touch.Fingers())
      if (f.index == kSteerFinger) touch.FingerUp(kSteerFinger, f.screenPosition);
    steering_ = false;
  }
  if (screen == "MainMenu") {
    // A drag on a tutorial area starts the run, and the same finger then steers.
    for (const char* area : {"Container_TutorialDragToPlay", "Container_TutorialSwipeToPlay"}) {
      engine::World& world = host_.world();
      engine::Object* target = world.Find(area);
      if (!target || !world.Service<engine::UIEventSystem>().ReceivesPointer(*target)) continue;
      const engine::Vec2 c = engine::ScreenRectOf(*target).Center();
      touch.FingerDown(kSteerFinger, c);
      touch.FingerMove(kSteerFinger, c + engine::Vec2(40, 0));
      steering_ = true;
      ++levelsStarted_;
      cooldown_ = 2;
      return;
    }
    if (Press("Button_StartGame")) ++levelsStarted_;
  } else if (screen == "Game") {
    Steer();
  } else if (screen == "LevelEndMultiplyCollectedMoney") {
    const game::M_Ads* ads = game::M_Ads::I();
    if (!(ads && ads->IsRewardedAvailable && Press("Button_LevelEndMultiplyCollectedMoney_Claim")))
      Press("Button_LevelEndMultiplyCollectedMoney_LoseIt");
  } else if (screen == "LevelEndUnlock") {
    if (!Press("Button_LevelEndUnlock_FillFaster") && !Press("Button_LevelEndUnlock_NextLevel"))
      Press("Button_LevelEndUnlock_NoThanks");
  } else if (screen == "CompleteMenu") {
    Press("Button_NextLevel");
  } else if (screen == "FailMenu") {
    if (!Press("Button_Continue")) Press("Button_Retry");
  }
}

}  // namespace app
