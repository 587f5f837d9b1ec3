#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

std::vector<Log::Entry>& Log::Sinks() {
  static std::vector<Entry> sinks;
  return sinks;
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& sinks = Sinks();
  if (sinks.empty()) {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), static_cast<int>(text.size()), text.data());
    return;
  }
  // Sinks must not add or remove sinks while they write.
  for (size_t i = 0; i < sinks.size(); ++i) sinks[i].sink(level, text);
}

int Log::AddSink(Sink sink) {
  static int nextId = 0;
  Sinks().push_back({++nextId, std::move(sink)});
  return nextId;
}

void Log::RemoveSink(int id) {
  auto& sinks = Sinks();
  sinks.erase(
      std::remove_if(sinks.begin(), sinks.end(), [id](const Entry& e) { return e.id == id; }),
      sinks.end());
}

LogRecorder::LogRecorder()
    : sinkId_(Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
      })) {}

LogRecorder::~LogRecorder() {
  Log::RemoveSink(sinkId_);
}

std::vector<std::string> LogRecorder::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& line : lines_)
    if (line.level == level) out.push_back(line.text);
  return out;
}

int LogRecorder::Count(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [level](const LogLine& l) { return l.level == level; }));
}

}  // namespace engine
