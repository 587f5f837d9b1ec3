// A world with a 1080 x 1920 screen, helpers that build UI trees, and a journal of the pointer
// notifications elements get.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/touch.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"

namespace ui_test {

using engine::Object;
using engine::Vec2;
using Lines = std::vector<std::string>;

inline std::string Xy(Vec2 v) {
  return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
}

class UiTest : public ::testing::Test {
 protected:
  UiTest() { world.screen().SetScreenSize(1080, 1920); }

  // A screen-space root canvas.
  engine::Canvas& RootCanvas(const std::string& name = "Canvas") {
    Object& o = world.CreateObject(name);
    o.AddComponent<engine::RectTransform>();
    return o.AddComponent<engine::Canvas>();
  }
  // A full-size child with its own canvas, as a screen is.
  engine::Canvas& Screen(const std::string& name, Object& parent, int sortingOrder) {
    Object& o = Stretch(name, parent);
    auto& canvas = o.AddComponent<engine::Canvas>();
    canvas.overrideSorting = true;
    canvas.sortingOrder = sortingOrder;
    return canvas;
  }
  // A child filling its parent.
  Object& Stretch(const std::string& name, Object& parent) {
    Object& o = world.CreateObject(name, &parent.transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = Vec2(0.0f);
    rt.anchorMax = Vec2(1.0f);
    rt.sizeDelta = Vec2(0.0f);
    return o;
  }
  // A child covering [min, max] of its parent's rectangle (parent units from its bottom-left).
  Object& Box(const std::string& name, Object& parent, Vec2 min, Vec2 max) {
    Object& o = world.CreateObject(name, &parent.transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
    rt.anchoredPosition = min;
    rt.sizeDelta = max - min;
    return o;
  }
  // Box with an image: an element the pointer hits.
  Object& Panel(const std::string& name, Object& parent, Vec2 min, Vec2 max) {
    Object& o = Box(name, parent, min, max);
    o.AddComponent<engine::Image>();
    return o;
  }
  // An event trigger writing "name:kind@position" for every notification.
  engine::EventTrigger& Record(Object& o) {
    auto& trigger = o.AddComponent<engine::EventTrigger>();
    const std::string name = o.Name();
    auto note = [this, name](const char* kind) {
      return [this, name, kind](const engine::PointerEvent& e) {
        journal.push_back(name + ":" + kind + "@" + Xy(e.position));
      };
    };
    trigger.onPointerDown.AddListener(note("down"));
    trigger.onPointerUp.AddListener(note("up"));
    trigger.onPointerClick.AddListener(note("click"));
    trigger.onBeginDrag.AddListener(note("begin"));
    trigger.onDrag.AddListener(note("drag"));
    trigger.onEndDrag.AddListener(note("end"));
    return trigger;
  }

  engine::Touch& touch() { return world.Service<engine::Touch>(); }
  engine::UIEventSystem& ui() { return world.Service<engine::UIEventSystem>(); }
  void Frame() { world.Frame(1.0f / 60.0f); }
  // Pointer 0 down and up at one point within one frame; returns the notifications.
  Lines Tap(Vec2 p) {
    journal.clear();
    touch().FingerDown(0, p);
    touch().FingerUp(0, p);
    Frame();
    return journal;
  }
  std::string HitName(Vec2 p) {
    const Object* o = ui().HitTest(p).object;
    return o ? o->Name() : "nothing";
  }

  engine::LogRecorder log;
  engine::World world;
  Lines journal;
};

}  // namespace ui_test
