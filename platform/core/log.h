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

// The text with its control characters (and DEL) written as \xNN, so a line quoting input
// cannot move the cursor, clear the terminal or split into two lines.
std::string Printable(std::string_view text);

struct LogLine {
  LogLevel level;
  std::string text;
  int repeats = 1;  // the same line written this many times in a row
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

// Keeps the lines written while it lives; the host and tests read the lines back. A line equal
// to the one before it only counts up its repeats, and past kMaxLines distinct lines the rest
// are counted as dropped, so a fault written every frame cannot fill the memory.
class LogRecorder {
 public:
  static constexpr size_t kMaxLines = 1000;

  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // Lines of one level, text only, in order; a repeated line as often as it was written.
  std::vector<std::string> Texts(LogLevel level) const;
  // Lines of one level written, repeats included (dropped lines excluded).
  int Count(LogLevel level) const;
  // Lines written past the cap and not kept.
  long Dropped() const { return dropped_; }
  void Clear() {
    lines_.clear();
    dropped_ = 0;
  }

 private:
  void Add(LogLevel level, std::string_view text);

  int sinkId_;
  std::vector<LogLine> lines_;
  long dropped_ = 0;
};

}  // namespace engine
