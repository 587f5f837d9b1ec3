// The host runs a world frame after frame with a fixed time step, as fast as the machine
// allows. The program and the tests use the same host; the window build adds drawing and
// real input on top of it.
//
//   engine::Host host({.saveDir = dir});
//   host.Start(buildList);   // opens scene 0
//   host.RunSeconds(1.0);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/devices/analytics.h"
#include "platform/prefs/prefs.h"

namespace engine {

struct HostOptions {
  std::filesystem::path saveDir;
  float frameTime = 1.0f / 60.0f;
  int screenWidth = 1080;
  int screenHeight = 1920;
  // Screen pixels a notch (top) or a home bar (bottom) covers.
  int safeTop = 0;
  int safeBottom = 0;
  uint32_t seed = 1;
  // Append analytics calls to analytics.jsonl in the save directory.
  bool analyticsFile = false;
  // Print every commit of the store to stderr: "commit begin F k=v ..." before it with the
  // values it writes, "commit done F" once it returned. Crash tests read these lines.
  bool printCommits = false;
};

class Host {
 public:
  // Opens the store in the save directory; throws PrefsError when it cannot.
  explicit Host(HostOptions options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Sets the build list and opens its scene 0.
  void Start(std::vector<SceneEntry> buildList);
  void Frame();
  void RunFrames(long frames);
  void RunSeconds(double seconds);
  // Frames a run of this much game time takes at the host's frame time.
  long FramesFor(double seconds) const;
  // Ends the world and tries a last commit; returns the keys whose changes are not on disk
  // (empty when everything was saved). The host serves no more frames after it.
  std::vector<std::string> Finish();

  World& world() { return *world_; }
  Prefs& prefs() { return *prefs_; }
  Analytics& analytics() { return analytics_; }
  const LogRecorder& log() const { return log_; }
  const HostOptions& options() const { return options_; }

 private:
  void Commit();

  HostOptions options_;
  LogRecorder log_;
  Analytics analytics_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<World> world_;
};

}  // namespace engine
