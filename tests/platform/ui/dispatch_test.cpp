/*
 * Checks how pointer input finds its way to UI objects: which element a point hits, which handler
 * gets each notification, and when a press ends as a click, a drag or nothing. The tests build
 * canvas trees with the fixture's helpers, feed finger events through touch(), and call Frame() or
 * Tap() before comparing. Handlers append text lines to a shared journal, so an expected list
 * fixes the order of notifications as well as their presence. HitName and ReceivesPointer ask
 * about the same trees without a journal. Because the journal is shared, tests clear it where
 * lines from an earlier step would mix in.
 */
#include <functional>
#include <stdexcept>

#include "platform/ui/button.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using engine::Object;
using engine::Vec2;
using ui_test::Lines;
using ui_test::UiTest;
using ui_test::Xy;

// Takes clicks only, so other kinds go past it to a parent.
class ClickTaker : public engine::Component, public engine::PointerClickHandler {
 public:
  // Keeps the address of the journal and does not own it, so the journal must outlive the
  // component.
  explicit ClickTaker(Lines& journal) : journal_(&journal) {}
  // Optional extra step for a click; left empty, it is skipped.
  std::function<void()> onClick;
  void OnPointerClick(const engine::PointerEvent&) override {
    // The line is written before onClick runs, so a click whose callback throws still shows in the
    // journal.
    journal_->push_back(object().Name() + ":click");
    if (onClick) onClick();
  }

 private:
  Lines* journal_;
};

// Takes drag begins only.
class DragStarter : public engine::Component, public engine::BeginDragHandler {
 public:
  explicit DragStarter(Lines& journal) : journal_(&journal) {}
  void OnBeginDrag(const engine::PointerEvent& e) override {
    // Logs where the finger went down, not where it was when the drag began, so a press at 50,50
    // moved to 150,50 reads "from 50,50".
    journal_->push_back(object().Name() + ":begin from " + Xy(e.pressPosition));
  }

 private:
  Lines* journal_;
};

// Plain listener for the touch library's own events, bound by address and member function. It must
// stay alive and in place while those events can still be raised.
struct FingerLog {
  Lines* journal;
  void Down(const engine::Finger& f) {
    journal->push_back("finger down " + std::to_string(f.index));
  }
  void Up(const engine::Finger& f) { journal->push_back("finger up " + std::to_string(f.index)); }
};

TEST_F(UiTest, TheTopElementIsChosenBySortingOrderThenTreeOrder) {
  struct Case {
    int firstOrder, secondOrder;
    const char* top;
  };
  // On equal orders (0, 0) the later sibling wins; otherwise the higher order wins, even for the
  // earlier sibling as in (1, 0).
  const Case cases[] = {{0, 1, "SecondBack"}, {1, 0, "FirstBack"}, {0, 0, "SecondBack"}};
  engine::Canvas& root = RootCanvas();
  engine::Canvas& first = Screen("First", root.object(), 0);
  engine::Canvas& second = Screen("Second", root.object(), 0);
  Panel("FirstBack", first.object(), {0, 0}, {1080, 1920});
  Panel("SecondBack", second.object(), {0, 0}, {1080, 1920});
  // The orders change on canvases that already exist, so each hit test must use the current values
  // and not those from creation.
  for (const Case& c : cases) {
    first.sortingOrder = c.firstOrder;
    second.sortingOrder = c.secondOrder;
    EXPECT_EQ(HitName({540, 960}), c.top) << c.firstOrder << " vs " << c.secondOrder;
  }

  // Inside one canvas a child lies over its parent, and a later sibling over an earlier one.
  Object& card = Panel("Card", second.object(), {100, 100}, {600, 600});
  // Corners are relative to the parent, so Icon covers 100 to 400 on both axes and overlaps Badge
  // between 300 and 400. The point 350,350 lies in both and goes to Badge, the later sibling of
  // Card.
  Panel("Icon", card, {0, 0}, {300, 300});
  Panel("Badge", second.object(), {300, 300}, {700, 700});
  EXPECT_EQ(HitName({150, 150}), "Icon");
  EXPECT_EQ(HitName({350, 350}), "Badge");
  EXPECT_EQ(HitName({550, 150}), "Card");
  EXPECT_EQ(HitName({800, 800}), "SecondBack");

  // A nested canvas without override sorting draws with its parent; a later root canvas of the
  // same order lies over the first.
  second.overrideSorting = false;
  // The 9 would beat first's 5 if it counted; FirstBack winning shows that it is ignored without
  // override sorting.
  second.sortingOrder = 9;
  first.sortingOrder = 5;
  EXPECT_EQ(HitName({800, 800}), "FirstBack");
  engine::Canvas& overlay = RootCanvas("Overlay");
  overlay.sortingOrder = 5;
  Panel("Popup", overlay.object(), {700, 700}, {900, 900});
  EXPECT_EQ(HitName({800, 800}), "Popup");
  overlay.sortingOrder = 4;
  EXPECT_EQ(HitName({800, 800}), "FirstBack");
  // An order of 6 would put Popup on top again, so only the disabled canvas explains why FirstBack
  // is hit.
  overlay.sortingOrder = 6;
  overlay.Enabled(false);
  EXPECT_EQ(HitName({800, 800}), "FirstBack");
}

// Each case changes one setup in which Top lies over a full-size Below, then taps a point inside
// both. The expected lines tell three outcomes apart: Top takes the tap, Below takes it, or Top
// blocks it and nobody is notified.
TEST_F(UiTest, ElementsThatAreOffHiddenOrBlockedLetThePointerThroughOrTakeNothing) {
  struct Case {
    const char* name;
    std::function<void(Object& group, Object& top)> change;
    Lines clicks;
  };
  const Lines topClicked{"Top:down@540,960", "Top:up@540,960", "Top:click@540,960"};
  const Lines belowClicked{"Below:down@540,960", "Below:up@540,960", "Below:click@540,960"};
  const Case cases[] = {
      {"as built", [](Object&, Object&) {}, topClicked},
      {"transparent colour",
       [](Object&, Object& top) { top.GetComponent<engine::Image>()->color.a = 0; }, topClicked},
      {"filled to a tenth from the left",
       [](Object&, Object& top) {
         // Top spans x from 400 to 560, so a fill of 0.1 draws only up to 416. The tap at 540 is
         // outside the drawn part and still hits, as the whole rectangle counts.
         auto* image = top.GetComponent<engine::Image>();
         image->type = engine::ImageType::Filled;
         image->fillAmount = 0.1f;
       },
       topClicked},
      {"no raycast target",
       [](Object&, Object& top) { top.GetComponent<engine::Image>()->raycastTarget = false; },
       belowClicked},
      {"image disabled",
       [](Object&, Object& top) { top.GetComponent<engine::Image>()->Enabled(false); },
       belowClicked},
      {"object inactive", [](Object&, Object& top) { top.SetActive(false); }, belowClicked},
      {"group blocks no raycasts",
       [](Object& group, Object&) {
         group.GetComponent<engine::CanvasGroup>()->blocksRaycasts = false;
       },
       belowClicked},
      {"group faded out",
       [](Object& group, Object&) { group.GetComponent<engine::CanvasGroup>()->alpha = 0; },
       belowClicked},
      {"group not interactable: it blocks but takes nothing",
       [](Object& group, Object&) {
         // An empty list, not belowClicked: the group still stops the ray, so the tap does not
         // fall through to Below.
         group.GetComponent<engine::CanvasGroup>()->interactable = false;
       },
       {}},
      {"a disabled group does not count",
       [](Object& group, Object&) {
         // The group is made non-interactable first, so that disabling it has an effect to cancel;
         // Top then gets its full click.
         auto* g = group.GetComponent<engine::CanvasGroup>();
         g->interactable = false;
         g->Enabled(false);
       },
       topClicked},
      {"its canvas disabled",
       [](Object& group, Object&) { group.AddComponent<engine::Canvas>().Enabled(false); },
       belowClicked},
      {"own group ignores the blocking parent group",
       [](Object& group, Object& top) {
         // With the parent's setting alone the tap would reach Below, as in the earlier case.
         // Top's own group cuts that inheritance.
         group.GetComponent<engine::CanvasGroup>()->blocksRaycasts = false;
         top.AddComponent<engine::CanvasGroup>().ignoreParentGroups = true;
       },
       topClicked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Canvas& root = RootCanvas();
    Record(Panel("Below", root.object(), {0, 0}, {1080, 1920}));
    Object& group = Stretch("Group", root.object());
    group.AddComponent<engine::CanvasGroup>();
    Object& top = Panel("Top", group, {400, 800}, {560, 1100});  // the tap is near its right edge
    Record(top);
    // Runs after the group and the recorders are in place, because the changes use the result of
    // GetComponent without a null check.
    c.change(group, top);
    EXPECT_EQ(Tap({540, 960}), c.clicks);
    // Every case builds its own tree, and a leftover one would compete for the next tap, so it is
    // destroyed and a frame run before the next case.
    world.Destroy(root.object());
    Frame();
  }
}

// Both routes are checked: the hit query finds nothing, and a real tap leaves no notification on a
// recorded panel.
TEST_F(UiTest, WorldSpaceCanvasesTakeNoPointer) {
  Object& bar = world.CreateObject("Bar");
  bar.AddComponent<engine::RectTransform>().sizeDelta = {1080, 1920};
  bar.AddComponent<engine::Canvas>().renderMode = engine::RenderMode::WorldSpace;
  Record(Panel("Fill", bar, {0, 0}, {1080, 1920}));
  EXPECT_EQ(HitName({540, 960}), "nothing");
  EXPECT_TRUE(Tap({540, 960}).empty());
}

TEST_F(UiTest, AClickNeedsDownAndUpOnTheSameHandlerWithinTheDragThreshold) {
  engine::Canvas& root = RootCanvas();
  Record(Panel("Left", root.object(), {0, 0}, {540, 1920}));
  Record(Panel("Right", root.object(), {540, 0}, {1080, 1920}));
  // Plays one whole press along the path within a single frame: down at the first point, moves
  // through the rest, up at the last. The path needs at least one point. The journal is returned
  // by value, so the next call's clear does not touch an earlier result.
  auto press = [&](std::initializer_list<Vec2> path) {
    journal.clear();
    auto point = path.begin();
    touch().FingerDown(0, *point);
    while (++point != path.end()) touch().FingerMove(0, *point);
    touch().FingerUp(0, *(path.end() - 1));
    Frame();
    return journal;
  };
  // A move of 9 stays a click, while the next case shows that a distance of exactly 10 starts a
  // drag.
  EXPECT_EQ(press({{100, 100}, {109, 100}}),
            (Lines{"Left:down@100,100", "Left:up@109,100", "Left:click@109,100"}))
      << "under the threshold it is still a click";
  // Distance is measured from the press point, not along the path: after 105 and back to 100 the
  // finger has travelled 10 but is 0 away, and no drag begins until 110.
  EXPECT_EQ(press({{100, 100}, {105, 100}, {100, 100}, {110, 100}, {100, 100}}),
            (Lines{"Left:down@100,100", "Left:begin@110,100", "Left:drag@110,100",
                   "Left:drag@100,100", "Left:up@100,100", "Left:end@100,100"}))
      << "once past the threshold, no click even back where it went down";
  // The 20 units from 530 to 550 would otherwise start a drag. With the threshold out of the way,
  // the missing click can only come from the release landing on Right.
  ui().dragThreshold = 1000;
  EXPECT_EQ(press({{530, 100}, {550, 100}}), (Lines{"Left:down@530,100", "Left:up@550,100"}))
      << "released over another element: the press target gets up, nobody a click";
}

TEST_F(UiTest, DragNotificationsCarryPositionsAndDeltasFrameByFrame) {
  engine::Canvas& root = RootCanvas();
  Object& area = Panel("Area", root.object(), {0, 0}, {1080, 1920});
  auto& trigger = area.AddComponent<engine::EventTrigger>();
  auto note = [&](const char* kind) {
    // The inner lambda copies kind and this, so the listeners stay valid independently of note.
    return [this, kind](const engine::PointerEvent& e) {
      journal.push_back(std::string(kind) + " at " + Xy(e.position) + " from " +
                        Xy(e.pressPosition) + " by " + Xy(e.delta) +
                        (e.dragging ? " dragging" : ""));
    };
  };
  trigger.onPointerDown.AddListener(note("down"));
  trigger.onBeginDrag.AddListener(note("begin"));
  trigger.onDrag.AddListener(note("drag"));
  trigger.onPointerUp.AddListener(note("up"));
  trigger.onPointerClick.AddListener(note("click"));
  trigger.onEndDrag.AddListener(note("end"));

  touch().FingerDown(0, {300, 400});
  Frame();
  // Six units from the press is below the threshold, so the journal still holds only the down
  // line.
  touch().FingerMove(0, {306, 400});
  Frame();
  EXPECT_EQ(journal, (Lines{"down at 300,400 from 300,400 by 0,0"}));
  // Now 12 from the press, which begins the drag. Begin and the first drag come in the same frame,
  // and both carry a delta of 6, counted from the last position 306 and not from the press at 300.
  touch().FingerMove(0, {312, 400});
  Frame();
  touch().FingerMove(0, {320, 410});
  Frame();
  Frame();  // a finger held still sends nothing to the UI
  // The lift also moves the finger from 320 to 330. That step is sent as a last drag with delta
  // 10, and up and end then follow at the new position with delta 0.
  touch().FingerUp(0, {330, 410});
  Frame();
  EXPECT_EQ(journal, (Lines{"down at 300,400 from 300,400 by 0,0",
                            "begin at 312,400 from 300,400 by 6,0 dragging",
                            "drag at 312,400 from 300,400 by 6,0 dragging",
                            "drag at 320,410 from 300,400 by 8,10 dragging",
                            "drag at 330,410 from 300,400 by 10,0 dragging",
                            "up at 330,410 from 300,400 by 0,0 dragging",
                            "end at 330,410 from 300,400 by 0,0 dragging"}));
}

TEST_F(UiTest, NotificationsBubbleToTheNearestObjectThatHandlesThem) {
  engine::Canvas& root = RootCanvas();
  Object& outer = Stretch("Outer", root.object());
  Object& inner = Stretch("Inner", outer);
  // Icon takes the hit but has no handler, so each notification has to climb from it.
  Panel("Icon", inner, {0, 0}, {200, 200});
  outer.AddComponent<ClickTaker>(journal);
  outer.AddComponent<DragStarter>(journal);
  auto& innerClick = inner.AddComponent<ClickTaker>(journal);

  EXPECT_EQ(Tap({50, 50}), (Lines{"Inner:click"}));
  innerClick.Enabled(false);
  EXPECT_EQ(Tap({50, 50}), (Lines{"Outer:click"})) << "a disabled handler does not count";

  journal.clear();
  touch().FingerDown(0, {50, 50});
  // A move of 100 starts a drag. Inner has no drag handler, so the begin climbs to Outer; Outer's
  // enabled ClickTaker writes nothing, since a drag ends without a click.
  touch().FingerMove(0, {150, 50});
  touch().FingerUp(0, {150, 50});
  Frame();
  EXPECT_EQ(journal, (Lines{"Outer:begin from 50,50"}));

  // A button that is not interactable takes the click and calls nobody.
  auto& button = inner.AddComponent<engine::Button>();
  button.interactable = false;
  button.onClick.AddListener([this] { journal.push_back("listener"); });
  // Inner's ClickTaker is still disabled, so an empty result shows that the button stops the click
  // before it climbs to Outer.
  EXPECT_TRUE(Tap({50, 50}).empty());
  button.interactable = true;
  EXPECT_EQ(Tap({50, 50}), (Lines{"listener"}));
}

TEST_F(UiTest, HandlersRunGuardedAndAnObjectDeactivatedMidPressGetsNothingMore) {
  engine::Canvas& root = RootCanvas();
  Object& item = Panel("Item", root.object(), {0, 0}, {200, 200});
  // The first of two handlers on one object throws. The second must still run, and the exception's
  // message must end up in the error log.
  item.AddComponent<ClickTaker>(journal).onClick = [] { throw std::runtime_error("click failed"); };
  item.AddComponent<ClickTaker>(journal);
  EXPECT_EQ(Tap({50, 50}), (Lines{"Item:click", "Item:click"}));
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), (Lines{"click failed"}));

  auto& trigger = Record(item);
  // Added after the recorder's own listener, so the down line is written before the object goes
  // inactive. Up and click are then dropped, for the two ClickTakers as well.
  trigger.onPointerDown.AddListener([&](const engine::PointerEvent&) { item.SetActive(false); });
  EXPECT_EQ(Tap({50, 50}), (Lines{"Item:down@50,50"}));

  // Made non-interactable during the press: the press ends with up, but no click.
  item.SetActive(true);
  // Removes the deactivating listener and also the recorder's down line, which is why the expected
  // list below starts with up.
  trigger.onPointerDown.RemoveAllListeners();
  trigger.onPointerDown.AddListener([&](const engine::PointerEvent&) {
    item.AddComponent<engine::CanvasGroup>().interactable = false;
  });
  EXPECT_EQ(Tap({50, 50}), (Lines{"Item:up@50,50"}));
}

TEST_F(UiTest, EveryFingerReachesTheTouchLibraryAndTheUi) {
  engine::Canvas& root = RootCanvas();
  Object& button = Panel("Button", root.object(), {0, 0}, {1080, 1920});
  button.AddComponent<engine::Button>().onClick.AddListener([this] { journal.push_back("click"); });
  // A local is enough because all the finger events are raised within this test body.
  FingerLog fingers{&journal};
  touch().OnFingerDown.Subscribe<&FingerLog::Down>(&fingers);
  touch().OnFingerUp.Subscribe<&FingerLog::Up>(&fingers);

  // Down and up both happen before the frame's UI dispatch, so both finger lines precede the click
  // instead of surrounding it.
  EXPECT_EQ(Tap({500, 500}), (Lines{"finger down 0", "finger up 0", "click"}))
      << "the touch pass runs before the UI dispatch";
  journal.clear();
  // The same sequence with finger 1 shows that the UI does not listen to finger 0 alone.
  touch().FingerDown(1, {500, 500});
  touch().FingerUp(1, {500, 500});
  Frame();
  EXPECT_EQ(journal, (Lines{"finger down 1", "finger up 1", "click"}));
}

// Each finger is a pointer of its own: a second finger taps a button while the first drags,
// and neither one's press, drag or click is cut or moved by the other's.
TEST_F(UiTest, ASecondFingerClicksWhileTheFirstDrags) {
  engine::Canvas& root = RootCanvas();
  Object& area = Panel("Area", root.object(), {0, 0}, {540, 1920});
  Object& button = Panel("Button", root.object(), {540, 0}, {1080, 1920});
  auto& trigger = area.AddComponent<engine::EventTrigger>();
  // Lines carry the pointer id and the press position, so a mix-up between fingers would show.
  // There is no drag listener, so the first finger's later moves leave no lines.
  auto note = [&](const char* kind) {
    return [this, kind](const engine::PointerEvent& e) {
      journal.push_back(std::string(kind) + " " + std::to_string(e.pointerId) + " at " +
                        Xy(e.position) + " from " + Xy(e.pressPosition));
    };
  };
  trigger.onPointerDown.AddListener(note("down"));
  trigger.onBeginDrag.AddListener(note("begin"));
  trigger.onPointerUp.AddListener(note("up"));
  trigger.onEndDrag.AddListener(note("end"));
  trigger.onPointerClick.AddListener(note("click"));
  button.AddComponent<engine::Button>().onClick.AddListener([this] { journal.push_back("click"); });

  touch().FingerDown(0, {100, 100});
  touch().FingerMove(0, {200, 100});
  Frame();
  // Down and up of the second finger between two moves of the first, in one frame and apart.
  touch().FingerDown(3, {800, 100});
  touch().FingerMove(0, {250, 100});
  // Released 5 away from its press, under the threshold, so this counts as a click even though
  // finger 0 moved 50 in between.
  touch().FingerUp(3, {805, 100});
  Frame();
  touch().FingerDown(3, {800, 900});
  Frame();
  touch().FingerMove(0, {300, 100});
  Frame();
  touch().FingerUp(3, {800, 900});
  Frame();
  // The release is still over Area, but the drag rules out a click, so only up and end follow.
  touch().FingerUp(0, {300, 100});
  Frame();
  EXPECT_EQ(journal,
            (Lines{"down 0 at 100,100 from 100,100", "begin 0 at 200,100 from 100,100", "click",
                   "click", "up 0 at 300,100 from 100,100", "end 0 at 300,100 from 100,100"}));

  // A finger that goes down on the button and is dragged off it clicks nothing; the other
  // finger's tap on the button still does.
  journal.clear();
  touch().FingerDown(1, {800, 500});
  // The 100 units pass the threshold while x stays within Button's 540 to 1080, so it is the drag
  // that costs finger 1 its click. The one expected click is finger 2's, made while finger 1 is
  // still down.
  touch().FingerMove(1, {900, 500});
  touch().FingerDown(2, {700, 500});
  touch().FingerUp(2, {700, 500});
  touch().FingerUp(1, {900, 500});
  Frame();
  EXPECT_EQ(journal, (Lines{"click"}));
}

// The query needs no handler: Play is a bare panel and still counts. What decides is whether a
// press at the object's centre would land on it or on a child.
TEST_F(UiTest, ReceivesPointerTellsWhetherAPressAtTheCentreReachesTheObject) {
  engine::Canvas& root = RootCanvas();
  engine::Canvas& menu = Screen("Menu", root.object(), 0);
  Object& play = Panel("Play", menu.object(), {100, 100}, {300, 200});
  Object& container = Box("Container", menu.object(), {400, 100}, {600, 200});
  // Relative to Container, Hint covers 400 to 600 by 100 to 200, so it lies under Container's
  // centre at 500,150.
  Panel("Hint", container, {0, 0}, {200, 100});
  Object& label = Box("Label", menu.object(), {700, 100}, {900, 200});
  Object& dimmed = Stretch("Dimmed", menu.object());
  dimmed.AddComponent<engine::CanvasGroup>().interactable = false;
  Object& locked = Panel("Locked", dimmed, {100, 300}, {300, 400});
  Object& faded = Stretch("Faded", menu.object());
  faded.AddComponent<engine::CanvasGroup>().alpha = 0;
  Object& ghost = Panel("Ghost", faded, {400, 300}, {600, 400});
  // Has an image but no canvas above it, so no screen point can reach it.
  Object& loose = world.CreateObject("Loose");
  loose.AddComponent<engine::Image>();

  EXPECT_TRUE(ui().ReceivesPointer(play));
  EXPECT_TRUE(ui().ReceivesPointer(container)) << "its child takes the press";
  EXPECT_FALSE(ui().ReceivesPointer(label)) << "no raycast target";
  EXPECT_FALSE(ui().ReceivesPointer(locked));
  EXPECT_FALSE(ui().ReceivesPointer(ghost));
  EXPECT_FALSE(ui().ReceivesPointer(loose));

  engine::Canvas& popup = Screen("Popup", root.object(), 1);
  // Shade has no handler either; being a raycast target on a higher canvas is enough to cover
  // Play.
  Panel("Shade", popup.object(), {0, 0}, {1080, 1920});
  EXPECT_FALSE(ui().ReceivesPointer(play)) << "covered by a screen above";
  popup.object().SetActive(false);
  EXPECT_TRUE(ui().ReceivesPointer(play));
  play.SetActive(false);
  EXPECT_FALSE(ui().ReceivesPointer(play));
  // Container received the pointer before and Popup is inactive, so the changed render mode alone
  // turns the answer to false.
  root.renderMode = engine::RenderMode::WorldSpace;
  EXPECT_FALSE(ui().ReceivesPointer(container));
}

TEST_F(UiTest, APressWhileASceneLoadIsPendingReachesNothing) {
  world.SetBuildList({{"next", [](engine::World&) {}}});
  engine::Canvas& root = RootCanvas();
  // The canvas outlives the load, so the same Play can be tested before and after it, and the
  // reference stays valid.
  world.MarkSurviveLoads(root.object());
  Object& play = Record(Panel("Play", root.object(), {0, 0}, {1080, 1920})).object();
  const auto load = world.LoadSceneAsync(0);
  // False as soon as the load is requested, before any frame has run.
  EXPECT_FALSE(ui().ReceivesPointer(play));
  EXPECT_EQ(Tap({100, 100}), Lines{}) << "the level it would act on is going";
  // The tap's own frames complete the load. An assert is used because the checks after it make
  // sense only once nothing is pending.
  ASSERT_TRUE(load->Done());
  EXPECT_TRUE(ui().ReceivesPointer(play));
  EXPECT_EQ(Tap({100, 100}), (Lines{"Play:down@100,100", "Play:up@100,100", "Play:click@100,100"}));
}

}  // namespace
