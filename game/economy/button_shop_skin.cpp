/*
 * Draws the shop tile and the hat from M_Skin, which holds the state of owned and worn skins. A
 * click on a tile only asks M_Skin to select or buy and redraws nothing itself; redraws come from
 * enabling and from the events. Each subscription made on enable has its match on disable, and the
 * two lists must be kept in step.
 */
#include "game/economy/button_shop_skin.h"

#include "game/economy/m_money.h"

namespace game {

void Button_ShopSkin::Describe(engine::TypeDescriptor<Button_ShopSkin>& d) {
  using B = Button_ShopSkin;
  ButtonBehaviour::Describe(d);
  d.Field("SkinIndex", &B::SkinIndex)
      .Field("swatch", &B::swatch)
      .Field("nameText", &B::nameText)
      .Field("priceText", &B::priceText)
      .Field("priceRow", &B::priceRow)
      .Field("ownedMark", &B::ownedMark)
      .Field("selectedMark", &B::selectedMark)
      .Field("priceColor", &B::priceColor)
      .Field("priceColorDisable", &B::priceColorDisable);
}

void Button_ShopSkin::CurrentButtonOnClick() {
  ButtonBehaviour::CurrentButtonOnClick();
  M_Skin* skins = M_Skin::I();
  if (!skins) return;
  if (skins->Owned(SkinIndex)) {
    skins->Select(SkinIndex);
  } else if (!skins->Buy(SkinIndex)) {
    // The tile sends its own transform so that OnNoMoney can tell the clicked tile from the
    // others.
    M_Money::OnNoMoney.Raise(&transform());
  }
}

void Button_ShopSkin::Refresh() {
  const M_Skin* skins = M_Skin::I();
  if (!skins) return;
  const bool owned = skins->Owned(SkinIndex);
  const bool worn = skins->Selected() == SkinIndex;
  if (engine::Image* s = swatch.Get()) s->color = skins->ColorOf(SkinIndex);
  // An index at or past the count gives an empty name: with 4 skins, index 4 shows none.
  if (engine::Text* n = nameText.Get())
    n->text = SkinIndex < skins->Count() ? skins->Names[static_cast<size_t>(SkinIndex)] : "";
  if (engine::Text* p = priceText.Get()) {
    p->text = std::to_string(skins->Price(SkinIndex));
    // A total equal to the price is enough: 300 against 300 shows priceColor.
    p->color = M_Money::TotalMoney() >= skins->Price(SkinIndex) ? priceColor : priceColorDisable;
  }
  if (engine::Object* row = priceRow.Get()) row->SetActive(!owned);
  if (engine::Object* mark = ownedMark.Get()) mark->SetActive(owned && !worn);
  if (engine::Object* mark = selectedMark.Get()) mark->SetActive(worn);
}

void Button_ShopSkin::OnEnableVirtual() {
  // The resting pose is taken before OnNoMoney is subscribed, so a shake has it to start from.
  beginScale = transform().LocalScale();
  beginLocalEulerAngles = transform().LocalEulerAngles();
  Refresh();
  M_Skin::SkinChanged.Subscribe<&Button_ShopSkin::OnSkinChanged>(this);
  M_Money::TotalMoneyChanged.Subscribe<&Button_ShopSkin::OnTotalChanged>(this);
  M_Money::OnNoMoney.Subscribe<&Button_ShopSkin::OnNoMoney>(this);
}

void Button_ShopSkin::OnDisableVirtual() {
  M_Skin::SkinChanged.Unsubscribe<&Button_ShopSkin::OnSkinChanged>(this);
  M_Money::TotalMoneyChanged.Unsubscribe<&Button_ShopSkin::OnTotalChanged>(this);
  M_Money::OnNoMoney.Unsubscribe<&Button_ShopSkin::OnNoMoney>(this);
}

void Button_ShopSkin::OnNoMoney(engine::Transform* button) {
  if (button == &transform()) NoMoneyShake(transform(), beginScale, beginLocalEulerAngles);
}

void SkinHat::Describe(engine::TypeDescriptor<SkinHat>& d) {
  d.Field("parts", &SkinHat::parts).Field("tinted", &SkinHat::tinted);
}

// A missing M_Skin hides the hat just as skin 0 does. Colours are set only while it is shown, so a
// hidden hat keeps its last one.
void SkinHat::Apply(int skin) {
  const M_Skin* skins = M_Skin::I();
  const bool shown = skins && skin > 0;
  for (const auto& part : parts)
    if (engine::Object* p = part.Get()) p->SetActive(shown);
  if (!shown) return;
  for (const auto& held : tinted)
    if (engine::MeshRenderer* r = held.Get()) r->color = skins->ColorOf(skin);
}

void SkinHat::OnEnable() {
  const M_Skin* skins = M_Skin::I();
  // Catches up with any change made while the hat was disabled and not subscribed.
  Apply(skins ? skins->Selected() : 0);
  M_Skin::SkinChanged.Subscribe<&SkinHat::OnSkinChanged>(this);
}

void SkinHat::OnDisable() {
  M_Skin::SkinChanged.Unsubscribe<&SkinHat::OnSkinChanged>(this);
}

}  // namespace game
