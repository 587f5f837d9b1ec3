/*
 * Holds the shared screen ids, the lookups of the keyed push payload and the setup step. The
 * header's typed reads build on the untyped Get and the two error helpers here.
 */
#include "game/ui/navigation/ui_screen.h"

#include <cxxabi.h>

#include <cstdlib>

namespace game {

// These ids carry no default template name, so it must come from the push; the shorter QueuePush
// overloads supply it, as in "Screen_Shop".
const UIScreen::Id ScreenIds::MainMenu{"MainMenu"};
const UIScreen::Id ScreenIds::FailMenu{"FailMenu"};
const UIScreen::Id ScreenIds::CompleteMenu{"CompleteMenu"};
const UIScreen::Id ScreenIds::Settings{"Settings"};
const UIScreen::Id ScreenIds::Shop{"Shop"};
const UIScreen::Id ScreenIds::Game{"Game"};
const UIScreen::Id ScreenIds::LevelEndMultiplyCollectedMoney{"LevelEndMultiplyCollectedMoney"};
const UIScreen::Id ScreenIds::LevelEndUnlock{"LevelEndUnlock"};

const std::optional<std::string>& UIScreen::Id::defaultPrefabName() const {
  static const std::optional<std::string> none;
  return rep_ ? rep_->defaultPrefabName : none;
}

void UIScreen::Data::Add(const std::string& key, std::any data) {
  // Checked first, because emplace would silently keep the old value.
  if (data_.count(key))
    throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
  data_.emplace(key, std::move(data));
}

const std::any& UIScreen::Data::Get(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end())
    throw std::out_of_range("[Quillon.Screen.Data] No object found for key '" + key + "'");
  return it->second;
}

// A miss empties datum, but a stored absent value does too; only the result tells them apart.
bool UIScreen::Data::TryGet(const std::string& key, std::any& datum) const {
  auto it = data_.find(key);
  datum = it == data_.end() ? std::any() : it->second;
  return it != data_.end();
}

void UIScreen::Data::ThrowCastError(const std::string& key, const std::string& type) {
  throw std::runtime_error("[Quillon.Screen.Data] Could not cast data object '" + key +
                           "' to type '" + type + "'");
}

std::string UIScreen::Data::TypeName(const std::type_info& type) {
  if (type == typeid(std::string)) return "string";
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // The readable name is allocated with malloc, hence the free below. If demangling fails, the raw
  // name is used.
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

// Both values are stored before OnSetup, so the hook can read them.
void UIScreen::Setup(Id id, std::string prefabName) {
  id_ = std::move(id);
  prefabName_ = std::move(prefabName);
  OnSetup();
}

}  // namespace game
