// The window on SDL's offscreen driver: events become fingers and quits, the screen follows
// the window, and the host writes a screenshot of the frame asked for.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/camera/camera.h"
#include "platform/input/touch.h"
#include "platform/window/window_host.h"
#include "tests/platform/render/pin_libraries.h"

namespace {

using engine::Vec2;

// Width and height differ, so swapped axes or a flip about the wrong side give wrong numbers.
constexpr int kWidth = 120;
constexpr int kHeight = 200;

// Tests push SDL events into the queue, and Step carries them through the window into the world.
// Each test gets a fresh window and world.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      engine::WindowOptions options;
      options.width = kWidth;
      options.height = kHeight;
      options.offscreen = true;
      window = std::make_unique<engine::Window>(options);
      render_test::PinLoadedLibraries();
    } catch (const engine::WindowError& e) {
      // Skipping in SetUp keeps the test body from running, so no test meets the null window a
      // failed creation leaves behind.
      GTEST_SKIP() << "no offscreen GL window (" << e.what()
                   << "); these tests need Mesa's software GL (libgl1-mesa-dri, libegl-mesa0)";
    }
    // Matches the screen to the window, so window pixels and screen pixels are one to one and only
    // the y axis turns over.
    world.screen().SetScreenSize(kWidth, kHeight);
  }

  // SDL copies the event, so a local one is enough. SDL_PushEvent returns 1 when queued, 0 when a
  // filter drops it and a negative number on failure. A failed assertion leaves only this helper;
  // the test goes on.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events are different members of the SDL_Event union, so the coordinates
    // must go into the one that matches the type. They count from the top-left corner, as SDL
    // does.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // All fingers come from one touch device, so only fingerId tells them apart. Unlike the mouse,
    // x and y are fractions of the window from 0 to 1.
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  // Pumps the events into the world and runs the frame that applies them.
  void Step() {
    // The pump must come first: a frame run before it would not see the new events.
    window->PumpEvents(world);
    world.Frame(1.0f / 60.0f);
  }

  engine::World world;
  // Declared after the world, so it is destroyed before it.
  std::unique_ptr<engine::Window> window;
};

TEST_F(WindowTest, TheMouseIsFingerZeroInScreenPixelsFromTheBottomLeft) {
  engine::Touch& touch = world.Service<engine::Touch>();
  std::vector<engine::Finger> downs;
  struct Watcher {
    std::vector<engine::Finger>* out;
    void Down(const engine::Finger& f) { out->push_back(f); }
  } watcher{&downs};
  // The subscription is given the watcher's address, so it is taken back at the end, before the
  // watcher goes out of scope; the world, a fixture member, lives longer.
  touch.OnFingerDown.Subscribe<&Watcher::Down>(&watcher);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  Step();
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].index, 0);
  // SDL's y of 20 from the top is 180 from the bottom of a 200 pixel window.
  EXPECT_EQ(downs[0].screenPosition, Vec2(10, kHeight - 20));
  Mouse(SDL_MOUSEMOTION, 30, 50);
  Step();
  ASSERT_EQ(touch.Fingers().size(), 1u);
  EXPECT_EQ(touch.Fingers()[0].screenPosition, Vec2(30, kHeight - 50));
  Mouse(SDL_MOUSEBUTTONUP, 30, 50);
  Step();
  EXPECT_TRUE(touch.Fingers().empty());
  touch.OnFingerDown.Unsubscribe<&Watcher::Down>(&watcher);
}

TEST_F(WindowTest, TouchFingersTakeTheLowestFreeIds) {
  engine::Touch& touch = world.Service<engine::Touch>();
  Finger(SDL_FINGERDOWN, 501, 0.5f, 0.25f);
  Finger(SDL_FINGERDOWN, 502, 0.25f, 0.5f);
  Step();
  ASSERT_EQ(touch.Fingers().size(), 2u);
  EXPECT_EQ(touch.Fingers()[0].index, 0);
  // A quarter down from the top is three quarters up from the bottom: y = 150.
  EXPECT_EQ(touch.Fingers()[0].screenPosition, Vec2(kWidth * 0.5f, kHeight * 0.75f));
  EXPECT_EQ(touch.Fingers()[1].index, 1);
  Finger(SDL_FINGERUP, 501, 0.5f, 0.25f);
  Step();
  ASSERT_EQ(touch.Fingers().size(), 1u);
  // The finger that stays keeps index 1 although it is now first in the list; an index does not
  // shift when a lower one is freed.
  EXPECT_EQ(touch.Fingers()[0].index, 1);
  // The id freed goes to the next finger down.
  Finger(SDL_FINGERDOWN, 503, 0.1f, 0.1f);
  Step();
  ASSERT_EQ(touch.Fingers().size(), 2u);
  // The new finger takes index 0 but stands second, so the list here is in order of arrival, not
  // of index.
  EXPECT_EQ(touch.Fingers()[1].index, 0);
}

TEST_F(WindowTest, EscapeQuits) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  Push(e);
  // No frame is run: the pump alone has to raise the request.
  window->PumpEvents(world);
  EXPECT_TRUE(world.application().QuitRequested());
}

TEST_F(WindowTest, ClosingTheWindowQuits) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  window->PumpEvents(world);
  EXPECT_TRUE(world.application().QuitRequested());
}

TEST_F(WindowTest, TheHostWritesAPngOfTheFrameAskedFor) {
  auto& camera = world.CreateObject("Camera").AddComponent<engine::Camera>();
  camera.backgroundColor = {1.0f, 0.5f, 0.0f, 1.0f};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("runner-shot-" + std::to_string(getpid()) + ".png");
  // A file left by an earlier run with the same process id would make the check before frame 3
  // fail.
  std::filesystem::remove(file);
  engine::WindowHostOptions options;
  options.screenshot = file;
  options.screenshotFrame = 3;
  options.present = false;
  // The host is never called between frames below; it does its work from within world.Frame, so it
  // has to exist before the first one. Frames count from 1, so two frames leave no file and the
  // third writes it.
  engine::WindowHost host(world, *window, options);
  for (int i = 0; i < 2; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(std::filesystem::exists(file)) << "written before its frame";
  world.Frame(1.0f / 60.0f);
  ASSERT_TRUE(host.ScreenshotWritten());

  std::ifstream in(file, std::ios::binary);
  // The empty braces stand for the end-of-stream iterator, so this reads the whole file.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Fatal, because the comparison below reads eight bytes from the start of the buffer without
  // looking at its size.
  ASSERT_GT(bytes.size(), 24u);
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), bytes.begin()));
  int width = 0, height = 0, channels = 0;
  // Asking for 4 channels gives RGBA bytes whatever the file holds, so pixels[0] to pixels[2] are
  // red, green and blue of the top-left pixel. With nothing else in the world, that is the
  // camera's background.
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << "not a PNG that decodes";
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_EQ(pixels[0], 255);
  // Half of 255 is 127.5, which may round either way.
  EXPECT_NEAR(pixels[1], 128, 2);
  EXPECT_EQ(pixels[2], 0);
  stbi_image_free(pixels);
  std::filesystem::remove(file);
}

TEST(ScreenFitTest, TheScreenFollowsTheWindowUntilTheGameSetsARenderSize) {
  engine::Screen screen;
  screen.SetScreenSize(540, 960);
  // No resolution has been set yet, so the screen and the render size both take the window's 600 x
  // 900.
  engine::FitScreen(screen, 600, 900);
  EXPECT_EQ(screen.Width(), 600);
  EXPECT_EQ(screen.RenderWidth(), 600);
  EXPECT_EQ(screen.RenderHeight(), 900);
  // A render size of its own (portrait) in a landscape window: the screen is the letterbox.
  screen.SetResolution(540, 960, engine::FullScreenMode::FullScreenWindow);
  // The 540 x 960 picture fits the height exactly, at scale 1, which leaves (1000 - 540) / 2 = 230
  // pixels of bar on each side.
  engine::FitScreen(screen, 1000, 960);
  EXPECT_EQ(screen.Width(), 540);
  EXPECT_EQ(screen.Height(), 960);
  EXPECT_EQ(screen.RenderWidth(), 540);
  // The letterbox starts 230 pixels in; its bottom-left corner is screen (0, 0).
  EXPECT_EQ(engine::DrawableToScreen(screen, 1000, 960, Vec2(230, 960)), Vec2(0, 0));
  // The opposite corner: x = 230 + 540 = 770 at the top of the window, where y is 0, is the
  // screen's top-right.
  EXPECT_EQ(engine::DrawableToScreen(screen, 1000, 960, Vec2(770, 0)), Vec2(540, 960));
}

TEST(PageCanvasTest, DevicePixelsUntilTheGameLowersItsResolutionThenNoMoreRows) {
  using engine::CanvasSize;
  engine::Screen screen;
  screen.SetScreenSize(1170, 2532);
  // Passed to each call and updated by it; 0 means no limit. The limit found in one call shapes
  // the next, so the order of the calls below matters.
  int maxRows = 0;
  // The render resolution follows the screen: every pixel the device has.
  CanvasSize size = engine::PageCanvasSize(screen, {1170, 2532}, maxRows);
  EXPECT_EQ(size.width, 1170);
  EXPECT_EQ(size.height, 2532);
  EXPECT_EQ(maxRows, 0);

  // A tall screen: the game renders 1080 x 2337, and the canvas holds just that.
  screen.SetResolution(1080, 2337, engine::FullScreenMode::FullScreenWindow);
  size = engine::PageCanvasSize(screen, {1170, 2532}, maxRows);
  EXPECT_EQ(size.width, 1080);
  EXPECT_EQ(size.height, 2337);
  EXPECT_EQ(maxRows, 2337);

  // The page grows (full screen): the render resolution now follows the canvas, and the canvas
  // keeps to the rows the game chose.
  screen.SetResolution(1080, 2337, engine::FullScreenMode::FullScreenWindow);
  size = engine::PageCanvasSize(screen, {1170, 2700}, maxRows);
  EXPECT_EQ(size.height, 2337);
  // The width follows the page's shape at the limited height: 1170 * 2337 / 2700 = 1012.7, rounded
  // to 1013.
  EXPECT_EQ(size.width, 1013);
  // A page smaller than that keeps its own size.
  size = engine::PageCanvasSize(screen, {780, 1688}, maxRows);
  // The limit of 2337 rows is a ceiling only: a page of 1688 rows is not scaled up to it.
  EXPECT_EQ(size.width, 780);
  EXPECT_EQ(size.height, 1688);

  // A resolution not below the page's is no limit.
  int none = 0;
  screen.SetResolution(780, 1688, engine::FullScreenMode::FullScreenWindow);
  size = engine::PageCanvasSize(screen, {780, 1688}, none);
  EXPECT_EQ(size.height, 1688);
  EXPECT_EQ(none, 0);
}

TEST(FrameStatsTest, MedianMeanAndMaxOfTheWork) {
  engine::FrameStats stats;
  // Added out of order, so the median must sort: 1, 2, 3, 4, 100 has 3 in the middle, while the
  // mean is 110 / 5 = 22. Times are passed in seconds.
  for (double ms : {4.0, 1.0, 3.0, 2.0, 100.0}) stats.Add(ms / 1e3, 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(stats.MedianWork(), 3.0 / 1e3);
  EXPECT_DOUBLE_EQ(stats.MeanWork(), 22.0 / 1e3);
  EXPECT_DOUBLE_EQ(stats.MaxWork(), 100.0 / 1e3);
  stats.Add(5.0 / 1e3, 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(stats.MedianWork(), 3.5 / 1e3) << "even count: the middle two";
  EXPECT_NE(stats.Summary().find("6 frames"), std::string::npos) << stats.Summary();
}

TEST(FrameStatsTest, P99AndTheSlowestFramesNamedByTheirNotes) {
  engine::FrameStats stats;
  // 200 frames of 2 ms; frame 1 at 40 ms, two level loads, a push.
  for (int frame = 1; frame <= 200; ++frame) {
    double ms = 2.0;
    std::string notes;
    if (frame == 1) ms = 40.0;
    // The comma joins both assignments into the one statement the if controls.
    if (frame == 50) ms = 9.0, notes = "scene 2 loaded";
    if (frame == 51) ms = 5.0, notes = "scene 2 first steps";
    if (frame == 120) ms = 7.0, notes = "scene 3 loaded; push Screen_Game";
    if (frame == 199) ms = 3.0;
    stats.Add(ms / 1e3, 1.0 / 60.0, notes);
  }
  EXPECT_DOUBLE_EQ(stats.MedianWork(), 2.0 / 1e3);
  // Nearest rank: the 198th of 200 sorted, below the two slowest.
  EXPECT_DOUBLE_EQ(stats.P99Work(), 7.0 / 1e3);
  ASSERT_EQ(stats.Slowest().size(), engine::FrameStats::kSlowest);
  EXPECT_EQ(stats.Slowest()[0].frame, 1);
  // Frame 1 was added without notes; the statistics name it themselves.
  EXPECT_EQ(stats.Slowest()[0].notes, "first frame");
  EXPECT_EQ(stats.Slowest()[1].frame, 50);
  EXPECT_EQ(stats.Slowest()[2].notes, "scene 3 loaded; push Screen_Game");
  EXPECT_EQ(stats.Slowest()[4].frame, 199);
  EXPECT_EQ(stats.Slowest()[4].notes, "");

  const auto& moments = stats.Moments();
  // Notes are split at the semicolon and their numbers become #, so scene 2 and scene 3 count as
  // one moment with two frames and a maximum of 9 ms. The count is checked first because at()
  // throws on a missing key.
  ASSERT_EQ(moments.count("scene # loaded"), 1u);
  EXPECT_DOUBLE_EQ(moments.at("scene # loaded").maxWork, 9.0 / 1e3);
  EXPECT_EQ(moments.at("scene # loaded").frames, 2);
  EXPECT_EQ(moments.at("push Screen_Game").frames, 1);
  EXPECT_DOUBLE_EQ(moments.at("first frame").maxWork, 40.0 / 1e3);
  const std::string summary = stats.Summary();
  // The factors in brackets are multiples of the median: 7 / 2 = 3.50 and, for the scene loads, 9
  // / 2 = 4.50.
  EXPECT_NE(summary.find("P99 7.00 ms (3.50x)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("9.00 ms frame 50 (scene 2 loaded)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("scene # loaded 9.00 ms 4.50x (2 frames)"), std::string::npos) << summary;
}

TEST(FrameStatsTest, PhasesMedianAndP99OnlyWhereTimed) {
  engine::FrameStats stats;
  stats.Add(0.004, 1.0 / 60.0);
  EXPECT_EQ(stats.Summary().find("phases"), std::string::npos) << "no frame timed its phases";
  // 100 frames whose GPU wait is 3 ms but in the two slowest, where it is 20 ms; the swap
  // grows by a tenth of a millisecond a frame.
  for (int frame = 1; frame <= 100; ++frame) {
    const engine::FramePhases p{0.001, 0.002, frame % 50 == 0 ? 0.020 : 0.003, frame * 0.0001};
    // p lives for one pass of the loop only, while the medians are read after it, so Add has to
    // take its values during the call. The first argument is the sum of the phases.
    stats.Add(p.game + p.queue + p.gpuWait + p.swap, 1.0 / 60.0, {}, &p);
  }
  // Each phase is ranked on its own, so the P99 values may come from different frames: 20 ms of
  // GPU wait from frames 50 and 100 of the loop, 9.9 ms of swap from frame 99.
  const engine::FramePhases median = stats.MedianPhases(), p99 = stats.P99Phases();
  EXPECT_DOUBLE_EQ(median.game, 0.001);
  EXPECT_DOUBLE_EQ(median.queue, 0.002);
  EXPECT_DOUBLE_EQ(median.gpuWait, 0.003);
  EXPECT_DOUBLE_EQ(p99.gpuWait, 0.020) << "nearest rank: the 99th of 100";
  // The mean of the 50th and 51st values, 5.0 and 5.1 ms. A tolerance is used because multiplying
  // by 0.0001 and averaging both round.
  EXPECT_NEAR(median.swap, 0.00505, 1e-12) << "the frames without phases do not count";
  EXPECT_NEAR(p99.swap, 0.0099, 1e-12);
  const std::string summary = stats.Summary();
  EXPECT_NE(summary.find("waiting for the GPU 3.00 / 20.00 ms"), std::string::npos) << summary;
  EXPECT_NE(summary.find("swap 5.05 / 9.90 ms"), std::string::npos) << summary;
  // The slowest frames show where their time went.
  EXPECT_NE(summary.find("33.00 ms frame 101 (nothing of note; game 1.00, queueing 2.00, GPU "
                         "20.00, swap 10.00 ms)"),
            std::string::npos)
      << summary;
}

}  // namespace
