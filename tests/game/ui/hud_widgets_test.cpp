// The level label, the tutorial areas, the settings toggles and the layout utilities, on the
// shipped templates where they live there.
#include <gtest/gtest.h>

#include "game/flow/m_level.h"
#include "game/services/m_audio.h"
#include "game/services/m_haptic.h"
#include "game/ui/widgets/activate_if_platform.h"
#include "game/ui/widgets/canvas_scaler_extension.h"
#include "game/ui/widgets/debug_container.h"
#include "game/ui/widgets/slider_toogle.h"
#include "game/ui/widgets/tutorial_areas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "tests/game/ui/shipped_game_fixture.h"

namespace {

using game::ScreenIds;

// Exercises the small widgets on the shipped screens: the level label, tutorial areas, settings
// toggles, canvas scaler match, and the parts that depend on platform or debug mode. Most tests
// change the store, the platform or the config, take a screen from Fresh, act on a part through
// Press, Drag or SetActive, and compare what is displayed with what is stored. Some call a
// widget's pointer handlers directly to fix exact positions or to repeat a step that the normal
// path would not. Objects that are to disappear are looked for only after a frame has run.
class HudWidgetsTest : public ui_test::ShippedGameTest {
 protected:
  // Only x varies, since the toggles are tested on horizontal drags; y is the same for the press,
  // the start and the end.
  engine::PointerEvent At(float x) {
    engine::PointerEvent e;
    e.position = {x, 100.0f};
    return e;
  }
};

TEST_F(HudWidgetsTest, TheLevelLabelIsFilledAtOnceAndCatchesUpWhenShownAgain) {
  game::M_Level::LevelNumberFake(7);
  game::UIScreen& menu = Fresh(ScreenIds::MainMenu);
  engine::Object& label = Part(menu, "Container_LevelInfo");
  // Looks the text up again at each call, so every check reads the label as it is at that moment.
  auto text = [&] {
    return Part(menu, "Container_LevelInfo/LevelText").GetComponent<engine::Text>()->text;
  };
  EXPECT_EQ(text(), "Level 7");
  game::M_Level::I()->SetFakeLevelNumber(8);
  EXPECT_EQ(text(), "Level 8");
  // While hidden the label misses the change to 9 and keeps Level 8. Showing it again must fetch
  // the current number, as no further change will arrive to correct it.
  label.SetActive(false);
  game::M_Level::I()->SetFakeLevelNumber(9);
  EXPECT_EQ(text(), "Level 8");
  label.SetActive(true);
  EXPECT_EQ(text(), "Level 9");
}

TEST_F(HudWidgetsTest, ATapOnTheTutorialAreaDoesNothingAndADragStartsTheLevel) {
  game::UIScreen& menu = *ui().GetTopScreen();
  engine::Object& area = Part(menu, "Container_TutorialDragToPlay");
  Press(area);
  EXPECT_TRUE(raised.empty());
  Drag(area, {0.0f, 120.0f});
  EXPECT_EQ(Count("Start"), 1u);
  EXPECT_EQ(ui().StackNames(), std::vector<std::string>{"Game"});
  // The area does not guard against a second drag before its screen goes.
  game::UIScreen& again = Fresh(ScreenIds::MainMenu);
  // The first drag replaced the main menu with the game screen, so the area is taken from a newly
  // opened menu.
  auto& start = *Part(again, "Container_TutorialDragToPlay")
                     .GetComponent<game::Container_TutorialDragToPlay>();
  start.OnBeginDrag({});
  start.OnBeginDrag({});
  // One start from the drag above and one from each of the two direct calls.
  EXPECT_EQ(Count("Start"), 3u);
}

TEST_F(HudWidgetsTest, TheTogglesFlipOnATapAndFollowADragsDirection) {
  struct Row {
    const char* toggle;
    // The type without parameters selects the reading overload; IsSoundFxActive also has one that
    // takes a bool and stores it.
    bool (*stored)();
    const char* key;
  };
  const Row rows[] = {
      {"Panel/Toggle_SoundFX/Switch", &game::M_Audio::IsSoundFxActive, "IsSoundFxActive"},
      {"Panel/Toggle_Music/Switch", &game::M_Audio::IsMusicActive, "IsMusicActive"},
      {"Panel/Toggle_Vibration/Switch", &game::M_Haptic::IsHapticActive, "IsHapticActive"},
  };
  // The music toggle is active only while this switch is on, and its row below presses and drags
  // it.
  config().IsSystemActive_Music = true;
  game::UIScreen& settings = Fresh(ScreenIds::Settings);
  host().Frame();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.toggle);
    engine::Object& o = Part(settings, row.toggle);
    auto& toggle = *o.GetComponent<game::SliderToogle>();
    const engine::Slider& slider = *o.GetComponent<engine::Slider>();
    auto value = [&] { return slider.value; };
    // The fallback of -1 keeps a key that was never written apart from a stored 0.
    auto stored = [&] { return host().prefs().GetInt(row.key, -1); };
    EXPECT_EQ(value(), 0.0f);

    Press(o);
    EXPECT_EQ(value(), 1.0f);
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(row.stored());
    Press(o);
    EXPECT_EQ(value(), 0.0f);
    EXPECT_EQ(stored(), 0);

    // Through the pointer path, a drag to the right turns it on.
    Drag(o, {60.0f, 0.0f});
    EXPECT_EQ(value(), 1.0f);
    EXPECT_EQ(stored(), 1);
    // Right again while on: on and stored again.
    host().prefs().SetInt(row.key, 5);
    toggle.OnPointerDown(At(300));
    toggle.OnBeginDrag(At(300));
    // One unit to the right of the start is enough: 301 against 300 counts as on.
    toggle.OnEndDrag(At(301));
    EXPECT_EQ(stored(), 1);
    // The click that comes with a drag's release does not flip it back.
    toggle.OnPointerClick(At(301));
    EXPECT_EQ(value(), 1.0f);
    // Ending where it began, or left of it, turns it off.
    for (float end : {300.0f, 200.0f}) {
      // Stored as on before each pass, so the 0 read below must have been written by this drag. In
      // the second pass the slider is already off and the store still has to be written.
      host().prefs().SetInt(row.key, 1);
      toggle.OnPointerDown(At(300));
      toggle.OnBeginDrag(At(300));
      toggle.OnEndDrag(At(end));
      EXPECT_EQ(value(), 0.0f) << end;
      EXPECT_EQ(stored(), 0) << end;
    }
  }
}

TEST_F(HudWidgetsTest, TheTogglesShowTheStoreEachTimeTheyAreShown) {
  game::M_Audio::IsSoundFxActive(true);
  game::UIScreen& settings = Fresh(ScreenIds::Settings);
  engine::Object& o = Part(settings, "Panel/Toggle_SoundFX/Switch");
  EXPECT_EQ(o.GetComponent<engine::Slider>()->value, 1.0f);
  // The store changes while the switch is hidden, so only reading it again on being shown can
  // bring the slider to 0.
  o.SetActive(false);
  game::M_Audio::IsSoundFxActive(false);
  o.SetActive(true);
  EXPECT_EQ(o.GetComponent<engine::Slider>()->value, 0.0f);
}

TEST_F(HudWidgetsTest, TurningVibrationOnMakesTheNextPressVibrate) {
  // The GDPR button serves as an ordinary button to press, and it is active only with this switch
  // on.
  config().IsSystemActive_GDPR = true;
  game::UIScreen& settings = Fresh(ScreenIds::Settings);
  host().Frame();
  const size_t before = HapticCount();
  Press(Part(settings, "Panel/Button_GDPR"));
  EXPECT_EQ(HapticCount(), before);
  Press(Part(settings, "Panel/Toggle_Vibration/Switch"));
  Press(Part(settings, "Panel/Button_GDPR"));
  // The count stood still for the button press made with vibration off. The toggle press and the
  // button press after it add two together.
  EXPECT_EQ(HapticCount(), before + 2);
}

TEST_F(HudWidgetsTest, TheScalerMatchComesFromTheScreensShape) {
  struct Row {
    int width, height;
    float match;
  };
  // 3:5 exactly is wide: its single-precision quotient lies above the double 0.6.
  for (const Row& row : {Row{1080, 1920, 0.5f}, Row{1536, 2048, 1.0f}, Row{600, 1000, 1.0f},
                         Row{1080, 2400, 0.5f}}) {
    // Set before the component is added, because the match is read straight afterwards with no
    // frame in between.
    world().screen().SetScreenSize(row.width, row.height);
    engine::Object& canvas = world().CreateObject("ScaledCanvas");
    canvas.AddComponent<game::CanvasScalerExtension>();
    // The test never adds a scaler itself; adding the extension must have brought one along.
    const auto* scaler = canvas.GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    // The quotients of width by height are 0.5625, 0.75, 0.6 and 0.45. The two below 0.6 give a
    // match of 0.5, the other two give 1. Both results are exact in a float, so comparing with
    // equality is sound.
    EXPECT_EQ(scaler->matchWidthOrHeight, row.match) << row.width << "x" << row.height;
  }
}

// Counts how many creation steps ran, to show which never did.
struct CreationCounter : engine::Component {
  // Shared by all instances and kept between tests, so a test has to set it to 0 before it counts.
  static inline int created = 0;

 protected:
  void OnCreate() override { ++created; }
};

TEST_F(HudWidgetsTest, AnObjectForAnotherPlatformIsGoneBeforeAnythingOnItStarts) {
  world().application().Platform(engine::RuntimePlatform::Android);
  CreationCounter::created = 0;
  // Builds a template whose factory holds its own copy of the platform list, as the factory runs
  // after this call has returned.
  auto made = [](std::vector<engine::RuntimePlatform> platforms) {
    return engine::Template(
        "PlatformOnly",
        [platforms](engine::World& w, engine::Transform* parent) -> engine::Object& {
          engine::Object& o = w.CreateObject("PlatformOnly", parent);
          // Added ahead of the platform check, so a count of 0 shows that the check is decided
          // before the creation step of components added earlier too.
          o.AddComponent<CreationCounter>();
          o.AddComponent<game::ActivateIfPlatform>().platforms = platforms;
          // The child has no platform check of its own; it shows that the parent's decision covers
          // what lies below it.
          w.CreateObject("Child", &o.transform()).AddComponent<CreationCounter>();
          return o;
        });
  };
  const engine::Template iosOnly = made({engine::RuntimePlatform::IPhonePlayer});
  engine::Object& ios = world().Instantiate(iosOnly);
  host().Frame();
  EXPECT_FALSE(ios.ActiveSelf());
  EXPECT_EQ(CreationCounter::created, 0);

  const engine::Template phones =
      made({engine::RuntimePlatform::IPhonePlayer, engine::RuntimePlatform::Android});
  EXPECT_TRUE(world().Instantiate(phones).ActiveSelf());
  // One for the object and one for its child. The iOS template, instantiated earlier under
  // Android, added nothing.
  EXPECT_EQ(CreationCounter::created, 2);
  // An empty list matches no platform, so the object is inactive everywhere; it does not mean that
  // all are allowed.
  const engine::Template nowhere = made({});
  EXPECT_FALSE(world().Instantiate(nowhere).ActiveSelf());
}

TEST_F(HudWidgetsTest, DebugOnlyPartsExistOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    config().IsDebug = debug;
    game::UIScreen& game = Fresh(ScreenIds::Game);
    // Without debug mode the parts are removed rather than hidden, and the lookups below find them
    // gone only after a frame.
    host().Frame();
    EXPECT_EQ(game.transform().Find("Container_Debug") != nullptr, debug);
    EXPECT_EQ(game.transform().Find("ScreenNameLabel") != nullptr, debug);
    EXPECT_EQ(world().Find("Button_DebugGameFail") != nullptr, debug);
  }
  // In debug mode the screen's name shows in its corner.
  game::UIScreen& game = *ui().GetTopScreen();
  engine::Object& label = Part(game, "ScreenNameLabel");
  EXPECT_EQ(label.GetComponent<engine::Text>()->text, "Screen_Game");
  // The label took the name when it was made and does not follow a later change, even after
  // another frame.
  game.object().Name("Renamed");
  host().Frame();
  EXPECT_EQ(label.GetComponent<engine::Text>()->text, "Screen_Game");
}

TEST_F(HudWidgetsTest, TheDesktopVibrationNoteShowsOnDesktopsOnly) {
  for (auto [platform, shown] : {std::pair{engine::RuntimePlatform::LinuxPlayer, true},
                                 {engine::RuntimePlatform::IPhonePlayer, false}}) {
    // Set before Fresh, so the settings screen that is checked was opened under this platform.
    world().application().Platform(platform);
    game::UIScreen& settings = Fresh(ScreenIds::Settings);
    EXPECT_EQ(Part(settings, "Panel/Toggle_Vibration/DesktopVibrationNote").ActiveSelf(), shown);
  }
}

}  // namespace
