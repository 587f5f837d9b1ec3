// A multicast notification: an ordered list of (target, operation) handlers.
//
//   static engine::Event<> OnGameStart;
//   OnGameStart.Subscribe<&Runner::OnGameStart>(this);
//   OnGameStart.Raise();
//   OnGameStart.Unsubscribe<&Runner::OnGameStart>(this);
//
// Subscribe appends; the same handler may stand in the list more than once. Unsubscribe removes
// the last equal handler. Raise calls the list as it was when the raise began: handlers added or
// removed meanwhile take effect from the next raise, and a nested raise runs to its end inside
// the outer one. A raise that nobody changes during it does not allocate.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  Event() : handlers_(std::make_shared<List>()) {}

  // A member operation of a target object.
  template <auto Op, class T>
  void Subscribe(T* target) {
    Mutable().push_back({target, &CallMember<Op, T>, nullptr});
  }
  template <auto Op, class T>
  void Unsubscribe(T* target) {
    Remove({target, &CallMember<Op, T>, nullptr});
  }
  // A free or static function.
  template <auto Fn>
  void Subscribe() {
    Mutable().push_back({nullptr, &CallFree<Fn>, nullptr});
  }
  template <auto Fn>
  void Unsubscribe() {
    Remove({nullptr, &CallFree<Fn>, nullptr});
  }

  // Any callable; the returned key unsubscribes it.
  using Function = std::function<void(Args...)>;
  const void* Subscribe(Function fn) {
    auto stored = std::make_shared<Function>(std::move(fn));
    const void* key = stored.get();
    Mutable().push_back({stored.get(), &CallFunction, std::move(stored)});
    return key;
  }
  void Unsubscribe(const void* key) { Remove({const_cast<void*>(key), &CallFunction, nullptr}); }

  void Raise(Args... args) const {
    if (handlers_->empty()) return;
    const std::shared_ptr<List> snapshot = handlers_;
    for (const Handler& h : *snapshot) h.call(h.target, args...);
  }

  bool Empty() const { return handlers_->empty(); }
  size_t Count() const { return handlers_->size(); }
  // Whether this target has any handler in the list.
  bool HasTarget(const void* target) const {
    for (const Handler& h : *handlers_)
      if (h.target == target) return true;
    return false;
  }
  void Clear() { handlers_ = std::make_shared<List>(); }

 private:
  struct Handler {
    void* target;
    void (*call)(void*, Args...);
    // Keeps a callable alive; the target then points at it.
    std::shared_ptr<Function> function;
    bool operator==(const Handler& other) const {
      return target == other.target && call == other.call;
    }
  };
  using List = std::vector<Handler>;

  template <auto Op, class T>
  static void CallMember(void* target, Args... args) {
    (static_cast<T*>(target)->*Op)(args...);
  }
  template <auto Fn>
  static void CallFree(void*, Args... args) {
    Fn(args...);
  }
  static void CallFunction(void* target, Args... args) {
    (*static_cast<Function*>(target))(args...);
  }

  // The list to change; copied first when a raise is walking the current one.
  List& Mutable() {
    if (handlers_.use_count() > 1) handlers_ = std::make_shared<List>(*handlers_);
    return *handlers_;
  }
  void Remove(const Handler& h) {
    const List& list = *handlers_;
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i] == h) {
        List& m = Mutable();
        m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  std::shared_ptr<List> handlers_;
};

}  // namespace engine
