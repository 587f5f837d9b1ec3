/*
 * Turns a script's text into a list of commands and a list of fault lines. ParseScript splits each
 * line into words, asks Usage whether the first word is a command, and has ReadArguments check and
 * store the rest. A bad line adds a fault and parsing goes on, so one pass reports the faults of
 * the whole script.
 */
#include "app/script.h"

#include "app/options.h"

#include "app/script_text.h"

namespace app {

namespace {

// The usage of each command, for fault lines.
const char* Usage(std::string_view command) {
  if (command == "wait") return "wait SECONDS";
  if (command == "frames") return "frames N";
  if (command == "click") return "click PATH";
  if (command == "drag") return "drag PATH DX DY SECONDS";
  if (command == "down") return "down [ID] X Y";
  if (command == "move") return "move [ID] X Y SECONDS";
  if (command == "up") return "up [ID]";
  if (command == "dump") return "dump FILE";
  // nullptr is how ParseScript learns that a command is unknown. ReadArguments treats whatever it
  // does not match as a dump, so a new command needs an entry here and a branch there.
  return nullptr;
}

// Reads the command's arguments; false when they do not fit its usage.
bool ReadArguments(const std::vector<std::string>& w, ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  // Arguments without the command word; w must not be empty, or the subtraction wraps.
  const size_t n = w.size() - 1;
  auto seconds = [&](size_t i) {
    auto v = ScriptNumber<double>(w[i]);
    const bool ok = v && *v >= 0 && *v <= kMaxSeconds;
    if (ok) c.seconds = *v;
    return ok;
  };
  // No range check: a drag's offset may be negative.
  auto coord = [&](size_t i, float& out) {
    auto v = ScriptNumber<float>(w[i]);
    if (v) out = *v;
    return v.has_value();
  };
  // An optional finger id comes first when the command has one argument more than its minimum.
  auto finger = [&](size_t minimum) -> std::optional<size_t> {
    // Returns the index of the first argument after the id. "down 100 200" gives 1 and leaves
    // finger 0; "down 3 100 200" gives 2 with finger 3.
    if (n == minimum) return 1;
    if (n != minimum + 1) return std::nullopt;
    auto id = ScriptNumber<int>(w[1]);
    if (!id || *id < 0 || *id > 9) return std::nullopt;
    c.finger = *id;
    return 2;
  };
  const std::string& command = w[0];
  if (command == "wait") {
    c.kind = K::Wait;
    return n == 1 && seconds(1);
  }
  if (command == "frames") {
    c.kind = K::Frames;
    // The count is tested first because w[1] exists only when there is an argument.
    auto v = n == 1 ? ScriptNumber<long>(w[1]) : std::nullopt;
    const bool ok = v && *v >= 0 && *v <= kMaxFrames;
    if (ok) c.frames = *v;
    return ok;
  }
  if (command == "click") {
    c.kind = K::Click;
    if (n != 1) return false;
    c.path = w[1];
    return true;
  }
  if (command == "drag") {
    c.kind = K::Drag;
    if (n != 4) return false;
    c.path = w[1];
    return coord(2, c.x) && coord(3, c.y) && seconds(4);
  }
  if (command == "down") {
    c.kind = K::Down;
    auto first = finger(2);
    return first && coord(*first, c.x) && coord(*first + 1, c.y);
  }
  if (command == "move") {
    c.kind = K::Move;
    auto first = finger(3);
    return first && coord(*first, c.x) && coord(*first + 1, c.y) && seconds(*first + 2);
  }
  if (command == "up") {
    c.kind = K::Up;
    // With a minimum of 0 the returned index is not used, only whether the arguments fit.
    return finger(0).has_value();
  }
  c.kind = K::Dump;
  if (n != 1) return false;
  c.path = w[1];
  return true;
}

}  // namespace

Script ParseScript(std::string_view text, std::string_view name) {
  Script script;
  ForEachScriptLine(text, [&](int lineNumber, std::string_view line) {
    const std::vector<std::string> words = ScriptWords(line);
    if (words.empty()) return;  // other blanks than spaces and tabs
    const std::string at = std::string(name) + ":" + std::to_string(lineNumber) + ": ";
    const char* usage = Usage(words[0]);
    if (!usage) {
      script.faults.push_back(at + "unknown command \"" + words[0] + "\"");
    } else {
      ScriptCommand command;
      command.line = lineNumber;
      // A command that fails part way may be half filled, so it is dropped and only its fault is
      // kept.
      if (ReadArguments(words, command))
        script.commands.push_back(std::move(command));
      else
        script.faults.push_back(at + "expected \"" + usage + "\"");
    }
  });
  return script;
}

}  // namespace app
