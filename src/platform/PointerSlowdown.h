#pragma once
// Slowing every pointer of the desktop while the view shows. Each pointer is slowed through what its
// driver offers (libinput's flat profile and speed, the X server's constant deceleration), so that slow
// and fast moves alike keep the ratio, and its settings come back exactly as the user had them when the
// slowdown ends. UI thread.

#include <functional>
#include <memory>

#include "platform/CallFailure.h"

namespace platform {

class IPointerSlowdown {
public:
    // Puts every pointer back as it was.
    virtual ~IPointerSlowdown() = default;
    // The pointers slowed now; a pointer plugged in while the slowdown lives is slowed too.
    virtual int SlowedPointers() const = 0;
};

// Told of failures that happen later (a pointer plugged in that cannot be slowed). UI thread.
using PointerFailureSink = std::function<void(const CallFailure&)>;

namespace pointer_speed {

// libinput's flat profile moves the pointer (1 + speed) times the device's motion, speed in -1..1.
// The user's own flat speed is the neutral point; from the adaptive profile, 0 is.
float LibinputSpeed(float userSpeed, bool userFlat, double ratio);
// The X server divides a device's motion by its constant deceleration.
float ConstantDeceleration(float userDeceleration, double ratio);

}  // namespace pointer_speed
}  // namespace platform
