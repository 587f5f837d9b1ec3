// The engine's log: information, warning and error lines delivered to every registered sink.
// The program keeps every line for --dump-state; tests read them back the same way.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink. With no sink registered, lines go to stderr.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

 private:
  struct Entry {
    int id;
    Sink sink;
  };
  static std::vector<Entry>& Sinks();
};

// Keeps every line written while it lives; the host and tests read the lines back.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // Lines of one level, text only, in order.
  std::vector<std::string> Texts(LogLevel level) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  int sinkId_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
