// Stored amounts (money, level numbers) stop at the ends of the 32-bit range instead of
// wrapping round to a debt or a negative level.
#pragma once

#include <limits>

namespace game {

inline int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

inline int SaturatingMultiply(int a, int b) {
  const long long product = static_cast<long long>(a) * b;
  if (product > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (product < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(product);
}

}  // namespace game
