// The runner's looks sold in the shop: a hat in one of the game's colours, skin 0 being the
// bare head that every player owns. Bought with the money total; what is owned and which skin
// is worn are kept in the store under keys of their own ("SkinOwned1"..., "SkinSelected"), and
// every runner stage wears the chosen one. The shop screen itself has no logic: its tiles
// (Button_ShopSkin) and the hats (SkinHat) do the work through this manager.
#pragma once

#include <string>
#include <vector>

#include "game/flow/manager.h"
#include "platform/content/registry.h"
#include "platform/core/event.h"
#include "platform/core/world_static.h"
#include "platform/math/color.h"

namespace game {

class M_Skin : public Manager<M_Skin> {
 public:
  static constexpr std::string_view kObjectName = "M_Skin";

  // One entry per skin, in shop order.
  std::vector<std::string> Names;
  std::vector<int> Prices;
  std::vector<engine::Color> Colors;

  // Raised with the skin now worn after a purchase or a choice.
  static inline engine::WorldStatic<engine::Event<int>> SkinChanged;

  static void Describe(engine::TypeDescriptor<M_Skin>& d);

  int Count() const { return static_cast<int>(Names.size()); }
  // The skin worn: the stored choice when it names an owned skin, else 0.
  int Selected() const;
  bool Owned(int skin) const;
  int Price(int skin) const;
  engine::Color ColorOf(int skin) const;
  // Pays the price from the total and wears the skin; false, and nothing spent, when the
  // total does not cover it or the skin is owned or unknown.
  bool Buy(int skin);
  // Wears an owned skin; false otherwise.
  bool Select(int skin);

 protected:
  void OnCreate() override { StoreInstance(); }

 private:
  bool Known(int skin) const { return skin >= 0 && skin < Count(); }
};

}  // namespace game
