// Hot reload (--watch): after every frame the content files the game was made from are looked
// at (their time and size); when one has changed, the whole content is loaded again from its
// folder and checked. Content that passes replaces the old: every object goes at the next
// frame's end, what survives scene loads too, the game's statics come back as a new world has
// them, and the start-up scene loads through the world's own scene load, which brings back the
// level the store names. The store, the world's services and drawing stay. Content that fails
// leaves the game as it was and prints its fault lines, once for each change of the files.
//
//   app::ContentReload reload(host.world(), library, std::cerr);  // must outlive the world
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/content/content_library.h"
#include "platform/core/world.h"

namespace app {

class ContentReload {
 public:
  // `first` is the library the running game was made from; it must outlive the world.
  ContentReload(engine::World& world, engine::ContentLibrary& first, std::ostream& out);
  ContentReload(const ContentReload&) = delete;
  ContentReload& operator=(const ContentReload&) = delete;

  // The library the game runs from now.
  engine::ContentLibrary& Library() { return *live_; }
  // Reloads that passed their checks so far.
  int Reloads() const { return reloads_; }

 private:
  struct Stamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool present = false;
    bool operator==(const Stamp&) const = default;
  };

  void AfterFrame();
  // Adds the files the library has read to those looked at, stamped as they are now.
  void Watch(const engine::ContentLibrary& library);
  Stamp StampOf(const std::string& file) const;

  engine::World& world_;
  std::ostream& out_;
  engine::ContentLibrary* live_;
  // Every library loaded since: objects that survive scene loads, and caches keyed by an asset's
  // address, may still point into an older one, so none is freed before the world is.
  std::vector<std::unique_ptr<engine::ContentLibrary>> loaded_;
  std::map<std::string, Stamp> stamps_;
  // The live library's file count when its files were last added to the stamps.
  size_t watchedCount_ = 0;
  // New content is in place and the old objects are going: the game starts again after them.
  bool restartPending_ = false;
  int reloads_ = 0;
};

}  // namespace app
