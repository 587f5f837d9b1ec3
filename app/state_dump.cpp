/*
 * Gathers the state of a run into one JSON object: the world's clock and screen first, then the
 * game's own objects, then what the host and its services recorded. Sections that depend on a game
 * object, such as the runner or the money, are left out when it does not exist, so a reader must
 * test for those keys. The recorded lists are present in every dump, empty or not.
 */
#include "app/state_dump.h"

#include "game/economy/m_money.h"
#include "game/flow/game_manager.h"
#include "game/gameplay/collectible_character.h"
#include "game/gameplay/player_controller.h"
#include "game/services/m_ads.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/devices/haptics.h"

namespace app {

nlohmann::ordered_json StateDump(engine::Host& host) {
  engine::World& world = host.world();
  // The ordered type keeps keys in the order they are set here, so two dumps can be compared line
  // by line.
  nlohmann::ordered_json state;
  state["frame"] = world.time().FrameCount();
  state["time"] = world.time().GameTime();
  state["timeScale"] = world.time().TimeScale();
  state["scene"] = world.LoadedSceneIndex();
  const engine::Screen& screen = world.screen();
  // A braced list of pairs that each start with a string becomes a JSON object; a plain list of
  // numbers, like the runner's position below, becomes an array.
  state["screen"] = {{"width", screen.Width()},
                     {"height", screen.Height()},
                     {"safeTop", screen.SafeTop()},
                     {"safeBottom", screen.SafeBottom()}};

  if (const game::UIManager* ui = game::UIManager::I()) {
    state["screens"] = ui->StackNames();
    // Indexed by the enum's value, so the names must keep the enum's order and cover each of its
    // values.
    static constexpr const char* kStates[] = {"Ready", "Push", "Pop"};
    state["screenManager"] = {{"state", kStates[static_cast<int>(ui->CurrentState())]},
                              {"queue", ui->QueueLength()},
                              {"cache", ui->CacheSize()},
                              {"visible", ui->IsVisible()}};
  }

  // Made an object at once, so that an empty store reads as {} and not null.
  nlohmann::ordered_json store = nlohmann::ordered_json::object();
  for (const auto& [key, value] : host.prefs().Values()) store[key] = value;
  state["store"] = store;

  // Static flags, read without a GameManager instance, so this section needs no test.
  state["flags"] = {{"GameHasStarted", game::GameManager::GameHasStarted.Get()},
                    {"GameHasFailed", game::GameManager::GameHasFailed.Get()},
                    {"GameHasFinished", game::GameManager::GameHasFinished.Get()}};

  if (const game::PlayerController* runner = game::PlayerController::Instance()) {
    // The same rule as for kStates: one name per enum value, in the enum's order.
    static constexpr const char* kPhases[] = {"Idle", "Walk", "Win", "Lose"};
    const engine::Vec3 p = runner->transform().Position();
    state["runner"] = {{"stage", runner->Stage()},
                       {"position", {p.x, p.y, p.z}},
                       {"animatorState", kPhases[static_cast<int>(runner->PlayerAnimatorState)]},
                       {"scale", runner->transform().LocalScale().x}};
  }
  std::vector<game::CollectibleCharacter*> characters;
  // A collected character is an inactive one, so the search has to return inactive objects too for
  // that state to show up.
  world.FindComponents(characters, true);
  if (!characters.empty()) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The knocked test comes first: a character that is both knocked and inactive is listed as
    // "knocked".
    for (const game::CollectibleCharacter* c : characters)
      list.push_back({{"kind", c->CharacterTypeCode},
                      {"state", c->Knocked()                       ? "knocked"
                                : !c->object().ActiveInHierarchy() ? "collected"
                                                                   : "standing"}});
    state["characters"] = list;
  }

  // The total is static but the collected amount belongs to the instance, so both are left out
  // without one.
  if (const game::M_Money* money = game::M_Money::I())
    state["money"] = {{"total", game::M_Money::TotalMoney()},
                      {"collected", money->MoneyCollectedInTheGame}};
  if (const game::M_Ads* ads = game::M_Ads::I())
    state["rewarded"] = {{"available", ads->IsRewardedAvailable}, {"showing", ads->Showing()}};

  // An explicit array, so that no calls give [] rather than null; the lists below start the same
  // way.
  nlohmann::ordered_json analytics = nlohmann::ordered_json::array();
  for (const auto& call : host.analytics().Calls())
    analytics.push_back(engine::Analytics::ToJson(call));
  state["analytics"] = analytics;

  nlohmann::ordered_json haptics = nlohmann::ordered_json::array();
  // A missing service also gives [], the same as one that has had no requests.
  if (const auto* service = world.FindService<engine::Haptics>())
    for (const auto& request : service->Requests())
      haptics.push_back(engine::Haptics::ToJson(request));
  state["haptics"] = haptics;
  nlohmann::ordered_json audio = nlohmann::ordered_json::array();
  if (const auto* device = world.FindService<engine::AudioDevice>())
    for (const auto& request : device->Requests())
      audio.push_back(engine::AudioDevice::ToJson(request));
  state["audio"] = audio;

  nlohmann::ordered_json log = nlohmann::ordered_json::array();
  for (const auto& line : host.log().Lines()) {
    nlohmann::ordered_json entry = {{"level", engine::LogLevelName(line.level)},
                                    {"text", line.text}};
    // Written only for repeated lines: a line with a count of 3 gets "repeats": 3, and a missing
    // key means 1.
    if (line.repeats > 1) entry["repeats"] = line.repeats;
    log.push_back(std::move(entry));
  }
  state["log"] = log;
  // A key of its own beside the list, so each entry of "log" stays a line with a level and a text.
  state["logDropped"] = host.log().Dropped();
  return state;
}

}  // namespace app
