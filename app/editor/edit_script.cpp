/*
 * Parses a script of one command per line and runs it on a level. A table says what text and how
 * many numbers each command word takes; the parser checks lines against it and collects faults,
 * and only lines that pass become commands. RunEditScript relies on this and indexes the numbers
 * without counting them. It stops at the first command that fails and returns the reason, while
 * changes and saves made by earlier commands stay.
 */
#include "app/editor/edit_script.h"

#include <algorithm>
#include <map>

#include "app/script_text.h"

namespace editor {

namespace {

// What may follow a command word. The numbers are counted after the text part has been taken off.
struct Shape {
  EditCommand::Kind kind;
  // Numbers wanted: at least `min`, at most `max`; `text` a leading word (template) or the
  // rest of the line (name, file).
  size_t min, max;
  // Rest keeps inner spaces, so an object's name may contain them; OptionalRest may also be empty.
  // WordAndValue is one word followed by a JSON value.
  enum class Text { None, Word, Rest, OptionalRest, WordAndValue } text;
};

const std::map<std::string, Shape, std::less<>>& Shapes() {
  using K = EditCommand::Kind;
  using T = Shape::Text;
  // A new command needs a row here and a case in RunEditScript; a word without a row is reported
  // as unknown.
  static const std::map<std::string, Shape, std::less<>> shapes{
      {"select", {K::Select, 0, 0, T::Rest}},
      {"add", {K::Add, 0, 0, T::Rest}},
      {"select-box", {K::SelectBox, 4, 4, T::None}},
      {"select-none", {K::SelectNone, 0, 0, T::None}},
      {"place", {K::Place, 2, 3, T::Word}},
      {"move", {K::Move, 2, 2, T::None}},
      {"move-to", {K::MoveTo, 2, 2, T::None}},
      {"rotate", {K::Rotate, 1, 1, T::None}},
      {"rotate-to", {K::RotateTo, 1, 1, T::None}},
      {"angle", {K::Angle, 1, 1, T::None}},
      {"set", {K::Set, 0, 0, T::WordAndValue}},
      {"unset", {K::Unset, 0, 0, T::Word}},
      {"stretch", {K::Stretch, 1, 1, T::None}},
      {"delete", {K::Delete, 0, 0, T::None}},
      {"copy", {K::Copy, 0, 0, T::None}},
      {"paste", {K::Paste, 2, 2, T::None}},
      {"undo", {K::Undo, 0, 0, T::None}},
      {"redo", {K::Redo, 0, 0, T::None}},
      {"grid", {K::Grid, 1, 1, T::None}},
      {"lanes", {K::Lanes, 0, 0, T::Word}},
      {"save", {K::Save, 0, 0, T::OptionalRest}},
  };
  return shapes;
}

std::string Trim(std::string_view s) {
  // The carriage return is trimmed too, so that Windows line ends do not become part of a name or
  // value.
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// Deeper values are no field's; refused before parsing, which recurses.
constexpr int kMaxValueDepth = 16;

}  // namespace

// Counts open brackets outside strings before parsing: sixteen levels pass, the seventeenth is
// refused. Unbalanced brackets are left for the parser to reject.
std::optional<Json> ParseFieldValue(std::string_view text, std::string& why) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets after it stay uncounted.
      if (c == '\\') ++i;
      if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if ((c == '[' || c == '{') && ++depth > kMaxValueDepth) {
      why = "a value nested deeper than " + std::to_string(kMaxValueDepth);
      return std::nullopt;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  // With exceptions turned off, a failed parse gives a discarded value, which must be checked
  // before use.
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    why = "\"" + std::string(text) + "\" is not a JSON value";
    return std::nullopt;
  }
  return value;
}

// A faulty line adds one fault and no command, and parsing goes on, so one pass reports the faults
// of all lines. Callers should run the script only when `faults` is empty.
EditScript ParseEditScript(std::string_view text, std::string_view name) {
  EditScript script;
  app::ForEachScriptLine(text, [&](int lineNumber, std::string_view raw) {
    const std::string line = Trim(raw);
    const auto fault = [&](const std::string& what) {
      script.faults.push_back(std::string(name) + ":" + std::to_string(lineNumber) + ": " + what);
    };
    const size_t space = line.find_first_of(" \t");
    // Without a blank, `space` is npos and the whole line is the word, as for `undo`.
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));
    const auto shape = Shapes().find(word);
    if (shape == Shapes().end()) return fault("unknown command \"" + word + "\"");
    const Shape& s = shape->second;
    EditCommand c;
    c.kind = s.kind;
    c.line = lineNumber;
    // For `place Tree 1.5 20 90` the parts are Tree, 1.5, 20 and 90. Tree moves to c.text, and the
    // three left are within the two to three numbers that place takes.
    std::vector<std::string> parts = app::ScriptWords(rest);
    using T = Shape::Text;
    if (s.text == T::Rest || s.text == T::OptionalRest) {
      if (rest.empty() && s.text == T::Rest) return fault(word + " needs an object's name");
      c.text = rest;
      // The name is already in c.text; its words would otherwise be counted as numbers below.
      parts.clear();
    } else if (s.text == T::WordAndValue) {
      if (parts.empty()) return fault(word + " needs a field's pointer and a value");
      c.text = parts.front();
      std::string why;
      // The value is cut from `rest`, not joined from `parts`, so spaces inside a JSON string
      // survive, as in `set /name "Big Tree"`. If the value is left out, the empty text fails to
      // parse and the line is a fault.
      auto value = ParseFieldValue(Trim(rest.substr(c.text.size())), why);
      if (!value) return fault(why);
      c.value = std::move(*value);
      parts.clear();
    } else if (s.text == T::Word) {
      if (parts.empty())
        return fault(word + (c.kind == EditCommand::Kind::Lanes   ? " needs on or off"
                             : c.kind == EditCommand::Kind::Unset ? " needs a field's pointer"
                                                                  : " needs a template"));
      c.text = parts.front();
      parts.erase(parts.begin());
    }
    if (c.kind == EditCommand::Kind::Lanes) {
      if (c.text != "on" && c.text != "off")
        return fault("lanes takes on or off, not \"" + c.text + "\"");
      c.on = c.text == "on";
    }
    if (parts.size() < s.min || parts.size() > s.max)
      return fault(word + " takes " + std::to_string(s.min) +
                   (s.max == s.min ? "" : " to " + std::to_string(s.max)) + " numbers, found " +
                   std::to_string(parts.size()));
    for (const std::string& p : parts) {
      const auto v = app::ScriptNumber<double>(p);
      if (!v) return fault("\"" + p + "\" is not a number");
      c.numbers.push_back(*v);
    }
    // Both commands require exactly one number, so after the count check numbers[0] exists. Zero
    // is accepted.
    if ((c.kind == EditCommand::Kind::Grid || c.kind == EditCommand::Kind::Angle) &&
        c.numbers[0] < 0)
      return fault(word + " takes a step of 0 or more");
    script.commands.push_back(std::move(c));
  });
  return script;
}

std::string RunEditScript(const EditScript& script, std::string_view name, EditTarget target) {
  LevelDocument& level = target.level;
  using K = EditCommand::Kind;
  for (const EditCommand& c : script.commands) {
    // Run-time failures carry the same "name:line: " prefix as parse faults.
    const std::string at = std::string(name) + ":" + std::to_string(c.line) + ": ";
    const auto& n = c.numbers;
    switch (c.kind) {
      case K::Select:
      case K::Add: {
        const auto found = level.Find(c.text);
        if (!found) return at + "no object named \"" + c.text + "\" in the level";
        // `select` replaces the selection, while `add` extends it. The search comes before Toggle
        // because toggling an object already selected would take it out.
        if (c.kind == K::Select)
          level.Select({*found});
        else if (std::find(level.Selection().begin(), level.Selection().end(), *found) ==
                 level.Selection().end())
          level.Toggle(*found);
        break;
      }
      case K::SelectBox:
        level.SelectBox(n[0], n[1], n[2], n[3], false);
        break;
      case K::SelectNone:
        level.Select({});
        break;
      case K::Place: {
        std::string why;
        // The template is resolved before anything is placed, so an unknown one stops the script
        // without adding an object.
        if (!target.library.ResolveResource(c.text, why)) return at + why;
        // The numbers are x and z, with height 0, and an optional angle: `place Tree 1.5 20 90`
        // gives the position (1.5, 0, 20) and the angle 90.
        level.Place(c.text, {n[0], 0, n[1]}, n.size() > 2 ? n[2] : 0.0);
        break;
      }
      case K::Move:
      case K::MoveTo:
      case K::Rotate:
      case K::RotateTo:
      case K::Delete:
      case K::Copy:
        // The six commands share this check; after it, only the line for the command's own kind
        // acts.
        if (level.Selection().empty()) return at + "nothing is selected";
        if (c.kind == K::Move) level.Move(n[0], n[1]);
        if (c.kind == K::MoveTo) level.MoveTo(n[0], n[1]);
        if (c.kind == K::Rotate) level.Rotate(n[0]);
        if (c.kind == K::RotateTo) level.TurnTo(n[0]);
        if (c.kind == K::Delete) level.Delete();
        if (c.kind == K::Copy) level.Copy();
        break;
      case K::Paste:
        if (!level.CanPaste()) return at + "nothing was copied";
        level.Paste({n[0], 0, n[1]});
        break;
      case K::Undo:
        // Having nothing to undo is a failure, not a silent step, so a script that miscounts its
        // edits stops here.
        if (!level.Undo()) return at + "nothing to undo";
        break;
      case K::Redo:
        if (!level.Redo()) return at + "nothing to redo";
        break;
      case K::Grid:
        // This and the two settings below change the level's own snapping, which RunEditor first
        // fills from the content, so they outlast the command.
        level.Snap().grid = n[0];
        break;
      case K::Lanes:
        level.Snap().lanes = c.on;
        break;
      case K::Angle:
        level.Snap().angle = n[0];
        break;
      case K::Set:
      case K::Unset: {
        // A field is changed on one object at a time; both an empty and a multiple selection are
        // refused.
        if (level.Selection().size() != 1)
          return at + "one selected object is needed, " + std::to_string(level.Selection().size()) +
                 " are";
        // An empty optional stands for removal, so `set` with a JSON null is still passed on as a
        // value.
        if (std::string why =
                level.Set(level.Selection().front(), c.text,
                          c.kind == K::Set ? std::optional<Json>(c.value) : std::nullopt,
                          target.library, target.relativePath);
            !why.empty())
          return at + "not " + (c.kind == K::Set ? "set: " : "removed: ") + why;
        break;
      }
      case K::Stretch: {
        const auto finish = level.FinishOf(target.track);
        if (!finish) return at + "the level has no " + target.track.finish;
        // The number is a change in length, not a position: with the finish at z 100, `stretch 20`
        // asks for 120 and `stretch -20` for 80.
        if (std::string why = level.StretchTo(level.PositionOf(*finish).z + n[0], target.track);
            !why.empty())
          return at + why;
        break;
      }
      case K::Save: {
        const std::filesystem::path file =
            c.text.empty() ? target.file : std::filesystem::path(c.text);
        const SaveResult saved = level.Save(file, target.library, target.relativePath);
        // Content faults and a failed write are told apart: the first lists each fault on its own
        // line, the second gives the write error.
        if (!saved.faults.empty()) {
          std::string out =
              at + "not saved: " + std::to_string(saved.faults.size()) + " content faults";
          for (const std::string& f : saved.faults) out += "\n" + f;
          return out;
        }
        if (!saved.written) return at + "not saved: " + saved.writeError;
        // Only the target file is listed, not a copy saved elsewhere. Paths are compared as
        // written, so another spelling of the same file counts as different. If listing fails, the
        // saved file stays.
        if (target.registerOnSave && file == target.file)
          if (std::string why = RegisterLevel(target.library.Root(), target.relativePath);
              !why.empty())
            return at + "saved, but not listed in the build list: " + why;
        break;
      }
    }
  }
  return {};
}

}  // namespace editor
