// A tile of the shop: one skin's colour, name and price, with marks for owned and worn. A tap
// wears an owned skin, buys one the total covers, and otherwise shakes the tile and every money
// counter, as an upgrade does when money is missing.
#pragma once

#include "game/economy/m_skin.h"
#include "game/ui/widgets/button_behaviour.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

class Button_ShopSkin : public ButtonBehaviour {
 public:
  int SkinIndex = 0;
  engine::Ref<engine::Image> swatch;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> priceText;
  engine::Ref<engine::Object> priceRow;   // shown while the skin is for sale
  engine::Ref<engine::Object> ownedMark;  // shown once owned and not worn
  engine::Ref<engine::Object> selectedMark;
  engine::Color priceColor = engine::Color::White();
  engine::Color priceColorDisable{0.97f, 0.44f, 0.44f, 1.0f};

  static void Describe(engine::TypeDescriptor<Button_ShopSkin>& d);

  void CurrentButtonOnClick() override;
  void Refresh();

 protected:
  void OnEnableVirtual() override;
  void OnDisableVirtual() override;

 private:
  void OnSkinChanged(int) { Refresh(); }
  void OnTotalChanged(int) { Refresh(); }
  void OnNoMoney(engine::Transform* button);
  engine::Vec3 beginScale{1.0f};
  engine::Vec3 beginLocalEulerAngles{0.0f};
};

// The hat on a runner stage's head: hidden for skin 0, otherwise shown in the worn skin's
// colour, following every change of it.
class SkinHat : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> parts;
  // The parts that take the skin's colour (the others keep their own).
  std::vector<engine::Ref<engine::MeshRenderer>> tinted;

  static void Describe(engine::TypeDescriptor<SkinHat>& d);

  void Apply(int skin);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSkinChanged(int skin) { Apply(skin); }
};

}  // namespace game
