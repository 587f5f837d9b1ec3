// The table of component types that content files may name: each type's name, how to add it
// to an object, and its designer fields (name, member, value type). Loading, validation, the
// state dump and tests all use this one table.
//
//   void M_Config::Describe(engine::TypeDescriptor<M_Config>& d) {
//     d.Field("IsDebug", &M_Config::IsDebug).Field("TutorialType", &M_Config::TutorialType);
//   }
//   registry.Add<M_Config>("M_Config");   // calls M_Config::Describe when the class has one
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/content/value_codec.h"
#include "platform/core/object.h"

namespace engine {

using Json = nlohmann::ordered_json;

struct FieldInfo {
  std::string name;
  // What a file must give, for messages ("a number", "a list of colours").
  std::string expected;
  std::function<void(Component&, const Json&, ReadContext&)> read;
  std::function<Json(const Component&)> write;
  // The value's JSON Schema, made when asked (asset names are registered late).
  std::function<Json()> schema;
};

struct ComponentType {
  ComponentType(std::string typeName, std::type_index typeIndex)
      : name(std::move(typeName)), type(typeIndex) {}

  std::string name;
  std::type_index type;
  std::function<Component&(Object&)> add;
  // A detached instance, for checking values and "is this a T" questions without an object.
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;
  // Checks that span fields (ranges, one field against another), run on checked values.
  std::function<void(const Component&, ReadContext&)> validate;
  // Operations without arguments that content may bind to UI events and animation events.
  std::map<std::string, std::function<void(Component&)>, std::less<>> methods;

  const FieldInfo* Field(std::string_view fieldName) const;
  const std::function<void(Component&)>* Method(std::string_view methodName) const;
  std::string FieldNames() const;
};

template <class T>
class TypeDescriptor {
 public:
  explicit TypeDescriptor(ComponentType& type) : type_(&type) {}

  // A member of T or of one of its bases. "type" names the component in a file, so no field
  // may take that name.
  template <class V, class Owner>
  requires std::is_base_of_v<Owner, T> TypeDescriptor& Field(std::string name, V Owner::*member) {
    type_->fields.push_back({std::move(name), std::string(ValueCodec<V>::Expected()),
                             [member](Component& c, const Json& j, ReadContext& ctx) {
                               ValueCodec<V>::Read(j, static_cast<T&>(c).*member, ctx);
                             },
                             [member](const Component& c) {
                               return ValueCodec<V>::Write(static_cast<const T&>(c).*member);
                             },
                             [] { return ValueCodec<V>::Schema(); }});
    return *this;
  }

  // An operation content may call by name ("ConfettiPlay").
  template <class Owner>
  requires std::is_base_of_v<Owner, T> TypeDescriptor& Method(std::string name,
                                                              void (Owner::*method)()) {
    type_->methods[std::move(name)] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
    return *this;
  }

  // A check over the whole component once its fields are read; report with ctx.Fault.
  TypeDescriptor& Validate(std::function<void(const T&, ReadContext&)> check) {
    type_->validate = [check = std::move(check)](const Component& c, ReadContext& ctx) {
      check(static_cast<const T&>(c), ctx);
    };
    return *this;
  }

 private:
  ComponentType* type_;
};

// The registered operation of that name on a component (by its dynamic type), or nullptr.
const std::function<void(Component&)>* MethodOf(const Component& component, std::string_view name);

class ContentView;
// A check that spans files and objects (what a game needs of its start-up scene); it reports
// with ContentView::Fault.
using ContentRule = std::function<void(const ContentView&)>;

class Registry {
 public:
  // The game's one table, filled once at start-up.
  static Registry& Global();

  template <class T>
  TypeDescriptor<T> Add(std::string name) {
    auto type = std::make_unique<ComponentType>(name, std::type_index(typeid(T)));
    type->add = [](Object& o) -> Component& { return o.AddComponent<T>(); };
    type->make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    ComponentType& stored = *type;
    Store(std::move(name), std::move(type));
    TypeDescriptor<T> descriptor(stored);
    if constexpr (requires { T::Describe(descriptor); }) T::Describe(descriptor);
    return descriptor;
  }

  const ComponentType* Find(std::string_view name) const;
  // By type: asked for every reference a level's content reads, so a look-up, not a walk.
  const ComponentType* Find(std::type_index type) const;
  std::vector<const ComponentType*> Types() const;

  // Run by ContentLibrary::CheckAll once every file has read without a fault. A rule added
  // again under its name replaces the one before, as Add does for a type.
  void AddContentRule(std::string name, ContentRule rule) {
    rules_[std::move(name)] = std::move(rule);
  }
  const std::map<std::string, ContentRule, std::less<>>& ContentRules() const { return rules_; }

 private:
  void Store(std::string name, std::unique_ptr<ComponentType> type);

  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::unordered_map<std::type_index, const ComponentType*> byType_;
  std::map<std::string, ContentRule, std::less<>> rules_;
};

}  // namespace engine
