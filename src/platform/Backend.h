#pragma once
// The desktop as the program's logic uses it: monitors, the active window, copies of the screen, the
// magnifier's overlay windows, the key state and the pointer speed. One back end serves the process:
// the X server's, or the null back end of the tests (fixed monitors, synthetic frames, windows that
// only remember where they were put). The loader chooses on first use; the environment variable
// LENTORA_PLATFORM=null picks the null one.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CallFailure.h"
#include "platform/IKeyState.h"
#include "platform/IScreenCopy.h"
#include "platform/MonitorInfo.h"
#include "platform/OverlayWindow.h"
#include "platform/PointerSlowdown.h"

class QWindow;

namespace platform {

// Watches the desktop's monitors while it lives.
class IMonitorWatch {
public:
    virtual ~IMonitorWatch() = default;
};

// Follows the compositing manager while it lives.
class ICompositorWatch {
public:
    virtual ~ICompositorWatch() = default;
};

class IBackend {
public:
    virtual ~IBackend() = default;
    virtual const char* Name() const = 0;

    // The active monitors, in the order the desktop reports them. Any thread.
    virtual std::vector<MonitorInfo> Monitors(CallFailure* failure) = 0;
    // Every output of the desktop, attached or not. Any thread.
    virtual std::vector<OutputInfo> Outputs(CallFailure* failure) = 0;
    // Calls changed on the UI thread whenever the monitors have changed (a burst of changes once), while
    // the watch lives. Null when changes cannot be watched; failure says why. UI thread.
    virtual std::unique_ptr<IMonitorWatch> WatchMonitors(std::function<void()> changed,
                                                         CallFailure* failure) = 0;
    // The window that has the focus; 0 when none is known. Any thread.
    virtual uint64_t ActiveWindow(CallFailure* failure) = 0;
    // One of the program's own top-level windows, readable from any thread.
    virtual std::unique_ptr<IWindowGeometry> WindowGeometry(QWindow* window) = 0;

    // A copy of this rectangle of the screen; null on failure.
    virtual std::unique_ptr<IScreenCopy> OpenScreenCopy(const PixelRect& area, CallFailure* failure) = 0;
    // The screen-cast portal as a frame source (not built yet).
    virtual bool ScreenCastSupported() = 0;

    // A frameless, topmost, click-through window of the magnifier, reporting to events. UI thread.
    virtual std::unique_ptr<IOverlayWindow> CreateOverlayWindow(OverlayEvents events,
                                                                CallFailure* setupFailure) = 0;
    // Calls changed on the UI thread when a compositing manager starts or stops blending (one that
    // suspends itself for a full-screen game included), while the watch lives. Null when it cannot be
    // followed; failure says why. UI thread.
    virtual std::unique_ptr<ICompositorWatch> WatchCompositing(std::function<void(bool running)> changed,
                                                               CallFailure* failure) = 0;

    // The key state for the calling thread; never null (a state that cannot be read fails each Read).
    virtual std::unique_ptr<IKeyState> OpenKeyState() = 0;

    // Every pointer moves at ratio times its usual speed until the object goes, which puts each one back
    // as the user had it. Null when nothing can be slowed; failure says why (also when some pointers
    // were slowed and one failed). UI thread.
    virtual std::unique_ptr<IPointerSlowdown> SlowPointers(double ratio, PointerFailureSink laterFailures,
                                                           CallFailure* failure) = 0;
};

// The back end in use.
IBackend& Backend();
// For tests: uses this back end from now on; null returns to the loader's choice.
void SetBackend(std::unique_ptr<IBackend> backend);

}  // namespace platform
