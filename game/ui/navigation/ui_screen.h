// The base of every screen: its id and template name, the template's caching and sorting
// settings, and the five hooks the screen manager drives. A screen reports the end of its push
// and of its pop itself (PushFinished, PopFinished), possibly after an animation.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/content/registry.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace game {

class UIScreen : public engine::Component {
 public:
  // A screen's identity: its name, and the template to load when a push names none. Ids are
  // immutable and shared; a default-made Id is the absent id.
  class Id {
   public:
    Id() = default;
    explicit Id(std::string name) : rep_(std::make_shared<Rep>(Rep{std::move(name), {}})) {}
    Id(std::string name, std::string defaultPrefabName)
        : rep_(std::make_shared<Rep>(Rep{std::move(name), std::move(defaultPrefabName)})) {}

    bool Absent() const { return !rep_; }
    // Only the name counts; two absent ids are equal, an absent and a present one are not.
    bool Equals(const Id& other) const {
      return rep_ && other.rep_ && rep_->name == other.rep_->name;
    }
    friend bool operator==(const Id& x, const Id& y) {
      return x.Absent() ? y.Absent() : x.Equals(y);
    }
    size_t GetHashCode() const { return std::hash<std::string>{}(ToString()); }
    // The name; empty for the absent id.
    std::string ToString() const { return rep_ ? rep_->name : std::string(); }
    const std::optional<std::string>& defaultPrefabName() const;

   private:
    struct Rep {
      std::string name;
      std::optional<std::string> defaultPrefabName;
    };
    std::shared_ptr<const Rep> rep_;
  };

  // A keyed payload handed unchanged to the pushed screen's OnPush. A value may be absent
  // (an empty std::any); shared objects go in as shared pointers.
  class Data {
   public:
    Data() = default;
    explicit Data(size_t /*capacity*/) {}

    // Throws std::invalid_argument when the key is already there; the first value stays.
    void Add(const std::string& key, std::any data);
    // Throws std::out_of_range with "[Quillon.Screen.Data] No object found for key '...'".
    const std::any& Get(const std::string& key) const;
    bool TryGet(const std::string& key, std::any& datum) const;

    // The value as a T; an absent value gives T{}. A value of another type throws
    // std::runtime_error with "[Quillon.Screen.Data] Could not cast data object ...".
    template <class T>
    T Get(const std::string& key) const {
      return Cast<T>(key, Get(key));
    }
    template <class T>
    bool TryGet(const std::string& key, T& datum) const {
      auto it = data_.find(key);
      if (it == data_.end()) {
        datum = T{};
        return false;
      }
      datum = Cast<T>(key, it->second);
      return true;
    }

   private:
    template <class T>
    static T Cast(const std::string& key, const std::any& value) {
      if (!value.has_value()) return T{};
      if (const T* typed = std::any_cast<T>(&value)) return *typed;
      ThrowCastError(key, TypeName(typeid(T)));
    }
    [[noreturn]] static void ThrowCastError(const std::string& key, const std::string& type);
    static std::string TypeName(const std::type_info& type);

    std::map<std::string, std::any> data_;
  };

  using ScreenDelegate = engine::Event<UIScreen&>;

  const Id& id() const { return id_; }
  const std::string& PrefabName() const { return prefabName_; }

  // Set in the template.
  bool keepCached = false;
  bool overrideManagedSorting = false;
  int overrideSortValue = 0;

  ScreenDelegate onPushFinished;
  ScreenDelegate onPopFinished;

  // The template fields every screen type registers.
  template <class T>
  static void DescribeScreen(engine::TypeDescriptor<T>& d) {
    d.Field("keepCached", &UIScreen::keepCached)
        .Field("overrideManagedSorting", &UIScreen::overrideManagedSorting)
        .Field("overrideSortValue", &UIScreen::overrideSortValue);
  }

  // Stores the id and template name, then runs OnSetup. Once per instance.
  void Setup(Id id, std::string prefabName);

  virtual void OnSetup() = 0;
  virtual void OnPush(const Data* data) = 0;
  virtual void OnPop() = 0;
  virtual void OnFocus() = 0;
  virtual void OnFocusLost() = 0;

 protected:
  void PushFinished() {
    if (!onPushFinished.Empty()) onPushFinished.Raise(*this);
  }
  void PopFinished() {
    if (!onPopFinished.Empty()) onPopFinished.Raise(*this);
  }

 private:
  Id id_;
  std::string prefabName_;
};

// The eight screens of the game. Each loads the template "Screen_" + its name.
struct ScreenIds {
  static const UIScreen::Id MainMenu;
  static const UIScreen::Id FailMenu;
  static const UIScreen::Id CompleteMenu;
  static const UIScreen::Id Settings;
  static const UIScreen::Id Shop;
  static const UIScreen::Id Game;
  static const UIScreen::Id LevelEndMultiplyCollectedMoney;
  static const UIScreen::Id LevelEndUnlock;
};

}  // namespace game

template <>
struct std::hash<game::UIScreen::Id> {
  size_t operator()(const game::UIScreen::Id& id) const { return id.GetHashCode(); }
};
