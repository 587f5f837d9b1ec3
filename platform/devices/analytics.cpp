/*
 * Keeps the game's start and finish calls in a list and, while a file is open, appends each as a
 * JSON line. Record stores before it writes, so a failed write still leaves the call in the list.
 */
#include "platform/devices/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/log.h"

namespace engine {

void Analytics::GameStarted(const std::string& label) {
  Record({AnalyticsCall::Kind::Started, label, false, 0});
}

void Analytics::GameFinished(bool completed, int score) {
  Record({AnalyticsCall::Kind::Finished, {}, completed, score});
}

Analytics::~Analytics() {
  if (file_ >= 0) ::close(file_);
}

// A second call closes the earlier file and switches over. When opening fails, file_ stays
// negative and Record only fills the list.
void Analytics::AppendTo(const std::filesystem::path& file) {
  if (file_ >= 0) ::close(file_);
  file_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file_ < 0) Log::Warning("Analytics: cannot append to " + file.string());
}

// Keys come out in the order set here, as in {"call":"finished","completed":true,"score":12}.
nlohmann::ordered_json Analytics::ToJson(const AnalyticsCall& call) {
  nlohmann::ordered_json j;
  if (call.kind == AnalyticsCall::Kind::Started) {
    j["call"] = "started";
    j["label"] = call.label;
  } else {
    j["call"] = "finished";
    j["completed"] = call.completed;
    j["score"] = call.score;
  }
  return j;
}

void Analytics::Record(AnalyticsCall call) {
  calls_.push_back(std::move(call));
  if (file_ < 0) return;
  const std::string line = ToJson(calls_.back()).dump() + "\n";
  // One write a line, so lines of a run killed midway stay whole.
  if (::write(file_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    Log::Warning("Analytics: a line could not be appended");
}

}  // namespace engine
