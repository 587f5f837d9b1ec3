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
//
// A handler cannot outlive its owner: a target that is a Subscriber (every component is one)
// owns its handlers, and dropping it (the world does when the component is destroyed, whatever
// its state) removes each one it still holds. An event that goes first lets its owners know.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class Subscriber;

// What a subscriber knows of an event it holds handlers in.
class EventLink {
 protected:
  EventLink() = default;
  ~EventLink() = default;

 private:
  friend class Subscriber;
  // Removes every handler of owner, without telling it.
  virtual void Drop(const Subscriber& owner) = 0;
};

// Owns handlers: one link per handler it holds, so an owner that goes removes them all.
class Subscriber {
 public:
  Subscriber() = default;
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;
  ~Subscriber() { DropSubscriptions(); }

  // Removes every handler this owner still holds, in any event.
  void DropSubscriptions() {
    std::vector<EventLink*> links;
    links.swap(links_);
    for (size_t i = 0; i < links.size(); ++i)
      if (std::find(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(i), links[i]) ==
          links.begin() + static_cast<std::ptrdiff_t>(i))
        links[i]->Drop(*this);
  }
  // Handlers this owner holds, in every event together.
  size_t SubscriptionCount() const { return links_.size(); }

 private:
  template <class...>
  friend class Event;
  void Link(EventLink* event) { links_.push_back(event); }
  void Unlink(EventLink* event) {
    if (auto it = std::find(links_.rbegin(), links_.rend(), event); it != links_.rend())
      links_.erase(std::next(it).base());
  }

  std::vector<EventLink*> links_;
};

template <class... Args>
class Event : EventLink {
 public:
  Event() : handlers_(std::make_shared<List>()) {}
  ~Event() { UnlinkOwners(); }
  // Owners hold its address.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // A member operation of a target object.
  template <auto Op, class T>
  void Subscribe(T* target) {
    Add({target, &CallMember<Op, T>, nullptr, OwnerOf(target)});
  }
  template <auto Op, class T>
  void Unsubscribe(T* target) {
    Remove({target, &CallMember<Op, T>, nullptr, nullptr});
  }
  // A free or static function.
  template <auto Fn>
  void Subscribe() {
    Add({nullptr, &CallFree<Fn>, nullptr, nullptr});
  }
  template <auto Fn>
  void Unsubscribe() {
    Remove({nullptr, &CallFree<Fn>, nullptr, nullptr});
  }

  // Any callable, removed with its owner when it has one; the returned key unsubscribes it.
  using Function = std::function<void(Args...)>;
  const void* Subscribe(Function fn, Subscriber* owner = nullptr) {
    auto stored = std::make_shared<Function>(std::move(fn));
    const void* key = stored.get();
    Add({stored.get(), &CallFunction, std::move(stored), owner});
    return key;
  }
  void Unsubscribe(const void* key) {
    Remove({const_cast<void*>(key), &CallFunction, nullptr, nullptr});
  }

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
  void Clear() {
    UnlinkOwners();
    handlers_ = std::make_shared<List>();
  }

 private:
  struct Handler {
    void* target;
    void (*call)(void*, Args...);
    // Keeps a callable alive; the target then points at it.
    std::shared_ptr<Function> function;
    // Removes the handler when it goes; nullptr for free functions and plain targets.
    Subscriber* owner;
    bool operator==(const Handler& other) const {
      return target == other.target && call == other.call;
    }
  };
  using List = std::vector<Handler>;

  template <class T>
  static Subscriber* OwnerOf(T* target) {
    if constexpr (std::is_base_of_v<Subscriber, T>)
      return target;
    else
      return nullptr;
  }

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
  void UnlinkOwners() {
    for (const Handler& h : *handlers_)
      if (h.owner) h.owner->Unlink(this);
  }
  void Add(Handler h) {
    if (h.owner) h.owner->Link(this);
    Mutable().push_back(std::move(h));
  }
  void Remove(const Handler& h) {
    const List& list = *handlers_;
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i] == h) {
        List& m = Mutable();
        if (Subscriber* owner = m[i].owner) owner->Unlink(this);
        m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  void Drop(const Subscriber& owner) override {
    const auto owned = [&owner](const Handler& h) { return h.owner == &owner; };
    if (std::none_of(handlers_->begin(), handlers_->end(), owned)) return;
    std::erase_if(Mutable(), owned);
  }

  std::shared_ptr<List> handlers_;
};

}  // namespace engine
