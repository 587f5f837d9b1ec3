// The level label shown to players and reported to analytics: "Level " and the number.
#pragma once

#include <string>

namespace game {

inline std::string LevelLabel(int number) {
  return "Level " + std::to_string(number);
}

}  // namespace game
