#include "platform/devices/analytics.h"

#include "platform/core/log.h"

namespace engine {

void Analytics::GameStarted(const std::string& label) {
  Record({AnalyticsCall::Kind::Started, label, false, 0});
}

void Analytics::GameFinished(bool completed, int score) {
  Record({AnalyticsCall::Kind::Finished, {}, completed, score});
}

void Analytics::AppendTo(const std::filesystem::path& file) {
  file_.emplace(file, std::ios::app);
  if (!*file_) {
    Log::Warning("Analytics: cannot append to " + file.string());
    file_.reset();
  }
}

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
  if (file_) {
    *file_ << ToJson(calls_.back()).dump() << '\n';
    file_->flush();
  }
}

}  // namespace engine
