/*
 * Keeps two indexes of component types, by name and by C++ type, and answers look-ups on them.
 * byName_ owns each ComponentType while byType_ only points into it, so Store changes both
 * together. MethodOf and ComponentTypeName ask Registry::Global(), so types added to another
 * Registry are unknown to them.
 */
#include "platform/content/registry.h"

namespace engine {

const FieldInfo* ComponentType::Field(std::string_view fieldName) const {
  for (const FieldInfo& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const std::function<void(Component&)>* ComponentType::Method(std::string_view methodName) const {
  auto it = methods.find(methodName);
  return it == methods.end() ? nullptr : &it->second;
}

std::string ComponentType::FieldNames() const {
  if (fields.empty()) return "none";
  std::string names;
  for (const FieldInfo& f : fields) names += (names.empty() ? "" : ", ") + f.name;
  return names;
}

Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

const ComponentType* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

void Registry::Store(std::string name, std::unique_ptr<ComponentType> type) {
  std::unique_ptr<ComponentType>& slot = byName_[std::move(name)];
  if (slot) {
    // The type it replaces is found no more by its type either.
    auto it = byType_.find(slot->type);
    // A class may be registered under two names, and byType_ then holds the later one; comparing
    // pointers keeps that entry when the earlier name is replaced.
    if (it != byType_.end() && it->second == slot.get()) byType_.erase(it);
  }
  // Must come before the move, which leaves type null. The move destroys a replaced ComponentType,
  // so pointers to it that Find gave out dangle.
  byType_[type->type] = type.get();
  slot = std::move(type);
}

std::vector<const ComponentType*> Registry::Types() const {
  std::vector<const ComponentType*> out;
  for (const auto& [name, t] : byName_) out.push_back(t.get());
  return out;
}

// typeid gives the exact class, so an unregistered subclass of a registered type finds nothing.
const std::function<void(Component&)>* MethodOf(const Component& component, std::string_view name) {
  const ComponentType* type = Registry::Global().Find(std::type_index(typeid(component)));
  return type ? type->Method(name) : nullptr;
}

std::string ComponentTypeName(std::type_index type) {
  if (const ComponentType* t = Registry::Global().Find(type)) return t->name;
  return type.name();
}

}  // namespace engine
