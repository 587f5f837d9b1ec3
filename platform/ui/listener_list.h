// The listeners of a widget's notification (a button's click, a slider's value change).
//
//   int id = button.onClick.AddListener([this] { Pressed(); });   // run-time, from code
//   button.onClick.RemoveAllListeners();                          // run-time ones only
//
// Two kinds: run-time listeners that code adds and clears, and persistent listeners bound in
// the content, which RemoveAllListeners leaves alone. Invoke calls the persistent ones first,
// then the run-time ones, each kind in the order it was added. Like engine::Event, Invoke calls
// the list as it was when it began: listeners added or removed meanwhile count from the next
// Invoke. Invoke does not guard: an exception leaves it and skips the listeners after it (the
// pointer dispatch that clicks a button runs inside the world's guard).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class ListenerList {
 public:
  using Function = std::function<void(Args...)>;

  ListenerList() : entries_(std::make_shared<List>()) {}

  // Returns an id for RemoveListener.
  int AddListener(Function f) { return Insert(std::move(f), false); }
  int AddPersistentListener(Function f) { return Insert(std::move(f), true); }
  // Removes the listener with this id, of either kind.
  void RemoveListener(int id) {
    std::erase_if(Mutable(), [id](const Entry& e) { return e.id == id; });
  }
  // Removes every run-time listener; persistent ones stay.
  void RemoveAllListeners() {
    std::erase_if(Mutable(), [](const Entry& e) { return !e.persistent; });
  }

  void Invoke(Args... args) const {
    if (entries_->empty()) return;
    const std::shared_ptr<List> snapshot = entries_;
    for (const Entry& e : *snapshot) e.function(args...);
  }

  size_t ListenerCount() const { return Count(false); }
  size_t PersistentListenerCount() const { return Count(true); }

 private:
  struct Entry {
    int id;
    bool persistent;
    Function function;
  };
  using List = std::vector<Entry>;

  int Insert(Function f, bool persistent) {
    List& list = Mutable();
    // Persistent listeners stand before every run-time one.
    auto at = persistent ? std::find_if(list.begin(), list.end(),
                                        [](const Entry& e) { return !e.persistent; })
                         : list.end();
    list.insert(at, Entry{++lastId_, persistent, std::move(f)});
    return lastId_;
  }
  size_t Count(bool persistent) const {
    return static_cast<size_t>(
        std::count_if(entries_->begin(), entries_->end(),
                      [=](const Entry& e) { return e.persistent == persistent; }));
  }
  // The list to change; copied first when an Invoke is walking the current one.
  List& Mutable() {
    if (entries_.use_count() > 1) entries_ = std::make_shared<List>(*entries_);
    return *entries_;
  }

  std::shared_ptr<List> entries_;
  int lastId_ = 0;
};

}  // namespace engine
