#include "platform/physics/held_contacts.h"

namespace engine::physics_detail {

namespace {

// The table's first size (a power of two); it doubles when half full.
constexpr size_t kFirstSlots = 1024;

}  // namespace

HeldContacts::HeldContacts() : slots_(kFirstSlots) {}

size_t HeldContacts::Home(uint64_t key) const {
  // Fibonacci hashing: the ids of a pair are close together, the top bits spread them.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

const HeldContact* HeldContacts::Find(uint64_t key) const {
  for (size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at].key == key) return &slots_[at];
    if (!slots_[at].key) return nullptr;
  }
}

void HeldContacts::Put(const HeldContact& h) {
  if (2 * (size_ + 1) > slots_.size()) Grow();
  size_t at = Home(h.key);
  while (slots_[at].key && slots_[at].key != h.key) at = (at + 1) & (slots_.size() - 1);
  if (!slots_[at].key) ++size_;
  slots_[at] = h;
}

void HeldContacts::Erase(size_t at) {
  // Moves back each later contact of the run that the empty slot would cut off from its home.
  const size_t mask = slots_.size() - 1;
  for (size_t next = (at + 1) & mask; slots_[next].key; next = (next + 1) & mask) {
    const size_t home = Home(slots_[next].key);
    if (((next - home) & mask) >= ((next - at) & mask)) {
      slots_[at] = slots_[next];
      at = next;
    }
  }
  slots_[at] = HeldContact{};
  --size_;
}

void HeldContacts::Grow() {
  std::vector<HeldContact> old(2 * slots_.size());
  old.swap(slots_);
  size_ = 0;
  for (const HeldContact& h : old)
    if (h.key) Put(h);
}

}  // namespace engine::physics_detail
