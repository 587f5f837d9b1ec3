/*
 * Turns queued requests into screen changes under the root canvas, one at a time. The push and pop
 * calls append to the queue and try to run its front at once; RunPush or RunPop then leaves the
 * Ready state, subscribes to the screen's report and calls its hook. The matching Handle method
 * returns the manager to Ready, runs the caller's callback and starts the next request, so screens
 * that report at once run nested inside the first call. Code here must therefore expect the queue
 * and the stack to have changed when a hook or callback returns.
 */
#include "game/ui/navigation/ui_manager.h"

#include <algorithm>

#include "platform/content/content_library.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"

namespace game {

void UIManager::Describe(engine::TypeDescriptor<UIManager>& d) {
  d.Field("resourcePrefabDirectory", &UIManager::resourcePrefabDirectory)
      .Field("rootCanvas", &UIManager::rootCanvas)
      .Field("uiCamera", &UIManager::uiCamera)
      .Field("inputOrderFixEnabled", &UIManager::inputOrderFixEnabled);
}

// Needs rootCanvas set, with a CanvasScaler on the same object, and throws otherwise. The first
// live manager stays the instance; a later one does not take over.
void UIManager::OnCreate() {
  if (!instance_) instance_ = this;
  engine::Log::Info(std::string("[UIManager] Version: ") + Version);
  engine::Canvas* canvas = rootCanvas.Get();
  if (canvas) _rootCanvasScalar = canvas->GetComponent<engine::CanvasScaler>();
  if (!_rootCanvasScalar)
    throw std::runtime_error((canvas ? canvas->object().Name() : std::string("rootCanvas")) +
                             " must have a CanvasScalar component attached to it for UIManager.");
  _cache.clear();
  _queue.clear();
  _stack.clear();
  _state = State::Ready;
  // Layouts left under the root canvas go: screens exist only through pushes.
  for (engine::Transform* child : canvas->transform().Children()) world().Destroy(child->object());
}

// Clears the instance only if this manager holds it, so destroying a second manager leaves I()
// working.
void UIManager::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

// Puts one slash between the parts unless the directory is empty or already ends in one: "UI" and
// "UI/" both give "UI/Screen_Shop" for "Screen_Shop", and an empty directory gives just
// "Screen_Shop".
std::string UIManager::TemplatePath(std::string directory, std::string_view prefabName) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory += prefabName;
}

UIManager* UIManager::Need() {
  if (UIManager* manager = I()) return manager;
  throw MissingManager(
      "the game needs a UIManager on an active object, and the running scenes "
      "have none");
}

// The zero vector until OnCreate has found the scaler.
engine::Vec2 UIManager::ReferenceResolution() const {
  return _rootCanvasScalar ? _rootCanvasScalar->referenceResolution : engine::Vec2(0);
}

// An absent id returns here, while the other overloads pass it on to the full one, which throws.
// The template name is built from the id: Shop gives "Screen_Shop".
void UIManager::QueuePush(const UIScreen::Id& id) {
  if (id.Absent()) return;
  QueuePush(id, nullptr, "Screen_" + id.ToString(), {});
}

void UIManager::QueuePush(const UIScreen::Id& id, std::shared_ptr<const UIScreen::Data> data) {
  QueuePush(id, std::move(data), "Screen_" + id.ToString(), {});
}

void UIManager::QueuePush(const UIScreen::Id& id, PushedDelegate callback) {
  QueuePush(id, nullptr, "Screen_" + id.ToString(), std::move(callback));
}

void UIManager::QueuePush(const UIScreen::Id& id, std::shared_ptr<const UIScreen::Data> data,
                          PushedDelegate callback) {
  QueuePush(id, std::move(data), "Screen_" + id.ToString(), std::move(callback));
}

// The other overloads end here. Without a prefabName the id's default is taken, and an id that has
// none leaves the name empty. A push of an id already on the stack is dropped together with its
// callback; requests still waiting in the queue are not looked at.
void UIManager::QueuePush(const UIScreen::Id& id, std::shared_ptr<const UIScreen::Data> data,
                          std::optional<std::string> prefabName, PushedDelegate callback) {
  if (id.Absent()) throw std::invalid_argument("QueuePush needs a screen id");
  if (!prefabName) prefabName = id.defaultPrefabName();
  if (GetScreen(id)) {
    engine::Log::Warning("Screen " + id.ToString() +
                         " already exists in the stack. Ignoring push request.");
    return;
  }
  auto request = std::make_unique<QueuedScreenPush>();
  request->id = id;
  request->data = std::move(data);
  request->prefabName = prefabName.value_or(std::string());
  request->callback = std::move(callback);
  _queue.push_back(std::move(request));
  RunIfReady();
}

// The request names the screen on top now, and RunPop throws if another one is on top when it
// runs. On an empty stack nothing is queued and the callback is not called.
void UIManager::QueuePop(PoppedDelegate callback) {
  if (_stack.empty()) return;
  auto request = std::make_unique<QueuedScreenPop>();
  request->id = _stack.front()->id();
  request->callback = std::move(callback);
  _queue.push_back(std::move(request));
  RunIfReady();
}

// With C, B, A on the stack from the top, popping to A queues pops of C and B, and of A as well if
// include is set. The callback belongs to the pop of the named screen, so it runs only with
// include.
void UIManager::QueuePopTo(const UIScreen::Id& id, bool include, PoppedDelegate callback) {
  bool found = false;
  for (const auto& screen : _stack) {
    auto request = std::make_unique<QueuedScreenPop>();
    request->id = screen->id();
    if (screen->id() == id) {
      found = true;
      if (include) {
        request->callback = std::move(callback);
        _queue.push_back(std::move(request));
      }
      break;
    }
    _queue.push_back(std::move(request));
  }
  if (!found)
    engine::Log::Warning("[UIManager] " + id.ToString() +
                         " was not in the stack. All screens have been popped.");
  // Started only after the loop, because a pop that runs at once erases from the _stack being
  // walked.
  RunIfReady();
}

void UIManager::AllScreensPop() {
  for (const auto& screen : _stack) {
    auto request = std::make_unique<QueuedScreenPop>();
    request->id = screen->id();
    _queue.push_back(std::move(request));
  }
  RunIfReady();
}

// Requests normally start from the call that queued them or from the report before them. This
// picks up what is left waiting when an exception has cut that chain short.
void UIManager::OnUpdate() {
  RunIfReady();
}

bool UIManager::CanExecuteNextQueueItem() const {
  return _state == State::Ready && !_queue.empty();
}

void UIManager::RunIfReady() {
  if (CanExecuteNextQueueItem()) ExecuteNextQueueItem();
}

void UIManager::ExecuteNextQueueItem() {
  // Taken off the queue before it runs, since running it can queue and run further requests. The
  // local pointer keeps this one alive through all of them.
  std::unique_ptr<QueuedScreen> request = std::move(_queue.front());
  _queue.pop_front();
  if (auto* push = dynamic_cast<QueuedScreenPush*>(request.get()))
    RunPush(*push);
  else
    RunPop(static_cast<QueuedScreenPop&>(*request));
}

// A missing template or screen component throws while the manager is still Ready and the stack
// untouched, so only this request is lost.
void UIManager::RunPush(const QueuedScreenPush& request) {
  world().NoteFrame("push " + request.prefabName);
  engine::Transform& root = rootCanvas->transform();
  UIScreen* screen = nullptr;
  if (auto cached = _cache.find(request.prefabName); cached != _cache.end() && cached->second) {
    screen = cached->second.Get();
    // A screen is out of the cache while it is in use. It comes back without a second Setup.
    _cache.erase(cached);
    // UpdateSortOrderOverrides numbers in child order, so the last sibling gets the highest
    // managed order.
    screen->transform().SetAsLastSibling();
    screen->object().SetActive(true);
  } else {
    const std::string path = TemplatePath(resourcePrefabDirectory, request.prefabName);
    const engine::Template* t = world().Service<engine::Resources>().Load(path);
    if (!t) throw std::runtime_error("No screen template at \"" + path + "\"");
    engine::Object& made = world().Instantiate(*t, &root);
    screen = made.GetComponent<UIScreen>();
    if (!screen) {
      world().Destroy(made);
      throw std::runtime_error("The template \"" + path + "\" has no screen component");
    }
    // Setup runs before the state or the stack changes, so a failure only needs the new object
    // destroyed. No report is awaited yet, hence the fixed true.
    if (!SurvivesHook(
            request.id, "OnSetup", [&] { screen->Setup(request.id, request.prefabName); },
            [] { return true; })) {
      world().Destroy(made);
      RunIfReady();
      return;
    }
  }
  if (inputOrderFixEnabled) UpdateSortOrderOverrides();
  // Has to come before the insert, after which GetTopScreen returns the new screen.
  if (UIScreen* top = GetTopScreen()) top->OnFocusLost();
  // From here on, requests queued by the hooks wait until the screen has reported.
  _state = State::Push;
  _stack.insert(_stack.begin(), screen);
  // Callback and subscription are in place before OnPush, because the screen may report inside it.
  // A report with no subscriber is lost, and the manager would stay in Push.
  _activePushCallback = request.callback;
  screen->onPushFinished.Subscribe<&UIManager::HandlePushFinished>(this);
  if (!SurvivesHook(
          request.id, "OnPush", [&] { screen->OnPush(request.data.get()); },
          [&] { return screen->onPushFinished.HasTarget(this); })) {
    AbandonPush(*screen);
    return;
  }
  // The object is alive until the end of the frame even if the push hook popped it again.
  if (_queue.empty()) screen->OnFocus();
}

// The check throws before anything changes: the manager stays Ready, but the request is used up.
void UIManager::RunPop(const QueuedScreenPop& request) {
  UIScreen* top = GetTopScreen();
  if (!top || !(top->id() == request.id))
    throw std::runtime_error("The top screen does not match the queued pop. TopScreen: " +
                             (top ? top->id().ToString() : std::string()) +
                             ", QueuedPop: " + request.id.ToString());
  top->OnFocusLost();
  _state = State::Pop;
  _stack.erase(_stack.begin());
  // The uncovered screen gets focus only when no request is waiting. When C and B are popped off
  // A, B is passed over and A gets OnFocus; B still gets OnFocusLost when its own pop runs.
  if (UIScreen* next = GetTopScreen(); next && _queue.empty()) next->OnFocus();
  _activePopCallback = request.callback;
  top->onPopFinished.Subscribe<&UIManager::HandlePopFinished>(this);
  if (!SurvivesHook(
          request.id, "OnPop", [&] { top->OnPop(); },
          [&] { return top->onPopFinished.HasTarget(this); })) {
    // Popped all the same; a screen whose pop failed is not kept for another push.
    top->onPopFinished.Unsubscribe<&UIManager::HandlePopFinished>(this);
    world().Destroy(top->object());
    _activePopCallback = {};
    _state = State::Ready;
    RunIfReady();
  }
}

// A screen hook that throws before its request has finished fails that request only: the error
// is logged with the screen's id and the queue goes on, instead of the manager waiting for a
// report that never comes. Once the screen has reported, what is thrown comes from the requests
// that ran after it, and goes on up.
bool UIManager::SurvivesHook(const UIScreen::Id& id, std::string_view hook,
                             const std::function<void()>& run,
                             const std::function<bool()>& pending) {
  // Hooks must throw types derived from std::exception to be handled here; others pass straight
  // through.
  try {
    run();
    return true;
  } catch (const std::exception& e) {
    // Asked after the throw, since a hook can report first and throw later.
    if (!pending()) throw;
    engine::Log::Error("[UIManager] Screen " + id.ToString() + " failed in " + std::string(hook) +
                       ": " + e.what());
    return false;
  }
}

// Takes back a push whose hook failed: the screen leaves the stack and the world, and the one
// under it is on top again.
void UIManager::AbandonPush(UIScreen& screen) {
  // Unsubscribed first, so a late report from this screen cannot finish some later push. The
  // failed push's callback is dropped without a call.
  screen.onPushFinished.Unsubscribe<&UIManager::HandlePushFinished>(this);
  std::erase(_stack, engine::Ref<UIScreen>(&screen));
  world().Destroy(screen.object());
  _activePushCallback = {};
  // Ready is set before OnFocus, so a request queued in that hook runs inside it. RunPop gives
  // focus while still in Pop, where such a request waits.
  _state = State::Ready;
  if (UIScreen* top = GetTopScreen(); top && _queue.empty()) top->OnFocus();
  RunIfReady();
}

// Unsubscribing marks the request as finished for SurvivesHook and keeps a repeated report from
// reaching the manager.
void UIManager::HandlePushFinished(UIScreen& screen) {
  screen.onPushFinished.Unsubscribe<&UIManager::HandlePushFinished>(this);
  _state = State::Ready;
  // The field is emptied before the call, because the callback may start another push that stores
  // its own callback there; clearing it afterwards would wipe that one.
  if (PushedDelegate callback = std::exchange(_activePushCallback, {})) callback(screen);
  RunIfReady();
}

void UIManager::HandlePopFinished(UIScreen& screen) {
  screen.onPopFinished.Unsubscribe<&UIManager::HandlePopFinished>(this);
  if (screen.keepCached) {
    screen.object().SetActive(false);
    // Kept under its template name, which is what RunPush looks up.
    if (!_cache.count(screen.PrefabName())) _cache[screen.PrefabName()] = &screen;
  } else {
    // Out of sight at once: the object lives to the end of the frame, which would draw it
    // beside the screen pushed after it.
    screen.object().SetActive(false);
    world().Destroy(screen.object());
  }
  _state = State::Ready;
  // The id can still be read after Destroy, as the object lives to the end of the frame.
  if (PoppedDelegate callback = std::exchange(_activePopCallback, {})) callback(screen.id());
  RunIfReady();
}

// Numbers the managed screens from 0 in child order. A screen with its own sort value uses up no
// number: managed, own value 50, managed gives 0, 50, 1. Children lacking a UIScreen or a Canvas
// are left as they are.
void UIManager::UpdateSortOrderOverrides() {
  int n = 0;
  engine::Transform& root = rootCanvas->transform();
  const size_t count = root.ChildCount();
  for (size_t i = 0; i < count; ++i) {
    engine::Object& child = root.Child(i).object();
    UIScreen* screen = child.GetComponent<UIScreen>();
    engine::Canvas* canvas = child.GetComponent<engine::Canvas>();
    if (!screen || !canvas) continue;
    canvas->overrideSorting = true;
    if (screen->overrideManagedSorting) {
      canvas->sortingOrder = screen->overrideSortValue;
    } else {
      canvas->sortingOrder = n++;
    }
  }
}

UIScreen* UIManager::GetTopScreen() const {
  return _stack.empty() ? nullptr : _stack.front().Get();
}

UIScreen* UIManager::GetScreen(const UIScreen::Id& id) const {
  for (const auto& screen : _stack)
    if (screen && screen->id() == id) return screen.Get();
  return nullptr;
}

// Works through a canvas group on the root, added at first use. The three settings change
// together, so hidden screens also stop taking input.
void UIManager::SetVisibility(bool visible) {
  engine::Object& root = rootCanvas->object();
  auto* group = root.GetComponent<engine::CanvasGroup>();
  if (!group) group = &root.AddComponent<engine::CanvasGroup>();
  group->alpha = visible ? 1.0f : 0.0f;
  group->interactable = visible;
  group->blocksRaycasts = visible;
}

// Without a group the UI counts as visible, as nothing has hidden it. A partly faded group, say
// alpha 0.5, still counts if it takes input.
bool UIManager::IsVisible() const {
  const auto* group = rootCanvas->object().GetComponent<engine::CanvasGroup>();
  return !group || (group->alpha > 0 && group->interactable && group->blocksRaycasts);
}

namespace {
// Builds one text and logs it once, so the list stays together in the log. An empty message adds
// no blank line.
void LogLines(const std::string& optionalEventMsg, const char* header,
              const std::vector<std::string>& lines) {
  std::string text;
  if (!optionalEventMsg.empty()) text += optionalEventMsg + "\n";
  text += std::string(header) + "\n";
  for (const std::string& line : lines) text += line + "\n";
  engine::Log::Info(text);
}
}  // namespace

void UIManager::DebugPrintStack(const std::string& optionalEventMsg) const {
  LogLines(optionalEventMsg, "[UIManager Screen Stack]", StackNames());
}

void UIManager::DebugPrintQueue(const std::string& optionalEventMsg) const {
  std::vector<std::string> lines;
  for (const auto& request : _queue) lines.push_back(request->ToString());
  LogLines(optionalEventMsg, "[UIManager Screen Queue]", lines);
}

// Lists the keys in the map's sorted order, without checking that their screens still exist.
void UIManager::DebugPrintCache(const std::string& optionalEventMsg) const {
  std::vector<std::string> lines;
  for (const auto& [name, screen] : _cache) lines.push_back(name);
  LogLines(optionalEventMsg, "[UIManager Screen Cache]", lines);
}

// Empty references are left out, so the list can be shorter than the stack.
std::vector<std::string> UIManager::StackNames() const {
  std::vector<std::string> names;
  for (const auto& screen : _stack)
    if (screen) names.push_back(screen->id().ToString());
  return names;
}

}  // namespace game
