/*
 * Turns a slowdown ratio into pointer speed values: a libinput speed kept within [-1, 1], or a
 * deceleration divided by the ratio.
 */
#include <algorithm>

#include "platform/PointerSlowdown.h"

namespace platform::pointer_speed {

float LibinputSpeed(float userSpeed, bool userFlat, double ratio) {
    const double usual = userFlat ? 1.0 + std::clamp(static_cast<double>(userSpeed), -1.0, 1.0) : 1.0;
    // Flat, speed 0, ratio 0.5: 1 × 0.5 − 1 = −0.5.
    return static_cast<float>(std::clamp(usual * ratio - 1.0, -1.0, 1.0));
}

float ConstantDeceleration(float userDeceleration, double ratio) {
    const double usual = userDeceleration > 0.0f ? static_cast<double>(userDeceleration) : 1.0;
    return static_cast<float>(usual / std::max(ratio, 0.01));
}

}  // namespace platform::pointer_speed
