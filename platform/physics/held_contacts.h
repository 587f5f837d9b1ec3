// Inside platform/physics only: the contacts that parked things hold while out of the physics
// engine's world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/ref.h"

namespace engine {

class Collider;

namespace physics_detail {

// A contact of a parked thing as it was parked: it still counts as touching, so that the
// contact does not begin again when the thing comes back.
struct HeldContact {
  uint64_t key = 0;  // 0: an empty slot (ids start at 1)
  Ref<Collider> a, b;
  uint32_t idA = 0, idB = 0;
};

// Held contacts by key, in open addressing: a long level holds those of thousands of parked
// characters, and finding, adding or dropping one costs the same however many there are.
class HeldContacts {
 public:
  HeldContacts();
  const HeldContact* Find(uint64_t key) const;
  // Adds it, or replaces the one with its key.
  void Put(const HeldContact& h);
  size_t Size() const { return size_; }
  // Looks at the next `count` slots, round the table, and drops the contacts that are over.
  template <class Over>
  void Sweep(size_t count, const Over& over) {
    for (size_t seen = 0; seen < count && size_ > 0; ++seen) {
      cursor_ &= slots_.size() - 1;
      if (slots_[cursor_].key && over(slots_[cursor_]))
        Erase(cursor_);  // what moves into the slot is looked at next
      else
        ++cursor_;
    }
  }

 private:
  size_t Home(uint64_t key) const;
  void Erase(size_t at);
  void Grow();

  std::vector<HeldContact> slots_;
  size_t size_ = 0;
  size_t cursor_ = 0;
};

}  // namespace physics_detail
}  // namespace engine
