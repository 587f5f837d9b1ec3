// Screen ids and payloads, and the screen manager's queue, stack, cache and sorting.
#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "tests/game/ui/screen_fixture.h"

namespace {

using game::ScreenIds;
using game::UIManager;
using game::UIScreen;
using Id = UIScreen::Id;
using Lines = std::vector<std::string>;
using ui_test::journal;
using ui_test::JournalScreen;

// Tests screen ids and payloads on their own, then the screen manager with screens that write each
// hook call to a shared journal. A push or pop goes into the manager's queue and runs at once when
// nothing is in progress; otherwise it waits until the current screen reports that it has
// finished. By holding that report, a test can look at the queue, the stack and the state halfway
// through. Stack lists are read from the top down, and the journal shows the order of hooks across
// screens.
TEST(ScreenIdTest, OnlyTheNameCountsAndAbsentIdsCompareSafely) {
  const Id a("Shop"), b("Shop", "Screen_Other"), lower("shop"), absent;
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.Equals(b));
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  // Equal ids must hash alike, or a lookup in a hashed container would miss an id that compares
  // equal.
  EXPECT_EQ(std::hash<Id>{}(a), std::hash<Id>{}(b));
  EXPECT_FALSE(a == lower);
  EXPECT_TRUE(absent == Id());
  EXPECT_FALSE(absent == a);
  EXPECT_FALSE(a == absent);
  // Differs from the operator two checks above: Equals reports false for two absent ids, while ==
  // reports true.
  EXPECT_FALSE(absent.Equals(Id()));
  EXPECT_EQ(a.ToString(), "Shop");
  EXPECT_EQ(b.defaultPrefabName(), "Screen_Other");
  for (const Id* id : {&ScreenIds::MainMenu, &ScreenIds::FailMenu, &ScreenIds::CompleteMenu,
                       &ScreenIds::Settings, &ScreenIds::Shop, &ScreenIds::Game,
                       &ScreenIds::LevelEndMultiplyCollectedMoney, &ScreenIds::LevelEndUnlock})
    EXPECT_FALSE(id->defaultPrefabName().has_value()) << id->ToString();
}

TEST(ScreenDataTest, MissingKeysWrongTypesAndAbsentValues) {
  UIScreen::Data data(2);
  data.Add("message", std::string("hi"));
  data.Add("none", std::any());
  EXPECT_THROW(data.Add("message", 3), std::invalid_argument);
  // The refused second Add left the first value in place.
  EXPECT_EQ(data.Get<std::string>("message"), "hi");
  try {
    data.Get("gone");
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "[Quillon.Screen.Data] No object found for key 'gone'");
  }
  try {
    data.Get<int>("message");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "[Quillon.Screen.Data] Could not cast data object 'message' to type 'int'");
  }
  EXPECT_FALSE(data.Get("none").has_value());
  // A key stored with an empty value yields the type's default here, whereas a missing key or a
  // value of another type throws.
  EXPECT_EQ(data.Get<std::string>("none"), "");
  std::string s = "x";
  EXPECT_FALSE(data.TryGet("gone", s));
  // On a missing key TryGet also resets its output, so the x from before is gone. A caller cannot
  // set a fallback in the variable beforehand.
  EXPECT_EQ(s, "");
  // An empty value still counts as found; the result tells whether the key exists, not whether it
  // holds something.
  EXPECT_TRUE(data.TryGet("none", s));
  int n = 5;
  // TryGet is forgiving about missing keys only. Asking for the wrong type throws, just as Get
  // does.
  EXPECT_THROW(data.TryGet("message", n), std::runtime_error);
}

class ManagerTest : public ui_test::ScreenTest {};

TEST_F(ManagerTest, HooksRunInOrderForAPushOverAScreenAndItsPop) {
  for (const char* name : {"A", "B"}) Offer(name);
  manager->QueuePush(Id("A"));
  manager->QueuePush(Id("B"));
  manager->QueuePop();
  // B is set up before A loses focus, and A has its focus back before B's pop hook runs. Code in
  // OnPop can therefore not count on still being the focused screen.
  EXPECT_EQ(journal, (Lines{"A:setup", "A:push", "A:focus", "B:setup", "A:focuslost", "B:push",
                            "B:focus", "B:focuslost", "A:focus", "B:pop"}));
  EXPECT_EQ(Stack(), Lines{"A"});
  EXPECT_EQ(manager->CurrentState(), UIManager::State::Ready);
}

TEST_F(ManagerTest, AHookThatThrowsFailsItsRequestOnlyAndTheNextOneRuns) {
  struct Case {
    const char* hook;
    const char* error;
  };
  const Case cases[] = {
      {"setup", "[UIManager] Screen Broken failed in OnSetup: broken"},
      {"push", "[UIManager] Screen Broken failed in OnPush: broken"},
      {"pop", "[UIManager] Screen Broken failed in OnPop: broken"},
  };
  Offer("A");
  Offer("B");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hook);
    // The log keeps the errors of earlier cases, so only lines added after this point belong to
    // the current one.
    const size_t errorsBefore = Errors().size();
    // The template from the previous case goes first, so Broken is offered anew with this case's
    // failing hook.
    templates.erase("Broken");
    Offer("Broken", [hook = c.hook](JournalScreen& s) { s.throwIn = hook; });
    manager->QueuePush(Id("A"));
    manager->QueuePush(Id("Broken"));
    // A failure in setup or push already takes the screen off the stack; only the pop case needs a
    // pop request to reach its hook.
    if (std::string(c.hook) == "pop") manager->QueuePop();
    // Queued behind the broken request, it runs once that one has failed.
    manager->QueuePush(Id("B"));
    const Lines errors = Errors();
    EXPECT_EQ(Lines(errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), errors.end()),
              Lines{c.error});
    EXPECT_EQ(manager->CurrentState(), UIManager::State::Ready);
    EXPECT_EQ(Stack(), (Lines{"B", "A"}));
    // Clears the stack for the next case, whose push of A would otherwise be refused as a
    // duplicate.
    manager->AllScreensPop();
    EXPECT_EQ(Stack(), Lines{});
    // Gives the destroyed screen a frame to leave the world before it is looked for.
    host().Frame();
    EXPECT_FALSE(world().Find("Screen_Broken")) << "the broken screen is not kept";
  }
}

TEST_F(ManagerTest, ACachedScreenComesBackWithoutSetupAndKeepsItsFirstId) {
  Offer("A", [](JournalScreen& s) { s.keepCached = true; });
  manager->QueuePush(Id("A"));
  JournalScreen* first = Screen("A");
  manager->QueuePop();
  EXPECT_FALSE(first->object().ActiveSelf());
  EXPECT_EQ(manager->CacheSize(), 1u);
  // Drops the first showing from the journal, so the missing setup line is evidence that the
  // cached screen was reused.
  journal.clear();
  manager->QueuePush(Id("A"), nullptr, "Screen_A", {});
  EXPECT_EQ(journal, (Lines{"A:push", "A:focus"}));
  EXPECT_EQ(Screen("A"), first);
  EXPECT_TRUE(first->object().ActiveSelf());
  // A screen leaves the cache while it is shown and goes back in when it is popped.
  EXPECT_EQ(manager->CacheSize(), 0u);
  // Another id on the same template takes the cached screen, which keeps its first id.
  manager->QueuePop();
  manager->QueuePush(Id("Other"), nullptr, "Screen_A", {});
  EXPECT_EQ(manager->GetTopScreen(), first);
  EXPECT_EQ(first->id().ToString(), "A");
}

TEST_F(ManagerTest, ASecondCachedScreenOfTheSameTemplateIsOnlyDeactivated) {
  Offer("A", [](JournalScreen& s) { s.keepCached = true; });
  manager->QueuePush(Id("A"));
  // The first screen is in use and not in the cache, so the second id gets a screen of its own
  // from the same template.
  manager->QueuePush(Id("A2"), nullptr, "Screen_A", {});
  JournalScreen* second = dynamic_cast<JournalScreen*>(manager->GetTopScreen());
  manager->AllScreensPop();
  // Both screens asked to be kept, yet two popped screens of one template fill a single cache
  // entry.
  EXPECT_EQ(manager->CacheSize(), 1u);
  EXPECT_FALSE(second->object().ActiveSelf());
  host().Frame();
  // The reference would be empty had the object been destroyed, and the frame before it gave a
  // destruction time to happen.
  EXPECT_TRUE(engine::Ref<JournalScreen>(second));  // kept, not destroyed
}

TEST_F(ManagerTest, DuplicatePushesAreRefusedAlsoWhileTheirPopWaits) {
  Offer("A");
  Offer("B", [](JournalScreen& s) { s.holdPush = true; });
  manager->QueuePush(Id("A"));
  manager->QueuePush(Id("A"));
  manager->QueuePush(Id());  // absent: nothing, not even a line
  EXPECT_EQ(Warnings(), Lines{"Screen A already exists in the stack. Ignoring push request."});
  manager->QueuePush(Id("B"));
  manager->AllScreensPop();  // waits behind B's push
  // A is still on the stack, because its pop waits behind B's held push. The duplicate check looks
  // at the stack as it is now, not as the queue will leave it.
  manager->QueuePush(Id("A"));
  EXPECT_EQ(Warnings().size(), 2u);
  // Ends B's push, and the two waiting pops then run within this call.
  Screen("B")->FinishPush();
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(manager->GetTopScreen(), nullptr);
}

TEST_F(ManagerTest, PopToStopsAtItsScreenAndWarnsWhenItIsMissing) {
  for (const char* name : {"A", "B", "C"}) Offer(name);
  for (const char* name : {"A", "B", "C"}) manager->QueuePush(Id(name));
  // With false the named screen stays as the new top; with true, as below, it is popped as well.
  manager->QueuePopTo(Id("B"), false);
  EXPECT_EQ(Stack(), (Lines{"B", "A"}));
  std::vector<std::string> popped;
  // The callback receives the id of each screen popped by this request.
  manager->QueuePopTo(Id("B"), true, [&](const Id& id) { popped.push_back(id.ToString()); });
  EXPECT_EQ(Stack(), Lines{"A"});
  EXPECT_EQ(popped, Lines{"B"});
  manager->QueuePush(Id("C"));
  // A name that is not on the stack does not cancel the request: A and C are both popped before
  // the warning is logged.
  manager->QueuePopTo(Id("Z"), false);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(Warnings(), Lines{"[UIManager] Z was not in the stack. All screens have been popped."});
  manager->QueuePop();  // empty: nothing
  EXPECT_EQ(manager->QueueLength(), 0u);
}

TEST_F(ManagerTest, AllScreensPopGoesTopFirstWithoutFocusOnTheWay) {
  for (const char* name : {"A", "B", "C"}) Offer(name);
  for (const char* name : {"A", "B", "C"}) manager->QueuePush(Id(name));
  journal.clear();
  manager->AllScreensPop();
  // Unlike a single pop, no screen underneath gains focus on the way down. Each one still gets a
  // focus lost before its pop, even those that were not on top.
  EXPECT_EQ(journal,
            (Lines{"C:focuslost", "C:pop", "B:focuslost", "B:pop", "A:focuslost", "A:pop"}));
  EXPECT_TRUE(Stack().empty());
}

TEST_F(ManagerTest, PushesSortTheScreensUnderTheRootCanvas) {
  Offer("A");
  Offer("B", [](JournalScreen& s) { s.keepCached = true; });
  Offer("C", [](JournalScreen& s) {
    s.overrideManagedSorting = true;
    s.overrideSortValue = 50;
  });
  Offer("D");
  Offer("NoCanvas", {}, false);
  manager->QueuePush(Id("A"));
  manager->QueuePush(Id("B"));
  manager->QueuePop();  // B stays under the canvas, inactive
  manager->QueuePush(Id("NoCanvas"));
  manager->QueuePush(Id("C"));
  manager->QueuePush(Id("D"));
  std::vector<int> orders;
  for (engine::Transform* child : root->transform().Children())
    if (auto* canvas = child->object().GetComponent<engine::Canvas>()) {
      EXPECT_TRUE(canvas->overrideSorting);
      orders.push_back(canvas->sortingOrder);
    }
  // Read in child order: A has 0, and B keeps the 1 from its own push although it is cached and
  // inactive. C has its own value of 50 and D gets 2. NoCanvas has nothing to sort and adds no
  // entry.
  EXPECT_EQ(orders, (std::vector<int>{0, 1, 50, 2}));
}

TEST_F(ManagerTest, VisibilityGoesThroughTheRootCanvasGroup) {
  EXPECT_TRUE(manager->IsVisible());
  manager->SetVisibility(false);
  EXPECT_FALSE(manager->IsVisible());
  auto* group = root->object().GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha, 0.0f);
  // Hiding must also stop input, or the invisible screens would go on taking presses.
  EXPECT_FALSE(group->interactable || group->blocksRaycasts);
  manager->SetVisibility(true);
  EXPECT_TRUE(manager->IsVisible());
}

TEST_F(ManagerTest, DiagnosticsPrintTheirExactLines) {
  // Holding this push keeps the two later requests in the queue, so there is something to print.
  Offer("MainMenu", [](JournalScreen& s) { s.holdPush = true; });
  Offer("Game");
  manager->QueuePush(Id("MainMenu"));
  manager->QueuePush(Id("Game"));
  manager->QueuePop();
  manager->DebugPrintQueue();
  manager->DebugPrintStack("after two requests");
  manager->DebugPrintCache();
  const auto info = host().log().Texts(engine::LogLevel::Info);
  ASSERT_GE(info.size(), 4u);
  EXPECT_EQ(info[0], "[UIManager] Version: 1.0.0");
  // Counted from the end, since other lines may have been logged between the version line and the
  // three prints. The waiting pop names MainMenu, which was the top when it was requested,
  // although Game stands ahead of it in the queue.
  EXPECT_EQ(info[info.size() - 3], "[UIManager Screen Queue]\n[Push] Game\n[Pop] MainMenu\n");
  // MainMenu is listed while its push is still held, so a screen is on the stack before its push
  // has finished.
  EXPECT_EQ(info[info.size() - 2], "after two requests\n[UIManager Screen Stack]\nMainMenu\n");
  EXPECT_EQ(info[info.size() - 1], "[UIManager Screen Cache]\n");
}

TEST_F(ManagerTest, RequestsFromInsideAHookRunWhenTheScreenReports) {
  Offer("B");
  // The hook asks for B while A's own push is in progress, so the request is queued and not run on
  // the spot.
  Offer("A", [this](JournalScreen& s) { s.duringPush = [this] { manager->QueuePush(Id("B")); }; });
  manager->QueuePush(Id("A"));
  // B ran inside A's report; A still gets its focus once its push hook returns.
  EXPECT_EQ(journal,
            (Lines{"A:setup", "A:push", "B:setup", "A:focuslost", "B:push", "B:focus", "A:focus"}));
  EXPECT_EQ(Stack(), (Lines{"B", "A"}));
}

TEST_F(ManagerTest, AHeldReportKeepsLaterRequestsWaiting) {
  Offer("A", [](JournalScreen& s) { s.holdPop = true; });
  Offer("B");
  manager->QueuePush(Id("A"));
  manager->QueuePop();
  manager->QueuePush(Id("B"));
  EXPECT_EQ(manager->CurrentState(), UIManager::State::Pop);
  // The screen leaves the stack when its pop begins, while the state stays Pop until it reports.
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(manager->QueueLength(), 1u);
  // No longer on the stack, A has to be looked up in the world to be released.
  dynamic_cast<JournalScreen*>(world().Find("Screen_A")->GetComponent<JournalScreen>())
      ->FinishPop();
  EXPECT_EQ(Stack(), Lines{"B"});
}

TEST_F(ManagerTest, APopThatDoesNotMatchTheTopIsAnErrorAndIsLost) {
  Offer("B", [](JournalScreen& s) { s.holdPush = true; });
  Offer("C");
  manager->QueuePush(Id("B"));
  manager->QueuePush(Id("C"));
  manager->QueuePop();  // for B, but C will be on top when it runs
  try {
    // The waiting requests run inside this report, so the error surfaces here and not at the
    // QueuePop call that caused it.
    Screen("B")->FinishPush();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "The top screen does not match the queued pop. TopScreen: C, QueuedPop: B");
  }
  EXPECT_EQ(manager->CurrentState(), UIManager::State::Ready);
  // The failed pop removed nothing: C was pushed before it and stays on top of B.
  EXPECT_EQ(Stack(), (Lines{"C", "B"}));
  EXPECT_EQ(manager->QueueLength(), 0u);
}

TEST_F(ManagerTest, AMissingTemplateFailsThePushAndLeavesTheManagerReady) {
  // Thrown straight to the caller, unlike a failure in a screen's hook, which is logged as an
  // error.
  EXPECT_THROW(manager->QueuePush(Id("Nope")), std::runtime_error);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(manager->CurrentState(), UIManager::State::Ready);
}

TEST_F(ManagerTest, ARootCanvasWithoutAScalerIsAnErrorAtCreation) {
  engine::Object& bare = world().CreateObject("BareCanvas");
  auto& canvas = bare.AddComponent<engine::Canvas>();
  engine::Object& holder = world().CreateObject("Second");
  // Kept inactive so the canvas can be assigned before the manager's creation step, which runs
  // when the object is activated and checks that canvas.
  holder.SetActive(false);
  holder.AddComponent<UIManager>().rootCanvas = &canvas;
  holder.SetActive(true);
  EXPECT_EQ(Errors(),
            Lines{"BareCanvas must have a CanvasScalar component attached to it for UIManager."});
  EXPECT_EQ(UIManager::I(), manager);  // the first manager stays registered
}

}  // namespace
