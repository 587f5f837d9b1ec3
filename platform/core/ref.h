// Weak handles: a Ref<T> reads empty once the object or component it names is destroyed.
// Every object and component takes a slot in one table of generations; destroying it bumps
// the slot's generation, so every handle that still carries the old generation reads empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class LifeTable {
 public:
  struct Token {
    uint32_t slot = 0;
    uint32_t generation = 0;
  };
  static Token Acquire();
  static void Release(Token token);
  static bool Alive(Token token) {
    const auto& g = Generations();
    return token.slot < g.size() && g[token.slot] == token.generation;
  }
  // Live slots, for leak checks in tests and soaks.
  static size_t LiveCount();

 private:
  static std::vector<uint32_t>& Generations();
  static std::vector<uint32_t>& FreeSlots();
};

// Base of everything a Ref can name.
class Tracked {
 public:
  Tracked() : token_(LifeTable::Acquire()) {}
  ~Tracked() { LifeTable::Release(token_); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  LifeTable::Token LifeToken() const { return token_; }

 private:
  LifeTable::Token token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) token_ = static_cast<const Tracked*>(target)->LifeToken();
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  // The target, or nullptr once it has been destroyed.
  T* Get() const { return ptr_ && LifeTable::Alive(token_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

 private:
  T* ptr_ = nullptr;
  LifeTable::Token token_;
};

}  // namespace engine
