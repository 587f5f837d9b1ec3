// A root of UI elements: the elements below a canvas are laid out in its rectangle and drawn,
// and hit by the pointer, in its sorting order.
//
// A canvas with no canvas above it is a root canvas. A screen-space root covers the screen: its
// size in canvas units is the screen size divided by its scale factor, which a CanvasScaler on
// the same object sets (1 without one). A world-space root, such as the bar above the runner,
// takes its size from its RectTransform's sizeDelta and stands in the world where its object's
// transform puts it, pivot at the object's position; it takes no pointer input.
//
// A nested canvas keeps its parent's sorting order unless overrideSorting is set; its
// renderMode, and a scaler on it, are not used. The elements of a disabled canvas take no
// pointer. Making a canvas brings the UI's pointer dispatch (UIEventSystem) into its world.
#pragma once

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace engine {

enum class RenderMode { ScreenSpace, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpace;
  int sortingOrder = 0;
  bool overrideSorting = false;

  bool IsRoot() const;
  Canvas& RootCanvas() const;
  // Canvas units to screen pixels on a screen-space root; 1 on a world-space one.
  float ScaleFactor() const;
  // The root canvas's size in canvas units.
  Vec2 Size() const;
  // Canvas units to screen pixels (screen space, z unused) or to world units (world space).
  Mat4 CanvasMatrix() const;

 protected:
  void OnCreate() override;
};

// The highest canvas above the object (the object itself included), or nullptr.
Canvas* RootCanvasOf(const Object& object);

}  // namespace engine
