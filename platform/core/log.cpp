/*
 * Passes each log line to the registered sinks in the order they were added, or to stderr when
 * there are none. The sink list is shared by the whole program and takes no lock. LogRecorder is
 * itself a sink from construction to destruction, folding what it receives into a bounded list.
 */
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

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would compare below 0x20, and UTF-8 text would come
    // out escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
  }
  return out;
}

std::vector<Log::Entry>& Log::Sinks() {
  // Local to the function, so the list exists at first use, even during static initialization.
  static std::vector<Entry> sinks;
  return sinks;
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& sinks = Sinks();
  if (sinks.empty()) {
    // Escaping happens on this path only; sinks receive the raw text.
    const std::string printable = Printable(text);
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), printable.c_str());
    return;
  }
  // Sinks must not add or remove sinks while they write.
  for (size_t i = 0; i < sinks.size(); ++i) sinks[i].sink(level, text);
}

int Log::AddSink(Sink sink) {
  static int nextId = 0;
  // Ids count up from 1 and are not reused, so removing an old id again does nothing.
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
    : sinkId_(Log::AddSink([this](LogLevel level, std::string_view text) { Add(level, text); })) {}

void LogRecorder::Add(LogLevel level, std::string_view text) {
  // Only the last kept line is compared: A, A, B, A is stored as A twice, B, A. This test precedes
  // the cap, so a full recorder still counts repeats of its last line.
  if (!lines_.empty() && lines_.back().level == level && lines_.back().text == text) {
    ++lines_.back().repeats;
  } else if (lines_.size() < kMaxLines) {
    lines_.push_back({level, std::string(text)});
  } else {
    ++dropped_;
  }
}

LogRecorder::~LogRecorder() {
  Log::RemoveSink(sinkId_);
}

std::vector<std::string> LogRecorder::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& line : lines_)
    if (line.level == level) out.insert(out.end(), static_cast<size_t>(line.repeats), line.text);
  return out;
}

int LogRecorder::Count(LogLevel level) const {
  int count = 0;
  for (const auto& line : lines_)
    if (line.level == level) count += line.repeats;
  return count;
}

}  // namespace engine
