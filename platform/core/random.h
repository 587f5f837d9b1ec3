// Seedable random numbers for gameplay; a seeded world plays the same way every run.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint32_t seed = 1) : gen_(seed) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }
  // Uniform in [min, max].
  float Range(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(gen_);
  }
  // Uniform in [min, max), like an index range; min when the range is empty.
  int Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
  }
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
