#include "app/content_reload.h"

#include <system_error>

#include "platform/core/world_static.h"

namespace app {

ContentReload::ContentReload(engine::World& world, engine::ContentLibrary& first, std::ostream& out)
    : world_(world), out_(out), live_(&first) {
  Watch(first);
  world_.AddSystem(engine::SystemPhase::EndOfFrame, [this] { AfterFrame(); });
}

ContentReload::Stamp ContentReload::StampOf(const std::string& file) const {
  const std::filesystem::path path = live_->Root() / file;
  std::error_code error;
  Stamp stamp;
  stamp.time = std::filesystem::last_write_time(path, error);
  if (error) return {};
  stamp.size = std::filesystem::file_size(path, error);
  stamp.present = !error;
  return stamp;
}

void ContentReload::Watch(const engine::ContentLibrary& library) {
  for (const std::string& file : library.FilesRead())
    if (!stamps_.contains(file)) stamps_.emplace(file, StampOf(file));
  watchedCount_ = library.FileCount();
}

void ContentReload::AfterFrame() {
  if (restartPending_) {
    // The old objects went at this frame's end: the game starts again as in a new world.
    restartPending_ = false;
    engine::WorldStatics::ResetAll();
    world_.LoadSceneNow(0);
    return;
  }
  // Templates loaded while the game runs (its screens) are watched from then on.
  if (live_->FileCount() != watchedCount_) Watch(*live_);
  std::string changed;
  for (auto& [file, stamp] : stamps_) {
    const Stamp now = StampOf(file);
    if (now == stamp) continue;
    stamp = now;
    if (changed.empty()) changed = file;
  }
  if (changed.empty()) return;

  auto next = std::make_unique<engine::ContentLibrary>(live_->Root());
  next->CheckAll();
  std::vector<engine::SceneEntry> buildList;
  if (next->Faults().empty()) buildList = next->LoadBuildList();
  // Files the new content names for the first time are watched too, whether it passed or not:
  // fixing them is the next change.
  Watch(*next);
  if (!next->Faults().empty() || buildList.empty()) {
    for (const std::string& fault : next->Faults()) out_ << fault << "\n";
    out_ << "runner: " << changed
         << " changed; the content has faults, the game goes on as it was\n";
    out_.flush();
    return;
  }
  live_ = next.get();
  loaded_.push_back(std::move(next));
  watchedCount_ = live_->FileCount();
  world_.Service<engine::Resources>().Library(live_);
  world_.SetBuildList(std::move(buildList));
  // Everything goes, what survives scene loads too (managers, screens, the sounds they hold):
  // all of it may come from changed files. The start-up scene then loads the level the store
  // names, as at the program's start.
  for (const auto& o : world_.Objects())
    if (!o->transform().Parent()) world_.Destroy(*o);
  restartPending_ = true;
  ++reloads_;
  out_ << "runner: " << changed << " changed; content reloaded, the game starts again\n";
  out_.flush();
}

}  // namespace app
