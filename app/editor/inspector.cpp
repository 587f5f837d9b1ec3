/*
 * Builds the view of one object that the inspector draws, driven by schemas and the component
 * registry instead of by hand-written lists. The object's own keys come from the content schema,
 * taken once at construction, and component fields come from the registered type. Both paths pass
 * each field's schema through the same classification to pick its widget, and both record whether
 * the file gives the value or a default stands in. The registry is held by reference and must
 * outlive the Inspector.
 */
#include "app/editor/inspector.h"

#include "platform/content/schema.h"

namespace editor {

namespace {

// The kind of widget a value of this JSON Schema takes.
void Classify(const Json& schema, FieldView& view) {
  using Kind = FieldView::Kind;
  const auto strings = [&](const Json& enumeration) {
    for (const Json& e : enumeration)
      if (e.is_string()) view.choices.push_back(e.get<std::string>());
  };
  if (schema.contains("enum")) strings(schema["enum"]);
  if (schema.contains("anyOf"))
    for (const Json& alternative : schema["anyOf"])
      if (alternative.contains("enum")) strings(alternative["enum"]);
  const std::string type = schema.contains("type") && schema["type"].is_string()
                               ? schema["type"].get<std::string>()
                               : std::string();
  // Choices are tested first because an enumeration may also declare a type: a "string" schema
  // with an enum has to become a Choice, not free Text.
  if (!view.choices.empty()) {
    view.kind = Kind::Choice;
  } else if (type == "boolean") {
    view.kind = Kind::Boolean;
  } else if (type == "number" || type == "integer") {
    view.kind = Kind::Number;
  } else if (type == "string" || (schema.contains("anyOf") &&
                                  schema["anyOf"].front().value("type", Json()) == "string")) {
    view.kind = Kind::Text;
  } else if (type == "array" && schema.contains("items") &&
             schema["items"].value("type", Json()) == "number" &&
             schema.value("minItems", Json()) == schema.value("maxItems", Json()) &&
             schema.value("minItems", Json()).is_number_unsigned() &&
             schema["minItems"].get<size_t>() <= 4) {
    // Only short arrays of a fixed length get here. Two missing bounds would compare equal as
    // null, hence the unsigned test: bounds 3 and 3 give a count of 3, while a minItems alone
    // leaves the field a Value.
    view.kind = Kind::Numbers;
    view.count = schema["minItems"].get<size_t>();
  }
}

// An empty `pointer` marks a component of the template: the view is flagged fromTemplate and its
// fields get empty pointers, as there is no place in this object to set them.
ComponentView Component(const engine::Registry& registry, const Json& component,
                        const std::string& pointer) {
  ComponentView view{component.value("type", ""), pointer.empty(), {}};
  const engine::ComponentType* type = registry.Find(view.type);
  if (!type) {
    // A type the game does not know (the checks name it): what the file has, as text.
    for (const auto& [key, value] : component.items())
      if (key != "type")
        view.fields.push_back({.name = key,
                               .pointer = pointer.empty() ? "" : pointer + "/" + key,
                               .value = value,
                               .given = true});
    return view;
  }
  // A freshly made component supplies the defaults: write() reads from it each field that the file
  // leaves out.
  const std::unique_ptr<engine::Component> defaults = type->make();
  for (const engine::FieldInfo& field : type->fields) {
    FieldView f{.name = field.name, .pointer = pointer.empty() ? "" : pointer + "/" + field.name};
    f.given = component.contains(field.name);
    f.value = f.given ? component[field.name] : field.write(*defaults);
    f.description = field.expected;
    Classify(field.schema(), f);
    view.fields.push_back(std::move(f));
  }
  return view;
}

}  // namespace

Inspector::Inspector(const engine::Registry& registry)
    : registry_(registry),
      objectKeys_(engine::ContentSchema(registry)["$defs"]["object"]["properties"]) {}

ObjectView Inspector::Inspect(const Json& object, const Json* templateRoot) const {
  ObjectView view;
  for (const auto& [key, schema] : objectKeys_.items()) {
    // These two hold nested objects rather than a single value; components are listed separately
    // below, children are not shown.
    if (key == "components" || key == "children") continue;
    FieldView f{.name = key, .pointer = "/" + key};
    f.given = object.contains(key);
    if (f.given)
      f.value = object[key];
    else if (templateRoot && templateRoot->contains(key))
      f.value = (*templateRoot)[key];
    else
      f.value = schema.value("default", Json());
    f.description = schema.value("description", "");
    Classify(schema, f);
    view.fields.push_back(std::move(f));
  }
  if (templateRoot && templateRoot->contains("components") &&
      (*templateRoot)["components"].is_array())
    for (const Json& component : (*templateRoot)["components"])
      if (component.is_object()) view.components.push_back(Component(registry_, component, ""));
  // The pointer uses the position in the object's own array, so skipped entries still count: the
  // third component is "/components/2" even when the second is not an object. Template components
  // do not shift it.
  if (object.contains("components") && object["components"].is_array())
    for (size_t i = 0; i < object["components"].size(); ++i)
      if (object["components"][i].is_object())
        view.components.push_back(
            Component(registry_, object["components"][i], "/components/" + std::to_string(i)));
  return view;
}

}  // namespace editor
