// Seedable random numbers for gameplay; a seeded world plays the same way every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "platform/math/math.h"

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
  // A rotation drawn uniformly over all orientations.
  Quat Rotation() {
    // Shoemake's method: three uniform numbers give a uniform unit quaternion.
    const float u1 = Value(), u2 = Value() * 6.2831853f, u3 = Value() * 6.2831853f;
    const float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quat(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3));
  }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
