// A component that writes every lifecycle step it gets into a shared journal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace core_test {

// Being inline, this is one journal for all the sources that include the header. Entries read
// "name:step", and nothing here clears them, so a test does that itself.
inline std::vector<std::string> journal;

class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  std::function<void()> onCreate, onFirst, onUpdate;

 protected:
  // Noted before the hook runs, so whatever the hook sets off stands after this entry. An unset
  // hook is skipped, since calling an empty std::function throws.
  void OnCreate() override {
    Note("create");
    if (onCreate) onCreate();
  }
  void OnEnable() override { Note("enable"); }
  void OnFirstFrame() override {
    Note("first");
    if (onFirst) onFirst();
  }
  void OnUpdate() override {
    Note("update");
    if (onUpdate) onUpdate();
  }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* step) { journal.push_back(name_ + ":" + step); }
  std::string name_;
};

}  // namespace core_test
