#pragma once
// Every slave pointer of the X server slowed through its device properties: libinput devices get the
// flat profile and a lower "libinput Accel Speed", devices with the X server's own acceleration no
// acceleration profile and a higher "Device Accel Constant Deceleration": either way the pointer moves
// the ratio of the device's motion at every speed. The core pointer control is used only when no pointer has
// either. Pointers plugged in later are slowed as they appear (XInput2 hierarchy events over a
// connection of its own). Every property written is read first and written back byte for byte.
// UI thread; RestoreSlowedPointers may run on any thread.

#include <QObject>
#include <memory>
#include <vector>

#include "platform/PointerSlowdown.h"

class QSocketNotifier;

namespace platform {
namespace x11 {
class XConnection;
}

class X11PointerSlowdown final : public QObject, public IPointerSlowdown {
    Q_OBJECT
public:
    // Null when the X server cannot be reached or has no XInput2; failure says why.
    static std::unique_ptr<X11PointerSlowdown> Create(double ratio, PointerFailureSink laterFailures,
                                                      CallFailure* failure);
    ~X11PointerSlowdown() override;

    int SlowedPointers() const override;

    struct Saved;

private:
    X11PointerSlowdown(double ratio, PointerFailureSink laterFailures);
    void SlowAll(CallFailure* failure);
    // False with failure set when writing failed; true when slowed or when it has nothing to slow by.
    bool SlowDevice(int id, CallFailure* failure);
    void OnEvents();

    double ratio_;
    PointerFailureSink laterFailures_;
    int xiOpcode_ = 0;
    std::unique_ptr<x11::XConnection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::shared_ptr<Saved> saved_;  // also reachable by RestoreSlowedPointers
};

// Writes back whatever a slowdown still holds, over a new connection; for an end that cannot run the
// destructors (the program's own X connection broke). Any thread.
void RestoreSlowedPointers();

}  // namespace platform
