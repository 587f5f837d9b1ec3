/*
 * Holds an object's own state and hands its consequences to the World: a changed active flag,
 * parent or component list is passed on for the world to act on. Questions about the hierarchy are
 * answered by walking up the parents on each call.
 */
#include "platform/core/object.h"

#include "platform/core/world.h"

namespace engine {

Object::Object(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

bool Object::ActiveInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->Parent())
    if (!t->object().activeSelf_ || t->object().piece_) return false;
  return true;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->PropagateActive(*this);
}

void Object::Attach(std::unique_ptr<Component> component, uint8_t hooks, int16_t executionOrder) {
  // Taken before the move empties the pointer; the component itself stays put when the vector
  // grows.
  Component& c = *component;
  c.object_ = this;
  c.hooks_ = hooks;
  c.executionOrder_ = executionOrder;
  components_.push_back(std::move(component));
  // Comes last because creation steps may run at once and use object().
  world_->Attach(c);
}

void Object::OnParentChanged() {
  world_->PropagateActive(*this);
}

std::string Object::Path() const {
  std::string path = name_;
  for (const Transform* t = transform_.Parent(); t; t = t->Parent())
    path = t->object().Name() + "/" + path;
  return path;
}

// Only the root's flag counts; one set on a child is ignored while it has a parent.
bool Object::SurvivesLoads() const {
  return transform_.Root().object().surviveLoads_;
}

void Component::Enabled(bool enabled) {
  world().SetEnabled(*this, enabled);
}

void Component::StartRoutine(Routine routine) {
  world().StartRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() {
  world().StopAllRoutines(*this);
}

}  // namespace engine
