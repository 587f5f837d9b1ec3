// The world: every live object, the build list of scenes, the frame loop, timed routines,
// time, the screen and application facts, and the services the host plugs in.
//
// One frame (Frame):
//   1. first-frame steps of components enabled since the last frame;
//   2. fixed steps while the accumulator holds one: OnFixedStep, then the physics systems
//      (one step, then contact and trigger callbacks);
//   3. input systems (fingers, then UI pointer dispatch);
//   4. OnUpdate;   5. routines resume;   6. tween systems;   7. OnLateUpdate;
//   8. render systems (a drawing opens DrawnPoses: things moved by fixed steps are drawn between
//      their last two steps, so motion is smooth whatever the display's rate);
//   9. end of frame: pending scene activation, pending destruction, end-of-frame systems
//      (the store's commit).
// Every callback runs inside a guard: an exception is logged at error level and the frame
// goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace engine {

class Prefs;
class Analytics;

// A scene built a piece at a time: an asynchronous load builds a few pieces at the end of
// each frame, so that no frame builds a whole level.
class SceneBuilder {
 public:
  virtual ~SceneBuilder() = default;
  // Builds the next piece; true once every piece is built.
  virtual bool Step(World& world) = 0;
  // Once every piece is built, before any creation step: ties the pieces together.
  virtual void Finish(World& world) = 0;
};

// One entry of the build list: a scene's name and how to build its objects, at once or, when
// it can, in pieces.
struct SceneEntry {
  std::string name;
  std::function<void(World&)> build;
  std::function<std::unique_ptr<SceneBuilder>()> pieces = {};
};

// Reports when an asynchronous scene load has replaced the loaded scenes.
class SceneLoad {
 public:
  explicit SceneLoad(int buildIndex) : buildIndex_(buildIndex) {}
  bool Done() const { return done_; }
  int BuildIndex() const { return buildIndex_; }

 private:
  friend class World;
  int buildIndex_;
  bool done_ = false;
};

// A description of an object tree that can be instanced again and again.
class Template {
 public:
  // Builds the tree's objects under parent (nullptr: a root) and returns its root.
  using Build = std::function<Object&(World&, Transform* parent)>;
  Template(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}
  const std::string& Name() const { return name_; }

 private:
  friend class World;
  std::string name_;
  Build build_;
};

// DrawBegin and DrawEnd run only around a drawing (DrawnPoses), not in every frame.
enum class SystemPhase { Physics, Input, Tweens, Render, EndOfFrame, DrawBegin, DrawEnd };

// A per-world engine service (physics world, input, tweens, audio device...). Made on first
// use by World::Service<S>(), with a constructor taking the World; destroyed with the world,
// after every object, in reverse order of creation.
class WorldService {
 public:
  virtual ~WorldService() = default;
};

class World {
 public:
  // One world runs at a time: a second one while the first lives throws std::logic_error.
  // Making one puts every WorldStatic back to its first value.
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the host is running; game code without an object at hand reaches the engine
  // through it (static properties such as a stored level number).
  static World* Current() { return current_; }

  // ---- objects ----
  Object& CreateObject(std::string name, Transform* parent = nullptr);
  // Builds an instance of a template; its creation steps run once the whole tree exists.
  Object& Instantiate(const Template& t, Transform* parent = nullptr);
  Object& Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                      Transform* parent = nullptr);
  // Destroys the object and everything below it at the end of the frame.
  void Destroy(Object& object);
  // Keeps the object's root alive across scene loads.
  void MarkSurviveLoads(Object& object);

  // The first object active in the hierarchy with exactly this name, in creation order.
  Object* Find(std::string_view name) const;
  // A "/"-separated path of names from a root, or a bare name as Find takes it.
  Object* FindByPath(std::string_view path) const;
  // Every object whose component of type T is present, in creation order; inactive ones too
  // if asked, but never those of a scene still being built in pieces.
  template <class T>
  void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& o : objects_)
      if (includeInactive ? !o->transform().Root().object().piece_ : o->ActiveInHierarchy())
        for (const auto& c : o->Components())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (const auto& o : objects_)
      if (includeInactive ? !o->transform().Root().object().piece_ : o->ActiveInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Object>>& Objects() const { return objects_; }
  size_t ObjectCount() const { return objects_.size(); }

  // ---- scenes ----
  void SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }
  const std::vector<SceneEntry>& BuildList() const { return buildList_; }
  // Replaces every loaded scene (but objects that survive loads) at the end of this frame; a
  // scene that can be built in pieces is built over the ends of the next frames instead, out
  // of sight and without creation steps, then replaces the loaded scenes in one end of frame
  // (but a load from the start-up scene, build index 0, which is built at once). Done once the new
  // scene's objects exist and have had their creation steps.
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  // Objects an end of frame builds of a scene loaded in pieces, at least one piece.
  static constexpr size_t kPieceObjects = 32;
  // Replaces the loaded scenes at once (the host opens the start-up scene this way).
  void LoadSceneNow(int buildIndex);
  // An asynchronous load asked for is not done yet (it may be building over frames).
  bool SceneLoadPending() const { return !pendingLoads_.empty(); }
  // Build index of the scene loaded last, or -1.
  int LoadedSceneIndex() const { return loadedScene_; }

  // ---- frame ----
  void Frame(float realSeconds);
  // What happened in this frame that would explain a slow one (a scene loaded, a screen
  // pushed), for frame statistics: the notes of the frame, "; " between them. Cleared as the
  // next frame begins.
  void NoteFrame(std::string_view what);
  const std::string& FrameNotes() const { return frameNotes_; }
  // Adds a system step called in the given phase of every frame; returns an id.
  int AddSystem(SystemPhase phase, std::function<void()> step);
  void RemoveSystem(int id);

  // How far this frame has gone from the last fixed step towards the next, 0 to 1: the fixed-step
  // time left over once the frame's steps have run, in steps.
  float StepPhase() const { return stepPhase_; }

  // ---- routines ----
  void StartRoutine(Component& owner, Routine routine);
  void StopAllRoutines(const Component& owner);
  size_t RoutineCount() const;

  // ---- facts and services ----
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Screen& screen() { return screen_; }
  Application& application() { return application_; }
  Prefs* prefs() const { return prefs_; }
  void prefs(Prefs* p) { prefs_ = p; }
  Analytics* analytics() const { return analytics_; }
  void analytics(Analytics* a) { analytics_ = a; }

  template <class S>
  S& Service() {
    if (S* existing = FindService<S>()) return *existing;
    auto made = std::make_unique<S>(*this);
    S& service = *made;
    services_.push_back({std::type_index(typeid(S)), std::move(made)});
    return service;
  }
  template <class S>
  S* FindService() const {
    for (const auto& [type, service] : services_)
      if (type == std::type_index(typeid(S))) return static_cast<S*>(service.get());
    return nullptr;
  }

  // Runs f inside the engine's guard: an escaping exception is logged at error level.
  template <class F>
  static void Guard(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      LogGuarded(e.what());
    } catch (...) {
      LogGuarded("unknown exception");
    }
  }
  // Runs the DrawBegin or DrawEnd systems; DrawnPoses does it.
  void RunDrawSystems(SystemPhase phase) { RunSystems(phase); }
  // Delivers contact callbacks; used by the physics layer.
  static void SendCollisionBegin(Component& c, const Collision& collision);
  static void SendTriggerEnter(Component& c, Collider& other);

 private:
  friend class Object;
  friend class Component;
  friend struct WaitSeconds;

  struct System {
    int id;
    SystemPhase phase;
    std::function<void()> step;
  };
  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    long suspendedFrame;
    bool stopRequested;
  };

  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  void Attach(Component& c);
  void Create(Component& c);
  void MakeLive(Component& c);
  void MakeDead(Component& c);
  void PropagateActive(Object& o);
  void SetEnabled(Component& c, bool enabled);
  void RemoveFromList(std::vector<Component*>& list, int32_t& index);
  void AddToList(std::vector<Component*>& list, int32_t& index, Component& c);
  void RunStarts();
  void RunList(std::vector<Component*>& list, void (Component::*step)());
  void RunSystems(SystemPhase phase);
  void ResumeRoutines();
  void ResumeOne(RoutineEntry& entry);
  void ActivatePendingScenes();
  // Builds pieces of the first pending load's scene; true once it has replaced the loaded
  // scenes.
  bool BuildPieces(SceneLoad& load);
  void TeardownLoaded();
  void DestroyPending();
  void Teardown(Object& o);
  void EraseGone();
  void Compact(std::vector<Component*>& list, int32_t Component::*index);
  static void LogGuarded(std::string_view what);

  static World* current_;

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<SceneEntry> buildList_;
  std::vector<std::shared_ptr<SceneLoad>> pendingLoads_;
  // The scene being built in pieces for the first pending load: its builder, the roots made so
  // far (out of sight until it is done) and their components in the order they were added.
  std::unique_ptr<SceneBuilder> pieces_;
  std::vector<Ref<Object>> piecesRoots_;
  std::vector<Component*> piecesCreate_;
  bool buildingPieces_ = false;
  std::vector<Ref<Object>> pendingDestroy_;
  std::vector<Component*> pendingCreate_;
  std::vector<Component*> starts_, startsRunning_;
  std::vector<Component*> updates_, lateUpdates_, fixedSteps_;
  bool listsDirty_ = false;
  bool anyGone_ = false;
  int batchDepth_ = 0;
  int buildingScene_ = 0;
  int loadedScene_ = -1;
  // The scene loaded at the end of the last frame, whose first steps this frame runs; or -1.
  int startingScene_ = -1;
  std::string frameNotes_;
  double fixedAccumulator_ = 0;
  float stepPhase_ = 0;
  std::vector<RoutineEntry> routines_;
  // Routines executing right now, innermost last; they cannot be destroyed until they suspend.
  std::vector<Routine::Handle> running_;
  // Held by pointer: a step may add systems (a service made in it) while the list is walked.
  std::vector<std::unique_ptr<System>> systems_;
  int nextSystemId_ = 0;

  Time time_;
  Random random_;
  Screen screen_;
  Application application_;
  Prefs* prefs_ = nullptr;
  Analytics* analytics_ = nullptr;
  std::vector<std::pair<std::type_index, std::unique_ptr<WorldService>>> services_;
};

// While it lives, what fixed steps move stands where it is drawn: between its poses of the last
// two steps, StepPhase() of the way (the DrawBegin systems place it, the DrawEnd ones put it
// back). The simulation and the game never see those poses: open it only to draw or to look.
class DrawnPoses {
 public:
  explicit DrawnPoses(World& world) : world_(world) {
    world_.RunDrawSystems(SystemPhase::DrawBegin);
  }
  ~DrawnPoses() { world_.RunDrawSystems(SystemPhase::DrawEnd); }
  DrawnPoses(const DrawnPoses&) = delete;
  DrawnPoses& operator=(const DrawnPoses&) = delete;

 private:
  World& world_;
};

// Component conveniences that need the world.
inline World& Component::world() const {
  return object_->world();
}
inline Transform& Component::transform() const {
  return object_->transform();
}

}  // namespace engine
