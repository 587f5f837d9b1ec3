// The analytics SDK layer: the game reports each run's start and end. Every call is recorded
// in order (tests and the state dump read them); a file sink appends each call as one JSON
// line, which is what the program does with analytics.jsonl in the save directory.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

struct AnalyticsCall {
  enum class Kind { Started, Finished };
  Kind kind;
  std::string label;       // Started
  bool completed = false;  // Finished
  int score = 0;           // Finished
};

class Analytics {
 public:
  Analytics() = default;
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  void GameStarted(const std::string& label);
  void GameFinished(bool completed, int score);

  const std::vector<AnalyticsCall>& Calls() const { return calls_; }
  // Appends every later call to this file as a JSON line. A link in its place is not followed.
  void AppendTo(const std::filesystem::path& file);
  // One call as JSON, as written to the file and the state dump.
  static nlohmann::ordered_json ToJson(const AnalyticsCall& call);

 private:
  void Record(AnalyticsCall call);
  std::vector<AnalyticsCall> calls_;
  int file_ = -1;
};

}  // namespace engine
