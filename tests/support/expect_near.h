// Compares two vectors component by component within a tolerance, for tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/math/math.h"

namespace testing_support {

inline void ExpectNear(const engine::Vec3& actual, const engine::Vec3& expected,
                       float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace testing_support
