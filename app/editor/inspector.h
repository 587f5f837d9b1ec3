// An object's fields as the editor's inspector shows them: the object's own keys (name, tag,
// active, position, rotation, scale, template) from the content schema, and each component's
// fields from the component registry, with the kind of value each takes, so a new component or
// field shows without editor code. A field the file does not give shows its default (the
// component's, the template's value for an instance's key, or the schema's default); a
// template's components show but are the template's to change.
//
//   const editor::Inspector inspector(engine::Registry::Global());
//   for (const editor::FieldView& f : inspector.Inspect(level.ObjectAt(i), nullptr).fields) ...
//   level.Set(i, field.pointer, newValue, library, "scenes/level5.json");
#pragma once

#include <string>
#include <vector>

#include "app/editor/content_format.h"

namespace editor {

struct FieldView {
  enum class Kind {
    Boolean,
    Number,
    Text,
    Choice,   // one of `choices`
    Numbers,  // `count` numbers, [x, y, z]
    Value     // any other JSON value, edited as its text
  };
  std::string name;
  // Where a change is set in the object ("/components/0/color").
  std::string pointer;
  // The file's value, or the default when the file does not give it (null: none known).
  Json value{};
  bool given = false;
  Kind kind = Kind::Value;
  std::vector<std::string> choices{};
  size_t count = 0;
  // What the field takes ("a colour ...").
  std::string description{};
};

struct ComponentView {
  std::string type;
  bool fromTemplate = false;
  std::vector<FieldView> fields;
};

struct ObjectView {
  std::vector<FieldView> fields;
  std::vector<ComponentView> components;
};

class Inspector {
 public:
  explicit Inspector(const engine::Registry& registry);
  // The object's fields; templateRoot is its template's object for an instance, else nullptr.
  ObjectView Inspect(const Json& object, const Json* templateRoot) const;

 private:
  const engine::Registry& registry_;
  Json objectKeys_;
};

}  // namespace editor
