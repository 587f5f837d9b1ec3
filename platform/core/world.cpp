#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world_static.h"

namespace engine {

World* World::current_ = nullptr;

namespace {
// Waits that should end on an exact multiple of the frame time must not miss it by rounding.
constexpr double kWaitEpsilon = 1e-5;
}  // namespace

World::World() {
  // The game's statics belong to the one running world.
  if (current_)
    throw std::logic_error("a second world cannot be made while one runs: destroy the first");
  current_ = this;
  // Notes are a few words a frame; a frame of many only grows this once.
  frameNotes_.reserve(256);
  WorldStatics::ResetAll();
}

World::~World() {
  // Tear everything down with its callbacks, so components unsubscribe from static events.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (Object& o = *objects_[i]; !o.transform().Parent() && !o.gone_) Teardown(o);
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  objects_.clear();
  while (!services_.empty()) services_.pop_back();
  if (current_ == this) current_ = nullptr;
}

void World::LogGuarded(std::string_view what) {
  Log::Error(what);
}

// ---------------------------------------------------------------- objects

Object& World::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
  Object& o = *objects_.back();
  o.sceneIndex_ = buildingScene_;
  if (buildingPieces_ && !parent) {
    o.piece_ = true;
    o.activeInHierarchy_ = false;
    piecesRoots_.emplace_back(&o);
  }
  if (parent) {
    o.transform().SetParent(parent, false);
    o.sceneIndex_ = parent->Root().object().sceneIndex_;
  }
  return o;
}

Object& World::Instantiate(const Template& t, Transform* parent) {
  BeginBatch();
  Object* root = nullptr;
  try {
    root = &t.build_(*this, parent);
  } catch (...) {
    EndBatch();
    throw;
  }
  EndBatch();
  return *root;
}

Object& World::Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                           Transform* parent) {
  BeginBatch();
  Object* root = nullptr;
  try {
    root = &t.build_(*this, parent);
    root->transform().SetPositionAndRotation(position, rotation);
  } catch (...) {
    EndBatch();
    throw;
  }
  EndBatch();
  return *root;
}

void World::Destroy(Object& object) {
  if (object.destroyPending_ || object.gone_) return;
  object.destroyPending_ = true;
  pendingDestroy_.emplace_back(&object);
}

void World::MarkSurviveLoads(Object& object) {
  object.transform().Root().object().surviveLoads_ = true;
}

Object* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->gone_ && o->Name() == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

Object* World::FindByPath(std::string_view path) const {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) return Find(path);
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->gone_ || o->transform().Parent() || o->Name() != rootName) continue;
    if (Transform* t = o->transform().Find(path.substr(slash + 1)))
      if (t->object().ActiveInHierarchy()) return &t->object();
  }
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void World::Attach(Component& c) {
  if (buildingPieces_) {
    piecesCreate_.push_back(&c);
    return;
  }
  if (batchDepth_ > 0) {
    pendingCreate_.push_back(&c);
    return;
  }
  if (c.object().ActiveInHierarchy()) Create(c);
}

void World::EndBatch() {
  assert(batchDepth_ > 0);
  if (--batchDepth_ > 0) return;
  // Creation steps run once the whole tree exists, by execution order and otherwise in creation
  // order; a nested instance made by one of them runs its own steps before this loop goes on.
  std::vector<Component*> batch;
  batch.swap(pendingCreate_);
  const auto byOrder = [](const Component* a, const Component* b) {
    return a->executionOrder_ < b->executionOrder_;
  };
  // Most batches are in order already (every component of a level at the default order): a
  // look is cheaper than a sort of a big level's hundreds of thousands.
  if (!std::is_sorted(batch.begin(), batch.end(), byOrder))
    std::stable_sort(batch.begin(), batch.end(), byOrder);
  for (Component* c : batch)
    if (!c->created_ && !c->destroyed_ && c->object().ActiveInHierarchy()) Create(*c);
}

void World::Create(Component& c) {
  c.created_ = true;
  Guard([&] { c.OnCreate(); });
  if (c.enabled_ && !c.destroyed_ && c.object().ActiveInHierarchy()) MakeLive(c);
}

void World::MakeLive(Component& c) {
  if (c.live_) return;
  c.live_ = true;
  Guard([&] { c.OnEnable(); });
  if (!c.live_) return;  // disabled itself
  if (!c.started_) {
    AddToList(starts_, c.startIndex_, c);
    return;
  }
  if (c.hooks_ & Component::kHookUpdate) AddToList(updates_, c.updateIndex_, c);
  if (c.hooks_ & Component::kHookLateUpdate) AddToList(lateUpdates_, c.lateIndex_, c);
  if (c.hooks_ & Component::kHookFixedStep) AddToList(fixedSteps_, c.fixedIndex_, c);
}

void World::MakeDead(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  RemoveFromList(starts_, c.startIndex_);
  RemoveFromList(updates_, c.updateIndex_);
  RemoveFromList(lateUpdates_, c.lateIndex_);
  RemoveFromList(fixedSteps_, c.fixedIndex_);
  Guard([&] { c.OnDisable(); });
}

void World::AddToList(std::vector<Component*>& list, int32_t& index, Component& c) {
  if (index >= 0) return;
  index = static_cast<int32_t>(list.size());
  list.push_back(&c);
}

void World::RemoveFromList(std::vector<Component*>& list, int32_t& index) {
  if (index < 0) return;
  list[static_cast<size_t>(index)] = nullptr;
  index = -1;
  listsDirty_ = true;
}

void World::SetEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  if (!c.created_ || c.destroyed_) return;
  if (enabled && c.object().ActiveInHierarchy())
    MakeLive(c);
  else if (!enabled)
    MakeDead(c);
}

void World::PropagateActive(Object& o) {
  const bool active = o.ActiveInHierarchy();
  if (active != o.activeInHierarchy_ && !o.gone_) {
    o.activeInHierarchy_ = active;
    // Index loop: a step may add components to this object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.destroyed_) continue;
      if (active) {
        const bool awaitingBatch =
            batchDepth_ > 0 &&
            std::find(pendingCreate_.begin(), pendingCreate_.end(), &c) != pendingCreate_.end();
        if (awaitingBatch) continue;
        if (!c.created_)
          Create(c);
        else if (c.enabled_)
          MakeLive(c);
      } else {
        MakeDead(c);
        StopAllRoutines(c);
      }
    }
  }
  for (size_t i = 0; i < o.transform().ChildCount(); ++i)
    PropagateActive(o.transform().Child(i).object());
}

// ---------------------------------------------------------------- frame

void World::NoteFrame(std::string_view what) {
  if (!frameNotes_.empty()) frameNotes_ += "; ";
  frameNotes_ += what;
}

void World::Frame(float realSeconds) {
  frameNotes_.clear();
  time_.BeginFrame(realSeconds);
  if (startingScene_ >= 0) {
    NoteFrame("scene " + std::to_string(startingScene_) + " first steps");
    startingScene_ = -1;
  }
  RunStarts();

  fixedAccumulator_ += time_.DeltaTime();
  const double step = time_.FixedDeltaTime();
  while (step > 0 && fixedAccumulator_ + kWaitEpsilon >= step) {
    fixedAccumulator_ -= step;
    RunList(fixedSteps_, &Component::OnFixedStep);
    RunSystems(SystemPhase::Physics);
  }
  stepPhase_ = step > 0 ? static_cast<float>(std::clamp(fixedAccumulator_ / step, 0.0, 1.0)) : 0;

  RunSystems(SystemPhase::Input);
  RunList(updates_, &Component::OnUpdate);
  ResumeRoutines();
  RunSystems(SystemPhase::Tweens);
  RunList(lateUpdates_, &Component::OnLateUpdate);
  RunSystems(SystemPhase::Render);

  ActivatePendingScenes();
  DestroyPending();
  if (listsDirty_) {
    Compact(starts_, &Component::startIndex_);
    Compact(updates_, &Component::updateIndex_);
    Compact(lateUpdates_, &Component::lateIndex_);
    Compact(fixedSteps_, &Component::fixedIndex_);
    listsDirty_ = false;
  }
  RunSystems(SystemPhase::EndOfFrame);
}

void World::RunStarts() {
  // Components enabled while these steps run wait for the next frame.
  startsRunning_.swap(starts_);
  for (Component* c : startsRunning_) {
    if (!c) continue;
    c->startIndex_ = -1;
  }
  for (size_t i = 0; i < startsRunning_.size(); ++i) {
    Component* c = startsRunning_[i];
    if (!c || !c->live_ || c->started_) continue;
    c->started_ = true;
    if (c->hooks_ & Component::kHookFirstFrame) Guard([&] { c->OnFirstFrame(); });
    if (!c->live_) continue;
    if (c->hooks_ & Component::kHookUpdate) AddToList(updates_, c->updateIndex_, *c);
    if (c->hooks_ & Component::kHookLateUpdate) AddToList(lateUpdates_, c->lateIndex_, *c);
    if (c->hooks_ & Component::kHookFixedStep) AddToList(fixedSteps_, c->fixedIndex_, *c);
  }
  startsRunning_.clear();
}

void World::RunList(std::vector<Component*>& list, void (Component::*step)()) {
  // Index loop: steps may enable components, which appends to the list.
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c) Guard([&] { (c->*step)(); });
  }
}

void World::Compact(std::vector<Component*>& list, int32_t Component::*index) {
  size_t out = 0;
  for (Component* c : list) {
    if (!c) continue;
    c->*index = static_cast<int32_t>(out);
    list[out++] = c;
  }
  list.resize(out);
}

int World::AddSystem(SystemPhase phase, std::function<void()> step) {
  systems_.push_back(std::make_unique<System>(System{++nextSystemId_, phase, std::move(step)}));
  return nextSystemId_;
}

void World::RemoveSystem(int id) {
  std::erase_if(systems_, [id](const std::unique_ptr<System>& s) { return s->id == id; });
}

void World::RunSystems(SystemPhase phase) {
  for (size_t i = 0; i < systems_.size(); ++i) {
    System* system = systems_[i].get();
    if (system->phase == phase) Guard(system->step);
  }
}

void World::SendCollisionBegin(Component& c, const Collision& collision) {
  Guard([&] { c.OnCollisionBegin(collision); });
}

void World::SendTriggerEnter(Component& c, Collider& other) {
  Guard([&] { c.OnTriggerEnter(other); });
}

// ---------------------------------------------------------------- scenes

std::shared_ptr<SceneLoad> World::LoadSceneAsync(int buildIndex) {
  auto load = std::make_shared<SceneLoad>(buildIndex);
  pendingLoads_.push_back(load);
  return load;
}

void World::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildList_.size()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " is not in the build list (" + std::to_string(buildList_.size()) + " scenes)");
    return;
  }
  // A scene half built in pieces goes with the rest; its load starts again at the next end of
  // a frame.
  for (const Ref<Object>& root : piecesRoots_)
    if (Object* o = root.Get(); o && !o->gone_) Teardown(*o);
  pieces_.reset();
  piecesRoots_.clear();
  piecesCreate_.clear();
  TeardownLoaded();
  buildingScene_ = buildIndex;
  BeginBatch();
  Guard([&] { buildList_[static_cast<size_t>(buildIndex)].build(*this); });
  EndBatch();
  loadedScene_ = buildIndex;
}

void World::TeardownLoaded() {
  // Index loop: destruction steps may create objects.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (Object& o = *objects_[i];
        !o.gone_ && !o.transform().Parent() && !o.surviveLoads_ && !o.piece_)
      Teardown(o);
  EraseGone();
}

void World::ActivatePendingScenes() {
  // Loads asked for by the creation steps of a scene loaded here are taken here too.
  while (!pendingLoads_.empty()) {
    const std::shared_ptr<SceneLoad> load = pendingLoads_.front();
    const int index = load->buildIndex_;
    // From the start-up scene nothing plays meanwhile, and the first frames expect their level:
    // that load is built at once.
    const bool inPieces = loadedScene_ > 0 && index >= 0 &&
                          static_cast<size_t>(index) < buildList_.size() &&
                          buildList_[static_cast<size_t>(index)].pieces;
    if (inPieces) {
      if (!BuildPieces(*load)) return;  // more at the end of the next frame
    } else {
      LoadSceneNow(index);
    }
    load->done_ = true;
    NoteFrame("scene " + std::to_string(index) + " loaded");
    startingScene_ = index;
    pendingLoads_.erase(pendingLoads_.begin());
  }
}

namespace {

// Mirrors of the hierarchy's activity, set without any step: a scene's pieces come into sight.
void SyncActive(Object& o, bool Object::*mirror) {
  o.*mirror = o.ActiveInHierarchy();
  for (size_t i = 0; i < o.transform().ChildCount(); ++i)
    SyncActive(o.transform().Child(i).object(), mirror);
}

}  // namespace

bool World::BuildPieces(SceneLoad& load) {
  const int index = load.buildIndex_;
  if (!pieces_) pieces_ = buildList_[static_cast<size_t>(index)].pieces();
  const int scene = buildingScene_;
  buildingScene_ = index;
  buildingPieces_ = true;
  const size_t before = objects_.size();
  bool built = false, failed = true;
  Guard([&] {
    do built = pieces_->Step(*this);
    while (!built && objects_.size() - before < kPieceObjects);
    failed = false;
  });
  buildingPieces_ = false;
  buildingScene_ = scene;
  if (!built && !failed) {
    NoteFrame("scene " + std::to_string(index) + " pieces");
    return false;
  }
  // Built (or a piece failed, logged: the scene goes in as far as it got). The loaded scenes
  // go, then the new one's references are tied and its creation steps run, as in one load.
  TeardownLoaded();
  buildingScene_ = index;
  BeginBatch();
  Guard([&] { pieces_->Finish(*this); });
  for (const Ref<Object>& root : piecesRoots_)
    if (Object* o = root.Get()) {
      o->piece_ = false;
      SyncActive(*o, &Object::activeInHierarchy_);
    }
  pendingCreate_.insert(pendingCreate_.end(), piecesCreate_.begin(), piecesCreate_.end());
  pieces_.reset();
  piecesRoots_.clear();
  piecesCreate_.clear();
  EndBatch();
  loadedScene_ = index;
  return true;
}

void World::DestroyPending() {
  // Index loop: destruction steps may destroy more objects.
  for (size_t i = 0; i < pendingDestroy_.size(); ++i)
    if (Object* o = pendingDestroy_[i].Get(); o && !o->gone_) Teardown(*o);
  pendingDestroy_.clear();
  EraseGone();
}

void World::Teardown(Object& o) {
  o.gone_ = true;
  anyGone_ = true;
  for (auto& c : o.components_) {
    MakeDead(*c);
    StopAllRoutines(*c);
  }
  for (auto& c : o.components_) {
    if (c->created_ && !c->destroyed_) {
      c->destroyed_ = true;
      Guard([&] { c->OnDestroy(); });
    }
    c->destroyed_ = true;
    // Whatever its undo steps left behind (never live, disabled before its first frame).
    c->DropSubscriptions();
  }
  for (size_t i = 0; i < o.transform().ChildCount(); ++i) {
    Object& child = o.transform().Child(i).object();
    if (!child.gone_) Teardown(child);
  }
}

void World::EraseGone() {
  if (!anyGone_) return;
  anyGone_ = false;
  for (auto& o : objects_) {
    if (!o->gone_) continue;
    if (Transform* parent = o->transform().Parent(); parent && !parent->object().gone_)
      parent->DetachChild(&o->transform());
  }
  // Components of gone objects may still sit in the lists as nulls; nothing points at them.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::unique_ptr<Object>& o) { return o->gone_; }),
                 objects_.end());
}

// ---------------------------------------------------------------- routines

void World::StartRoutine(Component& owner, Routine routine) {
  if (!owner.object().ActiveInHierarchy() || owner.destroyed_) {
    Log::Error("Routine could not be started on '" + owner.object().Name() +
               "': the object is inactive");
    return;
  }
  Routine::Handle h = routine.Release();
  h.promise().world = this;
  routines_.push_back({Ref<Component>(&owner), h, time_.FrameCount(), false});
  ResumeOne(routines_.back());
}

void World::ResumeOne(RoutineEntry& entry) {
  Routine::Handle h = entry.handle;
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  // The entry may have moved if the routine started others; find it by handle.
  for (auto& e : routines_) {
    if (e.handle != h) continue;
    e.suspendedFrame = time_.FrameCount();
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& ex) {
        LogGuarded(ex.what());
      } catch (...) {
        LogGuarded("unknown exception");
      }
    }
    if (h.done() || e.stopRequested) {
      h.destroy();
      e.handle = {};
    }
    return;
  }
}

void World::ResumeRoutines() {
  const size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle) continue;
    if (!e.owner) {
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    if (e.suspendedFrame >= time_.FrameCount()) continue;
    const double resumeAt = e.handle.promise().resumeAt;
    if (resumeAt >= 0 && time_.GameTime() + kWaitEpsilon < resumeAt) continue;
    ResumeOne(e);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& e) { return !e.handle; }),
                  routines_.end());
}

void World::StopAllRoutines(const Component& owner) {
  for (auto& e : routines_) {
    if (!e.handle || e.owner.Get() != &owner) continue;
    if (std::find(running_.begin(), running_.end(), e.handle) != running_.end()) {
      e.stopRequested = true;  // destroyed once it suspends
      continue;
    }
    e.handle.destroy();
    e.handle = {};
  }
}

size_t World::RoutineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                           [](const RoutineEntry& e) { return bool(e.handle); }));
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().resumeAt = h.promise().world->time().GameTime() + seconds;
}

}  // namespace engine
