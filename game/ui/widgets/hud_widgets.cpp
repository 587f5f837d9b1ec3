/*
 * Drives three small widgets: a label following the displayed level number, an area that raises
 * the game-start event when a drag begins, and a label naming its parent object.
 */
#include "game/flow/m_level.h"
#include "game/flow/m_observer.h"
#include "game/ui/widgets/container_level_info.h"
#include "game/ui/widgets/screen_name.h"
#include "game/ui/widgets/tutorial_areas.h"
#include "platform/core/world.h"

namespace game {

void Container_LevelInfo::Describe(engine::TypeDescriptor<Container_LevelInfo>& d) {
  d.Field("levelInfoText", &Container_LevelInfo::levelInfoText);
}

void Container_LevelInfo::OnEnable() {
  // Subscribing comes before the refresh so that this label hears it; in the other order it would
  // keep its old text until the next change.
  M_Level::FakeLevelNumberChanged.Subscribe<&Container_LevelInfo::FakeLevelNumberChanged>(this);
  // Fills this label at once, and every other enabled one with it.
  M_Level::RefreshLevelNumber();
}

void Container_LevelInfo::OnDisable() {
  M_Level::FakeLevelNumberChanged.Unsubscribe<&Container_LevelInfo::FakeLevelNumberChanged>(this);
}

void Container_LevelInfo::FakeLevelNumberChanged(int, const std::string& levelNumberText) {
  if (engine::Text* label = levelInfoText.Get()) label->text = levelNumberText;
}

void TutorialStartArea::OnBeginDrag(const engine::PointerEvent&) {
  M_Observer::OnGameStart.Raise();
}

void ScreenName::OnFirstFrame() {
  // An object at the root has no parent, and its label then keeps the text it had.
  const engine::Transform* parent = transform().Parent();
  if (engine::Text* label = ScrenNameText.Get(); label && parent)
    label->text = parent->object().Name();
}

}  // namespace game
