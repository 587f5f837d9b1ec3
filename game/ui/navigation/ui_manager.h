// The game's one screen manager: a stack of live screens (top first), a queue of push and pop
// requests run one at a time, and a cache of idle screens by template name. Every screen
// change goes through the queue; a request runs inside the call that queued it when the
// manager is ready, and waits while a screen has not yet reported its push or pop.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/manager.h"
#include "game/ui/navigation/ui_screen.h"
#include "platform/content/registry.h"
#include "platform/core/world_static.h"
#include "platform/math/math.h"

namespace engine {
class Canvas;
class CanvasScaler;
}  // namespace engine

namespace game {

class UIManager : public engine::Component {
 public:
  static constexpr const char* Version = "1.0.0";

  enum class State { Ready = 0, Push = 1, Pop = 2 };
  using PushedDelegate = std::function<void(UIScreen&)>;
  using PoppedDelegate = std::function<void(const UIScreen::Id&)>;

  struct QueuedScreen {
    UIScreen::Id id;
    virtual ~QueuedScreen() = default;
    virtual std::string ToString() const = 0;
  };
  struct QueuedScreenPush : QueuedScreen {
    std::shared_ptr<const UIScreen::Data> data;
    std::string prefabName;
    PushedDelegate callback;
    std::string ToString() const override { return "[Push] " + id.ToString(); }
  };
  struct QueuedScreenPop : QueuedScreen {
    PoppedDelegate callback;
    std::string ToString() const override { return "[Pop] " + id.ToString(); }
  };

  // Set in the scene.
  std::string resourcePrefabDirectory;
  engine::Ref<engine::Canvas> rootCanvas;
  engine::Ref<engine::Object> uiCamera;
  bool inputOrderFixEnabled = true;

  static UIManager* I() { return instance_.Get(); }
  // For a caller that cannot go on without it: throws MissingManager when there is none.
  static UIManager* Need();
  static void Describe(engine::TypeDescriptor<UIManager>& d);

  engine::Vec2 ReferenceResolution() const;
  // The template a screen is made from: prefabName in the resource directory.
  static std::string TemplatePath(std::string directory, std::string_view prefabName);

  // An absent id does nothing.
  void QueuePush(const UIScreen::Id& id);
  void QueuePush(const UIScreen::Id& id, std::shared_ptr<const UIScreen::Data> data);
  void QueuePush(const UIScreen::Id& id, PushedDelegate callback);
  void QueuePush(const UIScreen::Id& id, std::shared_ptr<const UIScreen::Data> data,
                 PushedDelegate callback);
  void QueuePush(const UIScreen::Id& id, std::shared_ptr<const UIScreen::Data> data,
                 std::optional<std::string> prefabName, PushedDelegate callback);
  void QueuePopTo(const UIScreen::Id& id, bool include, PoppedDelegate callback = {});
  void QueuePop(PoppedDelegate callback = {});
  void AllScreensPop();
  // Runs the next request if the manager is ready; a host may call it once a frame.
  void OnUpdate() override;

  UIScreen* GetTopScreen() const;
  UIScreen* GetScreen(const UIScreen::Id& id) const;
  // The screen as T; nullptr stays nullptr, a screen of another type throws.
  template <class T>
  T* GetScreen(const UIScreen::Id& id) const {
    UIScreen* screen = GetScreen(id);
    if (!screen) return nullptr;
    if (T* typed = dynamic_cast<T*>(screen)) return typed;
    throw std::runtime_error("Screen " + id.ToString() + " is not of the requested type");
  }

  void SetVisibility(bool visible);
  bool IsVisible() const;

  // Diagnostics: each logs one information text.
  void DebugPrintStack(const std::string& optionalEventMsg = {}) const;
  void DebugPrintQueue(const std::string& optionalEventMsg = {}) const;
  void DebugPrintCache(const std::string& optionalEventMsg = {}) const;

  // For the state dump: the stack's ids, top first.
  std::vector<std::string> StackNames() const;
  State CurrentState() const { return _state; }
  size_t QueueLength() const { return _queue.size(); }
  size_t CacheSize() const { return _cache.size(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool CanExecuteNextQueueItem() const;
  void ExecuteNextQueueItem();
  void RunPush(const QueuedScreenPush& request);
  void RunPop(const QueuedScreenPop& request);
  void UpdateSortOrderOverrides();
  void HandlePushFinished(UIScreen& screen);
  void HandlePopFinished(UIScreen& screen);
  bool SurvivesHook(const UIScreen::Id& id, std::string_view hook, const std::function<void()>& run,
                    const std::function<bool()>& pending);
  void AbandonPush(UIScreen& screen);
  void RunIfReady();

  static inline engine::WorldStatic<engine::Ref<UIManager>> instance_;

  engine::Ref<engine::CanvasScaler> _rootCanvasScalar;
  std::map<std::string, engine::Ref<UIScreen>> _cache;
  std::deque<std::unique_ptr<QueuedScreen>> _queue;
  std::vector<engine::Ref<UIScreen>> _stack;
  State _state = State::Ready;
  PushedDelegate _activePushCallback;
  PoppedDelegate _activePopCallback;
};

}  // namespace game
