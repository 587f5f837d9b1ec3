// The table of held contacts: every contact put in is found until swept out, whatever its
// neighbours in the table went through.
#include "platform/physics/held_contacts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

using engine::physics_detail::HeldContact;
using engine::physics_detail::HeldContacts;

TEST(HeldContactsTest, ContactsStayFoundAsTheTableGrowsAndOthersAreSweptOut) {
  HeldContacts table;
  // Keys that crowd a few homes (their top halves alike), beside spread ones.
  std::set<uint64_t> keys;
  uint64_t s = 12345;
  while (keys.size() < 3000) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    keys.insert(keys.size() % 2 ? (s >> 1) | 1 : (uint64_t{7} << 32) + keys.size() * 4096);
  }
  for (uint64_t key : keys) table.Put({key, nullptr, nullptr, 1, 2});
  for (uint64_t key : keys) table.Put({key, nullptr, nullptr, 1, 3});  // replaces
  ASSERT_EQ(table.Size(), keys.size());

  // A third of them are over; sweeping round the table twice drops exactly those.
  const auto over = [](const HeldContact& h) { return h.key % 3 == 0; };
  table.Sweep(1 << 16, over);
  size_t kept = 0;
  for (uint64_t key : keys) {
    const HeldContact* h = table.Find(key);
    if (over({key, nullptr, nullptr, 0, 0})) {
      EXPECT_EQ(h, nullptr) << key;
    } else {
      ++kept;
      ASSERT_NE(h, nullptr) << key;
      EXPECT_EQ(h->idB, 3u);
    }
  }
  EXPECT_EQ(table.Size(), kept);
  EXPECT_EQ(table.Find(uint64_t{5} << 40), nullptr);
}

}  // namespace
