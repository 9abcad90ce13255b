/*
 * Checks the vector, quaternion and scalar helpers against values worked out by hand, with angles
 * given in degrees and small tolerances where rounding can enter.
 */
#include <gtest/gtest.h>

#include "platform/Math.h"

using namespace lp;

TEST(Math, LookRotationPointsForwardAtTheTarget) {
    struct Case {
        Vec3 dir;
    } cases[] = {{{0, 0, 1}},    {{1, 0, 0}}, {{-1, 0, 0}}, {{0, 0, -1}},
                 {{1, 0.3f, 2}}, {{0, 1, 0}}, {{0, -1, 0}}};
    for (auto c : cases) {
        Quat q = Quat::lookRotation(c.dir);
        EXPECT_TRUE(approx(q * Vec3::forward(), c.dir.normalized(), 1e-4f))
            << c.dir.x << "," << c.dir.y << "," << c.dir.z;
        // Looking straight up or down leaves no upright direction to prefer, so only the forward
        // check applies to those two cases.
        if (std::fabs(c.dir.normalized().y) < 0.99f) {
            EXPECT_GT((q * Vec3::up()).y, 0) << "stays upright";
        }
    }
}

TEST(Math, QuaternionLerpIsNormalisedAndTakesTheShortWay) {
    // 10 and 350 degrees are 20 apart through 0, so the short way has its middle at the identity;
    // the long way would have it at 180.
    Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 350, 0);
    Quat m = lerp(a, b, 0.5f);
    EXPECT_NEAR(m.x * m.x + m.y * m.y + m.z * m.z + m.w * m.w, 1.0f, 1e-5f);
    EXPECT_NEAR(angle(m, Quat::identity()), 0.0f, 0.1f);
    EXPECT_EQ(lerp(a, b, 0), a);
    EXPECT_NEAR(angle(lerp(a, b, 1), b), 0, 0.05f);
}

TEST(Math, EulerRoundTrip) {
    Vec3 e = Quat::euler(10, 20, 30).eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST(Math, MoveTowardsStopsOnTheTarget) {
    EXPECT_EQ(moveTowards(Vec3{0, 0, 0}, Vec3{0, 0, 10}, 1.0f), Vec3(0, 0, 1));
    EXPECT_EQ(moveTowards(Vec3{0, 0, 0}, Vec3{0, 0, 0.5f}, 1.0f), Vec3(0, 0, 0.5f));
    EXPECT_EQ(moveTowards(3.0f, 10.0f, 2.0f), 5.0f);
    EXPECT_EQ(moveTowards(9.5f, 10.0f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(distance({0, 0, 0}, {3, 4, 0}), 5.0f);
}

TEST(Math, ClampAndPingPong) {
    EXPECT_EQ(clamp(5, 0, 3), 3);
    EXPECT_EQ(clamp(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(pingPong(0.5f, 1), 0.5f);
    EXPECT_FLOAT_EQ(pingPong(1.5f, 1), 0.5f);
    EXPECT_FLOAT_EQ(pingPong(2.0f, 1), 0.0f);
    // One full there-and-back takes 2, so 3.25 is 1.25 into its second trip, and 2 - 1.25 gives
    // 0.75.
    EXPECT_FLOAT_EQ(pingPong(3.25f, 1), 0.75f);
}
