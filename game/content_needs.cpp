/*
 * Checks the content for the pieces the game looks up while it runs, and reports each gap as a
 * fault on the view instead of returning a result. CheckContentNeeds goes through the managers one
 * after another, and a missing one does not stop the rest. Typed values are read only from a
 * component that was found, so the checks that need them, on the scene count and the screen
 * templates, are skipped when their manager is missing.
 */
#include "game/content_needs.h"

#include <string>
#include <typeindex>

#include "game/economy/m_money.h"
#include "game/economy/m_upgrade.h"
#include "game/flow/m_config.h"
#include "game/flow/m_data.h"
#include "game/flow/m_level.h"
#include "game/flow/m_level_loader.h"
#include "game/services/m_ads.h"
#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "game/ui/navigation/m_menu.h"
#include "game/ui/navigation/ui_manager.h"
#include "platform/ui/canvas_scaler.h"

namespace game {

namespace {

const std::string kStartup = "the start-up scene";

// The manager's component on the active object I() finds it by, or nullptr after a fault.
template <class M>
const engine::ComponentDesc* NeedManager(const engine::ContentView& view) {
  const std::string type = engine::ComponentTypeName(typeid(M));
  const std::string name(M::kObjectName);
  const engine::ObjectDesc* object = view.FindActive(name);
  // An object of the right name without the component also ends as nullptr, so both gaps raise the
  // same fault.
  const engine::ComponentDesc* found = object ? view.ComponentOf(*object, type) : nullptr;
  if (!found)
    view.Fault("", kStartup + " has no active object \"" + name + "\" with " + type +
                       ", which the game reaches through " + type + "::I()");
  return found;
}

// Takes over the object that view.Read hands out; the caller owns the result. The cast is
// unchecked, so desc must describe a T: callers look desc up by T's own type name.
template <class T>
std::unique_ptr<T> Read(const engine::ContentView& view, const engine::ComponentDesc& desc) {
  return std::unique_ptr<T>(static_cast<T*>(view.Read(desc).release()));
}

// The screen manager with its root canvas and that canvas's scaler; its values, or nullptr.
std::unique_ptr<UIManager> NeedScreenManager(const engine::ContentView& view) {
  const std::string type = engine::ComponentTypeName(typeid(UIManager));
  const engine::ObjectDesc* object = view.FindActiveWith(type);
  if (!object) {
    view.Fault("", kStartup + " has no active object with " + type + ", which shows every screen");
    return nullptr;
  }
  // Dereferenced without a test because FindActiveWith chose the object by this same type.
  const engine::ComponentDesc& desc = *view.ComponentOf(*object, type);
  // Looked up in the raw fields because the checks below need the reference as a path. A missing
  // key and a value that is no string both count as not set.
  const auto canvas = desc.fields.find("rootCanvas");
  if (canvas == desc.fields.end() || !canvas->is_string()) {
    view.Fault(desc.pointer, "rootCanvas is not set, and the screens go under it");
    return nullptr;
  }
  const std::string path = canvas->get<std::string>();
  const std::string scaler = engine::ComponentTypeName(typeid(engine::CanvasScaler));
  // Only a path that resolves is judged here; one that resolves to nothing raises no fault at this
  // point and goes on to the read.
  if (const engine::ObjectDesc* root = view.Resolve(path);
      root && !view.ComponentOf(*root, scaler)) {
    view.Fault(desc.pointer + "/rootCanvas",
               "the root canvas \"" + path + "\" has no " + scaler + ", which sizes every screen");
    return nullptr;
  }
  return Read<UIManager>(view, desc);
}

// Pairs each screen id with the place to blame. A flow entry is blamed at its own index, so the
// third one gives "/GameCompleteFlow/2" after the menu's pointer; the three fixed ids have no
// entry and blame the menu component. An id in both groups is checked twice.
void NeedScreens(const engine::ContentView& view, const engine::ComponentDesc& menuDesc,
                 const UIManager& screens) {
  const auto menu = Read<M_Menu>(view, menuDesc);
  // The flow's screens, then those the menu shows itself.
  std::vector<std::pair<UIScreen::Id, std::string>> needed;
  for (size_t i = 0; i < menu->GameCompleteFlow.size(); ++i)
    needed.emplace_back(menu->GameCompleteFlow[i],
                        menuDesc.pointer + "/GameCompleteFlow/" + std::to_string(i));
  for (const UIScreen::Id& id : {ScreenIds::MainMenu, ScreenIds::Game, ScreenIds::FailMenu})
    needed.emplace_back(id, menuDesc.pointer);
  for (const auto& [id, pointer] : needed) {
    if (id.Absent()) continue;
    // The directory comes from the screen manager's values, which is why a menu alone is not
    // enough for this check. An id whose text is X is looked for as Screen_X.
    const std::string path =
        UIManager::TemplatePath(screens.resourcePrefabDirectory, "Screen_" + id.ToString());
    if (!view.HasTemplate(path))
      view.Fault(pointer, "the screen " + id.ToString() + " has no template \"" + path + "\"");
  }
}

}  // namespace

void CheckContentNeeds(const engine::ContentView& view) {
  // These results are dropped: the fault raised for a missing manager is all that is wanted.
  NeedManager<M_Ads>(view);
  NeedManager<M_Audio>(view);
  NeedManager<M_Config>(view);
  NeedManager<M_Data>(view);
  NeedManager<M_Haptic>(view);
  NeedManager<M_Level>(view);
  NeedManager<M_Money>(view);
  NeedManager<M_Upgrade>(view);
  if (const engine::ComponentDesc* desc = NeedManager<M_LevelLoader>(view)) {
    const auto loader = Read<M_LevelLoader>(view, *desc);
    // A count equal to the number of scenes passes: 10 against 10 is accepted, 11 is a fault. A
    // negative count turns into a huge one in the cast and so faults too.
    if (static_cast<size_t>(loader->TotalSceneCount) > view.SceneCount())
      view.Fault(desc->pointer + "/TotalSceneCount",
                 "TotalSceneCount " + std::to_string(loader->TotalSceneCount) +
                     " is more than the " + std::to_string(view.SceneCount()) +
                     " scenes of build.json");
  }
  const std::unique_ptr<UIManager> screens = NeedScreenManager(view);
  // The lookup stands in the initialiser, so a missing menu is reported even when screens is null.
  if (const engine::ComponentDesc* menu = NeedManager<M_Menu>(view); menu && screens)
    NeedScreens(view, *menu, *screens);
}

}  // namespace game
