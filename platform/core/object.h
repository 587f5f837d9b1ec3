// A scene object: a name, a tag, an active flag, a transform and the components it owns.
// Objects are made and destroyed through their World; destruction takes effect at the end of
// the frame, and until then the object is alive and callable.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace engine {

class World;

class Object : public Tracked {
 public:
  Object(World& world, std::string name);
  ~Object();

  const std::string& Name() const { return name_; }
  void Name(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void Tag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  // Deactivating disables every component on this object and below it; activating enables
  // them again.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }

  // Adds a component. Outside a scene load or template instance its creation and enabled steps
  // run at once (when the object is active); inside one, when the whole tree exists.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    Attach(std::move(owned), HookProbe<T>::Mask(), ExecutionOrderOf<T>());
    return component;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : transform_.Children())
      if (T* t = child->object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const Transform* child : transform_.Children())
      child->object().GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // The object's path of names from its root, "Root/Child/Leaf".
  std::string Path() const;
  bool DestroyPending() const { return destroyPending_; }
  bool SurvivesLoads() const;

 private:
  friend class World;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component, uint8_t hooks, int16_t executionOrder);
  void OnParentChanged();

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  // Mirrors ActiveInHierarchy() as last propagated, so activation changes know what changed.
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool surviveLoads_ = false;
  // A root of a scene still being built in pieces: inactive in the hierarchy until it is done.
  bool piece_ = false;
  // Torn down; erased from the world at the end of the frame.
  bool gone_ = false;
  // The build index of the scene that made this object (roots only matter).
  int sceneIndex_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
