/*
 * Owns the store, the analytics and the world, and drives frames of a fixed length. An
 * end-of-frame system commits the store; Start and Finish commit by themselves because they run
 * outside a frame.
 */
#include "platform/host/host.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace engine {

Host::Host(HostOptions options) : options_(std::move(options)) {
  prefs_ = Prefs::Open(options_.saveDir);
  if (options_.analyticsFile) analytics_.AppendTo(options_.saveDir / "analytics.jsonl");
  world_ = std::make_unique<World>();
  world_->prefs(prefs_.get());
  world_->analytics(&analytics_);
  world_->random().Seed(options_.seed);
  world_->screen().SetScreenSize(options_.screenWidth, options_.screenHeight);
  world_->screen().SetSafeArea(options_.safeTop, options_.safeBottom);
  // The writes of a frame reach the disk together, once the frame has ended.
  world_->AddSystem(SystemPhase::EndOfFrame, [this] { Commit(); });
}

Host::~Host() {
  Finish();
}

// The destructor calls this again after an explicit call; resetting an empty world_ does nothing.
std::vector<std::string> Host::Finish() {
  // The world goes first: its objects' destruction steps may still write to the store.
  world_.reset();
  prefs_->CommitNow();
  return prefs_->UnsavedKeys();
}

void Host::Start(std::vector<SceneEntry> buildList) {
  world_->SetBuildList(std::move(buildList));
  world_->LoadSceneNow(0);
  Commit();
}

void Host::Commit() {
  if (!options_.printCommits || !prefs_->Pending()) {
    prefs_->Commit();
    return;
  }
  // The begin line goes out before the commit, so one without a done or failed line marks a commit
  // cut short.
  const long frame = world_->time().FrameCount();
  std::string line = "commit begin " + std::to_string(frame);
  for (const auto& [key, value] : prefs_->Values()) line += " " + key + "=" + std::to_string(value);
  std::fprintf(stderr, "%s\n", line.c_str());
  const bool wrote = prefs_->Commit();
  std::fprintf(stderr, "commit %s %ld\n", wrote ? "done" : "failed", frame);
  std::fflush(stderr);
}

void Host::Frame() {
  world_->Frame(options_.frameTime);
}

void Host::RunFrames(long frames) {
  // A quit asked for during a frame lets that frame end and stops the next.
  for (long i = 0; i < frames && !world_->application().QuitRequested(); ++i) Frame();
}

long Host::FramesFor(double seconds) const {
  // Rounded because the float 1/60 lies slightly above the true value: 1 second divides to about
  // 59.999997, which truncation would make 59 frames, not 60.
  return static_cast<long>(std::llround(seconds / options_.frameTime));
}

void Host::RunSeconds(double seconds) {
  RunFrames(FramesFor(seconds));
}

}  // namespace engine
