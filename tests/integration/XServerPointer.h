#pragma once
// The first slave pointer of the test's X server that has the server's own acceleration (Xvfb's mouse),
// with its constant deceleration read and written as a user's settings tool does.
#include <array>

class XServerPointer {
public:
    XServerPointer();
    ~XServerPointer();
    bool ok() const { return display_ != nullptr && device_ >= 0; }
    // The core pointer control: numerator, denominator, threshold.
    std::array<int, 3> CoreAcceleration() const;
    float Deceleration() const;
    void SetDeceleration(float value);
    // "Device Accel Profile": -1 none, 0 classic, 1 device-dependent, 2 polynomial, ...
    int Profile() const;
    void SetProfile(int value);

private:
    struct _XDisplay* display_ = nullptr;  // Xlib stays out: its macros clash with the program's names
    int device_ = -1;
    unsigned long atom_ = 0;
    unsigned long profileAtom_ = 0;
};
