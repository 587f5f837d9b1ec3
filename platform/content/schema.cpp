/*
 * Builds one JSON Schema whose $defs hold the build list, the scene, the object and a definition
 * for each registered component type. The object definition refers to itself for children and to
 * "component" for its components, so nesting of any depth needs no further definitions.
 * ContentSchema asks each field for its schema during the call, so enum names and assets must be
 * registered before it runs.
 */
#include "platform/content/schema.h"

namespace engine {

namespace {

// Equal minItems and maxItems make the length exact: Vector(3) takes [0, 1, 0] and refuses [0, 1].
Json Vector(size_t n) {
  return {{"type", "array"},
          {"items", {{"type", "number"}}},
          {"minItems", n},
          {"maxItems", n},
          {"description", n == 3 ? "[x, y, z]" : "a vector"}};
}

Json ObjectSchema() {
  Json properties = {
      {"name", {{"type", "string"}}},
      {"tag", {{"type", "string"}}},
      {"active", {{"type", "boolean"}}},
      {"position", Vector(3)},
      {"rotation", Vector(3)},
      {"scale", Vector(3)},
      {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
      {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}},
      {"template",
       {{"type", "string"},
        {"x-reference", "template"},
        {"description", "a template's path below resources/, without .json"}}}};
  properties["rotation"]["description"] = "Euler degrees [x, y, z], applied Z, then X, then Y";
  // What an object without the key has (an instance: its template's value).
  properties["active"]["default"] = true;
  properties["position"]["default"] = {0, 0, 0};
  properties["rotation"]["default"] = {0, 0, 0};
  properties["scale"]["default"] = {1, 1, 1};
  // Either key is enough and both may be given; an object with only a position is refused.
  return {{"type", "object"},
          {"properties", properties},
          {"additionalProperties", false},
          {"anyOf", Json::array({{{"required", {"name"}}}, {{"required", {"template"}}}})}};
}

}  // namespace

Json ContentSchema(const Registry& registry) {
  Json defs = Json::object();
  defs["build"] = {{"type", "object"},
                   {"properties",
                    {{"scenes",
                      {{"type", "array"},
                       {"items", {{"type", "string"}, {"description", "a scene file's path"}}}}}}},
                   {"required", {"scenes"}},
                   {"additionalProperties", false}};
  defs["scene"] = {
      {"type", "object"},
      {"properties", {{"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
      {"required", {"objects"}},
      {"additionalProperties", false}};
  defs["object"] = ObjectSchema();
  Json names = Json::array();
  Json cases = Json::array();
  for (const ComponentType* type : registry.Types()) {
    names.push_back(type->name);
    // The "type" key has to be listed, since additionalProperties is false below and would refuse
    // it.
    Json properties = {{"type", {{"const", type->name}}}};
    for (const FieldInfo& field : type->fields) {
      Json schema = field.schema();
      schema["description"] = field.expected;
      properties[field.name] = schema;
    }
    defs[type->name] = {{"type", "object"},
                        {"properties", properties},
                        {"required", {"type"}},
                        {"additionalProperties", false}};
    // An "if" that fails demands nothing, so a component with a registered type is checked against
    // that type's definition alone.
    cases.push_back({{"if", {{"properties", {{"type", {{"const", type->name}}}}}}},
                     {"then", {{"$ref", "#/$defs/" + type->name}}}});
  }
  // The enum refuses unregistered types; no case would match them, and their fields would pass
  // unchecked.
  defs["component"] = {{"type", "object"},
                       {"properties", {{"type", {{"enum", names}}}}},
                       {"required", {"type"}},
                       {"allOf", cases}};
  // A file is recognised by its keys: "scenes" for a build list, "objects" for a scene, "name" or
  // "template" for an object.
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "Runner content: build.json, scenes/*.json and resources/**/*.json"},
          {"anyOf", Json::array({{{"$ref", "#/$defs/build"}},
                                 {{"$ref", "#/$defs/scene"}},
                                 {{"$ref", "#/$defs/object"}}})},
          {"$defs", defs}};
}

}  // namespace engine
