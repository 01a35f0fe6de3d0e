// Component-wise closeness of vectors for tests, with the failing component in the message.
#pragma once

#include "platform/core/Math.h"

#include <gtest/gtest.h>

namespace sf::test {

inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace sf::test
