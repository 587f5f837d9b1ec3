// What the play script and the edit script readers share: lines with their "#" comments cut
// off, the words of a line, and numbers that must be the whole word.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace app {

// Calls f(lineNumber, line) for every line that holds more than blanks and a comment; line
// numbers start at 1. A "#" inside double quotes is text (a colour "#FF0000"), not a comment.
template <class F>
void ForEachScriptLine(std::string_view text, F&& f) {
  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (quoted && line[i] == '\\') {
        ++i;
      } else if (line[i] == '"') {
        quoted = !quoted;
      } else if (!quoted && line[i] == '#') {
        line = line.substr(0, i);
        break;
      }
    }
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) f(lineNumber, line);
  }
}

inline std::vector<std::string> ScriptWords(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The word as a number, finite; nullopt when it is not one through to its end.
template <class T>
std::optional<T> ScriptNumber(const std::string& word) {
  T value{};
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace app
