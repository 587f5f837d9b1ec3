// Fades a subtree of UI and switches its pointer input: the groups on an object and on its
// ancestors combine (alphas multiply, the flags must all be set) up to and including a group
// with ignoreParentGroups. Disabled groups do not count.
//
// For the pointer, a subtree with blocksRaycasts off or a combined alpha of 0 is not there: the
// pointer reaches what lies below it. A subtree with interactable off still stops the pointer,
// but nothing in it gets pointer notifications.
#pragma once

#include "platform/core/object.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// The combined state of the groups on an object and above it.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // The state for an object whose parent has this state, after its own groups.
  GroupState Under(const Object& object) const;
  // Seen by the pointer at all: blocks raycasts and is not faded out completely.
  bool Hittable() const { return blocksRaycasts && alpha > 0.0f; }
};

GroupState GroupsOf(const Object& object);

}  // namespace engine
