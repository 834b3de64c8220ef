// The values a pointer gets for a speed ratio, from what the user had.
#include <gtest/gtest.h>

#include "magnifier/ViewGeometry.h"
#include "platform/PointerSlowdown.h"

namespace {

using namespace platform::pointer_speed;

TEST(PointerSpeedValues, LibinputFlatSpeedGivesTheRatioOfTheUsersOwnSpeed) {
    struct Case {
        float user;
        bool flat;
        double ratio;
        float expected;
    };
    const Case cases[] = {
        {0.0f, false, 0.5, -0.5f},    // adaptive: flat 0 is the neutral point
        {0.4f, false, 0.25, -0.75f},  // an adaptive speed says nothing of the flat one
        {0.0f, true, 0.25, -0.75f},  {0.5f, true, 0.5, -0.25f},  // 1.5 x 0.5 = 0.75 times the motion
        {-0.8f, true, 0.1, -0.98f},  {1.0f, true, 1.0, 1.0f},    // 100 %: as it was
        {3.0f, true, 1.0, 1.0f},                                 // out of range reads as the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << (c.flat ? " flat" : " adaptive") << " x " << c.ratio);
        EXPECT_NEAR(LibinputSpeed(c.user, c.flat, c.ratio), c.expected, 1e-6);
    }
}

TEST(PointerSpeedValues, ConstantDecelerationDividesByTheRatio) {
    EXPECT_FLOAT_EQ(ConstantDeceleration(1.0f, 0.5), 2.0f);
    EXPECT_FLOAT_EQ(ConstantDeceleration(3.0f, 0.25), 12.0f);
    EXPECT_FLOAT_EQ(ConstantDeceleration(0.0f, 0.5), 2.0f);  // unset: the server's 1
    EXPECT_FLOAT_EQ(ConstantDeceleration(1.5f, 1.0), 1.5f);
}

TEST(PointerSpeedValues, TheRatioFollowsTheMagnification) {
    const std::pair<int, double> cases[] = {{100, 1.0},  {200, 0.5},  {400, 0.25}, {350, 1000.0 / 350 / 10},
                                            {1000, 0.1}, {2000, 0.1}, {50, 2.0},   {20, 2.0},
                                            {0, 1.0},    {-5, 1.0}};
    for (const auto& [magnification, ratio] : cases) {
        EXPECT_DOUBLE_EQ(ViewGeometry::PointerSpeedRatio(magnification), ratio) << magnification;
    }
}

}  // namespace
