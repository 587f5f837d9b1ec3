// The A/B record with its debug wipe, and the render resolution chosen from a reference canvas.
#include <gtest/gtest.h>

#include "game/flow/m_config.h"
#include "game/services/m_ab.h"
#include "game/services/m_quality.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/game_test.h"

namespace {

using game::AB;

// Builds the config, the dropdown in its container and the record under test. Make has to run
// first in each test, since it creates the world and sets the dropdown pointer.
class AbTest : public testing_support::GameTest {
 protected:
  game::M_AB& Make(bool debug) {
    MakeHost();
    world().CreateObject("M_Config").AddComponent<game::M_Config>().IsDebug = debug;
    engine::Object& container = world().CreateObject("ABContainer");
    dropdown = &world()
                    .CreateObject("ABDropdown", &container.transform())
                    .AddComponent<engine::Dropdown>();
    dropdown->options = {"Control", "ChildCount", "Optimized"};
    // Starts on the last option, as CurrentAB does below, so that a move to Control is visible.
    dropdown->value = 2;
    dropdown->onValueChanged.AddListener([this](int) { ++notified; });
    engine::Object& holder = world().CreateObject("M_AB");
    // Kept inactive until its fields are filled, because the component acts as soon as it is
    // activated: the container is already hidden before the first frame.
    holder.SetActive(false);
    auto& ab = holder.AddComponent<game::M_AB>();
    ab.CurrentAB = AB::Optimized;
    ab.ABChangeDropdown = dropdown;
    holder.SetActive(true);
    return ab;
  }
  engine::Dropdown* dropdown = nullptr;
  int notified = 0;
};

TEST_F(AbTest, EveryStartRecordsControlAndOutsideDebugTheDropdownIsHidden) {
  game::M_AB& ab = Make(false);
  EXPECT_FALSE(dropdown->transform().Parent()->object().ActiveSelf());
  host().Frame();
  EXPECT_EQ(ab.CurrentAB, AB::Control);
  // The stored number is not the dropdown index: Control is saved as 2 but shown as option 0.
  EXPECT_EQ(host().prefs().GetInt("UserAB", 0), 2);
  // No group counts as the winner, not even the recorded Control.
  for (AB group : {AB::Control, AB::ChildCount, AB::Optimized}) EXPECT_FALSE(ab.IsWinAB(group));
}

TEST_F(AbTest, InDebugTheDropdownShowsTheGroupWithoutNotifyingAndCannotBeChanged) {
  Make(true);
  host().Frame();
  EXPECT_TRUE(dropdown->transform().Parent()->object().ActiveSelf());
  EXPECT_EQ(dropdown->value, 0);
  EXPECT_FALSE(dropdown->interactable);
  // The value went from 2 to 0, yet the listener must not hear of it.
  EXPECT_EQ(notified, 0);
}

TEST_F(AbTest, TheDebugWipeLeavesOnlyDebugAbAndQuits) {
  game::M_AB& ab = Make(true);
  host().Frame();
  for (const char* key :
       {"LevelNumber", "TotalMoney", "Speed", "IsSoundFxActive", "IsHapticActive"})
    host().prefs().SetInt(key, 7);
  ab.ChangeAB();
  EXPECT_TRUE(world().application().QuitRequested());
  StopHost();
  // A second host reads the preferences afresh, which shows that the wipe was saved before
  // quitting. UserAB, written at the start, is gone too.
  MakeHost();
  EXPECT_EQ(host().prefs().Values(), (engine::Prefs::ValueMap{{"Debug_AB", 0}}));
}

// A screen and a reference size, the width and height M_Quality should arrive at, and whether it
// should apply them to the screen.
struct QualityCase {
  int screenW, screenH;
  float refW, refH;
  int width, height;
  bool resolutionSet;
};

class QualityTest : public testing_support::GameTest,
                    public ::testing::WithParamInterface<QualityCase> {};

TEST_P(QualityTest, OnlyScreensAtLeastAsTallAsTheReferenceAreLowered) {
  const QualityCase& c = GetParam();
  options_.screenWidth = c.screenW;
  options_.screenHeight = c.screenH;
  MakeHost();
  engine::Object& reference = world().CreateObject("ReferenceCanvas");
  reference.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
  auto& rect = reference.AddComponent<engine::RectTransform>();
  rect.sizeDelta = {c.refW, c.refH};
  auto& quality = world().CreateObject("M_Quality").AddComponent<game::M_Quality>();
  quality.ReferanceCanvas = &rect;
  host().Frame();
  EXPECT_EQ(quality.width, c.width);
  EXPECT_EQ(quality.height, c.height);
  const engine::Screen& screen = world().screen();
  if (c.resolutionSet) {
    EXPECT_EQ(screen.RenderWidth(), c.width);
    EXPECT_EQ(screen.RenderHeight(), c.height);
    EXPECT_EQ(screen.Mode(), engine::FullScreenMode::FullScreenWindow);
    // Pins the numeric value of the mode as well as its name.
    EXPECT_EQ(static_cast<int>(screen.Mode()), 1);
  } else {
    EXPECT_EQ(screen.RenderHeight(), c.screenH);
  }
  // The reference canvas serves only for measuring and is removed whether or not the resolution
  // was changed.
  EXPECT_EQ(world().Find("ReferenceCanvas"), nullptr);
}

// Equal heights still count as tall enough, while 1400 against 1520 leaves the screen's own size
// in place. The last case shows that fractions are cut, not rounded: 719.8 by 1519.6 becomes 719
// by 1519.
INSTANTIATE_TEST_SUITE_P(Screens, QualityTest,
                         ::testing::Values(QualityCase{1440, 3040, 720, 1520, 720, 1520, true},
                                           QualityCase{720, 1520, 720, 1520, 720, 1520, true},
                                           QualityCase{1080, 1400, 720, 1520, 1080, 1400, false},
                                           QualityCase{1440, 3040, 719.8f, 1519.6f, 719, 1519,
                                                       true}));

}  // namespace
