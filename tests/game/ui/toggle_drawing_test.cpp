// The settings switches of the shipped content drawn offscreen: for every state the knob stands
// at its own end of the track, over a track of the state's colour, so on and off differ where
// the knob is. A tap slides the knob over a few frames rather than jumping.
#include <gtest/gtest.h>

#include <memory>

#include "game/ui/widgets/slider_view.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "tests/game/ui/shipped_game_fixture.h"
#include "tests/platform/render/pin_libraries.h"

namespace ui_test {
namespace {

struct Rgb {
  int r, g, b;
  // Each channel from 0 to 1 is scaled to 0 to 255 and rounded, then may differ by up to 4. A
  // channel of 0.5 becomes 128, so 124 to 132 match. Alpha is not compared.
  bool Near(const engine::Color& c) const {
    const auto close = [](int v, float f) {
      return std::abs(v - static_cast<int>(f * 255 + 0.5f)) <= 4;
    };
    return close(r, c.r) && close(g, c.g) && close(b, c.b);
  }
};

class ToggleDrawingTest : public ShippedGameTest {
 protected:
  // The window and renderer are made once and shared by the suite. If no offscreen window can be
  // made, both pointers stay null, and a test that draws has to check window_ first.
  static void SetUpTestSuite() {
    try {
      engine::WindowOptions options;
      options.width = 1080;
      options.height = 1920;
      options.offscreen = true;
      window_ = std::make_unique<engine::Window>(options);
    } catch (const engine::WindowError&) {
      return;
    }
    renderer_ = std::make_unique<engine::Renderer>();
    render_test::PinLoadedLibraries();
  }
  // The renderer goes first, while the window whose context it draws with still exists.
  static void TearDownTestSuite() {
    renderer_.reset();
    window_.reset();
  }

  // The frame as drawn now, probed in screen pixels from the bottom-left corner.
  struct Frame {
    int width, height;
    std::vector<unsigned char> rgba;
    // The pixel rows are stored from the top down, so y is flipped. In a 1080x1920 frame, the
    // point (10, 0) is in row 1919 and its red byte is at (1919 * 1080 + 10) * 4. The point must
    // lie inside the frame.
    Rgb At(engine::Vec2 p) const {
      const size_t i = (static_cast<size_t>(height - 1 - static_cast<int>(p.y)) * width +
                        static_cast<int>(p.x)) *
                       4;
      return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
  };
  Frame Draw() {
    const engine::RenderTarget target = window_->Target();
    renderer_->Draw(world(), target);
    return {target.width, target.height, renderer_->ReadPixels(target)};
  }

  static std::unique_ptr<engine::Window> window_;
  static std::unique_ptr<engine::Renderer> renderer_;
};

std::unique_ptr<engine::Window> ToggleDrawingTest::window_;
std::unique_ptr<engine::Renderer> ToggleDrawingTest::renderer_;

TEST_F(ToggleDrawingTest, EachStateDrawsItsKnobAtItsOwnEnd) {
  // Only this test needs the window; the others read the widgets' state and rectangles and run
  // without it.
  if (!window_) GTEST_SKIP() << "no offscreen GL context (Mesa's software GL is needed)";
  struct Row {
    // One letter per tap, S for sound and V for vibration. "SSV" taps sound twice, which puts it
    // back to off, and leaves only vibration on.
    const char* tapped;  // switches tapped, from all off as on a fresh install
    bool sound, vibration;
  };
  const Row rows[] = {
      {"", false, false}, {"S", true, false},   {"V", false, true},
      {"SV", true, true}, {"SSV", false, true},
  };
  const engine::Color knob = engine::Color::White();
  for (const Row& row : rows) {
    // The taps of the row before would otherwise carry over. The keys are cleared before Fresh, so
    // that the new screen starts with both switches off.
    for (const char* key : {"IsSoundFxActive", "IsHapticActive"}) host().prefs().SetInt(key, 0);
    game::UIScreen& settings = Fresh(game::ScreenIds::Settings);
    for (const char* c = row.tapped; *c; ++c)
      Press(Part(settings,
                 *c == 'S' ? "Panel/Toggle_SoundFX/Switch" : "Panel/Toggle_Vibration/Switch"));
    // Gives the slide time to end; a knob drawn halfway would miss both probes.
    host().RunSeconds(0.5);
    const Frame f = Draw();
    for (const auto& [path, on] : {std::pair{"Panel/Toggle_SoundFX/Switch", row.sound},
                                   std::pair{"Panel/Toggle_Vibration/Switch", row.vibration}}) {
      const engine::Object& sw = Part(settings, path);
      const auto* view = sw.GetComponent<game::SliderView>();
      ASSERT_NE(view, nullptr);
      const engine::Rect track = engine::ScreenRectOf(sw);
      // Half the track's height in from an end is the centre of a knob as tall as the track
      // resting there. A track 120 by 60 starting at x 100 is probed at x 130 and x 190.
      const float inset = track.Size().y / 2;
      const engine::Vec2 left(track.min.x + inset, track.Center().y);
      const engine::Vec2 right(track.max.x - inset, track.Center().y);
      const Rgb atLeft = f.At(left), atRight = f.At(right);
      const std::string where = std::string(row.tapped) + " " + path;
      EXPECT_TRUE((on ? atRight : atLeft).Near(knob)) << where;
      EXPECT_TRUE((on ? atLeft : atRight).Near(on ? view->onColor : view->offColor)) << where;
      // Guards against a track colour close to the knob's white: the two checks above would then
      // pass although the knob could not be told from the track.
      EXPECT_FALSE((on ? atLeft : atRight).Near(knob)) << where;
    }
  }
}

TEST_F(ToggleDrawingTest, ATapSlidesTheKnobOverSeveralFrames) {
  game::UIScreen& settings = Fresh(game::ScreenIds::Settings);
  host().RunFrames(2);
  const engine::Object& sw = Part(settings, "Panel/Toggle_SoundFX/Switch");
  const auto* view = sw.GetComponent<game::SliderView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Shown(), 0.0f);
  Press(sw);
  // Press has already run one frame, so this is the second. A value strictly between 0 and 1 shows
  // that the knob has started to move and has not jumped to its end.
  host().Frame();
  EXPECT_GT(view->Shown(), 0.0f);
  EXPECT_LT(view->Shown(), 1.0f);
  host().RunSeconds(0.5);
  EXPECT_EQ(view->Shown(), 1.0f);
}

TEST_F(ToggleDrawingTest, AHiddenRowLeavesNoHoleBetweenTheOthers) {
  for (const bool music : {false, true}) {
    // Set before Fresh, because a new screen is set up with the switches as they are at that
    // moment.
    config().IsSystemActive_Music = music;
    game::UIScreen& settings = Fresh(game::ScreenIds::Settings);
    host().Frame();
    const engine::Rect sound = engine::ScreenRectOf(Part(settings, "Panel/Toggle_SoundFX"));
    const engine::Rect shown = engine::ScreenRectOf(Part(settings, "Panel/Toggle_Music"));
    const engine::Rect vibration = engine::ScreenRectOf(Part(settings, "Panel/Toggle_Vibration"));
    // The row directly above vibration is music when it is shown and sound when it is hidden. With
    // y pointing up, the gap is that row's lower edge minus vibration's upper edge: 500 and 480
    // give 20, which passes. A hole left by the hidden row would push it to 40 or more, and
    // overlapping rows would make it negative.
    const float above = music ? shown.min.y : sound.min.y;
    const float gap = above - vibration.max.y;
    EXPECT_GE(gap, 0.0f) << music;
    EXPECT_LT(gap, 40.0f) << music;
  }
}

}  // namespace
}  // namespace ui_test
