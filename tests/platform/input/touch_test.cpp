/*
 * Raw finger calls are queued and turned into notifications when the world runs a frame. The
 * fixture subscribes a journal to the three touch events, and Frame() advances the world once and
 * returns that frame's lines, so the tests feed raw input, run a frame and compare text. Within a
 * frame the downs come first, then one update for each finger, then the ups.
 */
#include "platform/input/touch.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace {

using engine::Finger;
using engine::Vec2;
using Lines = std::vector<std::string>;

// The casts drop the fraction, so these tests use whole coordinates and the text stays exact.
std::string Xy(Vec2 v) {
  return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
}

// Writes every notification as "kind finger position [delta] [flags]".
struct Journal {
  Lines lines;
  // Optional hooks for a test. They run after the line is stored, so a hook that throws still
  // leaves its line behind.
  std::function<void(const Finger&)> onDown, onUpdate;

  void Down(const Finger& f) {
    lines.push_back("down " + std::to_string(f.index) + " " + Xy(f.screenPosition));
    if (onDown) onDown(f);
  }
  void Update(const Finger& f) {
    lines.push_back("update " + std::to_string(f.index) + " " + Xy(f.screenPosition) + " d" +
                    Xy(f.ScreenDelta()) + (f.wentDown ? " new" : "") + (f.wentUp ? " last" : ""));
    if (onUpdate) onUpdate(f);
  }
  void Up(const Finger& f) {
    lines.push_back("up " + std::to_string(f.index) + " " + Xy(f.screenPosition) + " from " +
                    Xy(f.startScreenPosition));
  }
};

class TouchTest : public ::testing::Test {
 protected:
  TouchTest() : touch(world.Service<engine::Touch>()) {
    touch.OnFingerDown.Subscribe<&Journal::Down>(&journal);
    touch.OnFingerUpdate.Subscribe<&Journal::Update>(&journal);
    touch.OnFingerUp.Subscribe<&Journal::Up>(&journal);
  }
  // One frame; returns the notifications it raised.
  Lines Frame() {
    journal.lines.clear();
    world.Frame(1.0f / 60.0f);
    return journal.lines;
  }

  engine::LogRecorder log;
  engine::World world;
  // Must stay below world: members are built in declaration order, and this refers to a service of
  // world.
  engine::Touch& touch;
  Journal journal;
};

TEST_F(TouchTest, TwoFingersGetDownThenAnUpdateEveryFrameThenUp) {
  touch.FingerDown(0, {100, 200});
  EXPECT_TRUE(journal.lines.empty()) << "raw input waits for the input phase";
  EXPECT_EQ(Frame(), (Lines{"down 0 100,200", "update 0 100,200 d0,0 new"}));

  touch.FingerDown(1, {500, 600});
  touch.FingerMove(0, {110, 200});
  touch.FingerMove(0, {130, 190});  // several moves in a frame: one update at the last position
  EXPECT_EQ(Frame(),
            (Lines{"down 1 500,600", "update 0 130,190 d30,-10", "update 1 500,600 d0,0 new"}));
  EXPECT_EQ(touch.Fingers().size(), 2u);

  // Fingers that stay put are still updated every frame.
  EXPECT_EQ(Frame(), (Lines{"update 0 130,190 d0,0", "update 1 500,600 d0,0"}));

  // The closing position counts as movement: the last update carries 140 - 130 = 10, and the up
  // also reports where the finger first landed.
  touch.FingerUp(0, {140, 190});
  EXPECT_EQ(Frame(), (Lines{"update 0 140,190 d10,0 last", "update 1 500,600 d0,0",
                            "up 0 140,190 from 100,200"}));

  touch.FingerUp(1, {520, 600});
  EXPECT_EQ(Frame(), (Lines{"update 1 520,600 d20,0 last", "up 1 520,600 from 500,600"}));
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(touch.Fingers().empty());
}

TEST_F(TouchTest, ATapWithinOneFrameGetsAllThreeNotifications) {
  // The down keeps its own position although the finger has moved by the time the frame runs; the
  // update's delta is 12 - 10 = 2.
  touch.FingerDown(3, {10, 20});
  touch.FingerUp(3, {12, 20});
  EXPECT_EQ(Frame(),
            (Lines{"down 3 10,20", "update 3 12,20 d2,0 new last", "up 3 12,20 from 10,20"}));
  // The same id may go down again later as a new finger.
  touch.FingerDown(3, {50, 50});
  EXPECT_EQ(Frame(), (Lines{"down 3 50,50", "update 3 50,50 d0,0 new"}));
}

TEST_F(TouchTest, EventsForFingersInTheWrongStateAreIgnored) {
  touch.FingerMove(0, {1, 1});
  touch.FingerUp(0, {1, 1});
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(touch.FrameEvents().empty());

  touch.FingerDown(0, {10, 10});
  touch.FingerDown(0, {90, 90});  // already down
  EXPECT_EQ(Frame(), (Lines{"down 0 10,10", "update 0 10,10 d0,0 new"}));
  // Only the accepted down is listed; the repeated one left neither an event nor its position
  // behind.
  ASSERT_EQ(touch.FrameEvents().size(), 1u);
  EXPECT_EQ(touch.FrameEvents()[0].kind, engine::FingerEventKind::Down);
}

TEST_F(TouchTest, InputInjectedByAHandlerWaitsForTheNextFrame) {
  // The down handler runs inside the frame, so its FingerUp is queued and the finger still gets
  // this frame's update; the next frame's delta is 7 - 5 = 2.
  journal.onDown = [&](const Finger& f) { touch.FingerUp(f.index, {7, 7}); };
  touch.FingerDown(0, {5, 5});
  EXPECT_EQ(Frame(), (Lines{"down 0 5,5", "update 0 5,5 d0,0 new"}));
  EXPECT_EQ(Frame(), (Lines{"update 0 7,7 d2,2 last", "up 0 7,7 from 5,5"}));
}

TEST_F(TouchTest, AThrowingHandlerIsLoggedAndTheOtherFingersAreStillSeen) {
  journal.onUpdate = [](const Finger& f) {
    if (f.index == 0) throw std::runtime_error("handler failed");
  };
  touch.FingerDown(0, {1, 1});
  touch.FingerDown(1, {2, 2});
  touch.FingerUp(0, {1, 1});
  // The throw ends only that one notification: finger 1 still gets its update and finger 0 its up.
  EXPECT_EQ(Frame(), (Lines{"down 0 1,1", "down 1 2,2", "update 0 1,1 d0,0 new last",
                            "update 1 2,2 d0,0 new", "up 0 1,1 from 1,1"}));
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), (Lines{"handler failed"}));
}

}  // namespace
