/*
 * Implements the backend interface for X11 by handing each request to an X11-specific class or
 * function; the backend itself keeps no state. A screen copy is first tried with the
 * Composite-based copy that can see under the program's own windows, and falls back to the plain
 * screen grabber, which is told why. Screen casting is reported as unsupported.
 */
#include "platform/x11/X11Backend.h"

#include "platform/x11/Monitors.h"
#include "platform/x11/NativeWindowGeometry.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowScreenCopy.h"
#include "platform/x11/X11CompositorWatch.h"
#include "platform/x11/X11KeyState.h"
#include "platform/x11/X11MonitorWatch.h"
#include "platform/x11/X11OverlayWindow.h"
#include "platform/x11/X11PointerSlowdown.h"

namespace platform {
namespace {

class X11Backend final : public IBackend {
public:
    const char* Name() const override { return "x11"; }
    std::vector<MonitorInfo> Monitors(CallFailure* failure) override { return EnumerateMonitors(failure); }
    std::vector<OutputInfo> Outputs(CallFailure* failure) override { return EnumerateOutputs(failure); }
    std::unique_ptr<IMonitorWatch> WatchMonitors(std::function<void()> changed,
                                                 CallFailure* failure) override {
        return X11MonitorWatch::Create(std::move(changed), failure);
    }
    uint64_t ActiveWindow(CallFailure* failure) override { return platform::ActiveWindow(failure); }
    std::unique_ptr<IWindowGeometry> WindowGeometry(QWindow* window) override {
        return std::make_unique<NativeWindowGeometry>(window);
    }
    std::unique_ptr<IScreenCopy> OpenScreenCopy(const PixelRect& area, CallFailure* failure) override {
        // The Composite copy's failure is kept in why, never in failure: the caller hears of it
        // only through the grabber's fallback reason, and failure is passed to the grabber alone.
        CallFailure why;
        if (auto copy = WindowScreenCopy::Create(area, &why)) return copy;
        // Without the Composite extension: the screen as shown, the program's windows in it.
        auto screen = ScreenGrabber::Create(area, failure);
        if (screen) screen->SetFallbackReason(std::move(why));
        return screen;
    }
    bool ScreenCastSupported() override { return false; }
    std::unique_ptr<IOverlayWindow> CreateOverlayWindow(OverlayEvents events,
                                                        CallFailure* setupFailure) override {
        auto w = std::make_unique<X11OverlayWindow>();
        w->SetEvents(std::move(events));
        // The window is returned even when its setup failed; the setup failure is handed out only
        // to a caller that passed a non-null pointer.
        if (setupFailure != nullptr) *setupFailure = w->TakeSetupFailure();
        return w;
    }
    std::unique_ptr<ICompositorWatch> WatchCompositing(std::function<void(bool)> changed,
                                                       CallFailure* failure) override {
        return X11CompositorWatch::Create(std::move(changed), failure);
    }
    std::unique_ptr<IKeyState> OpenKeyState() override { return OpenX11KeyState(); }
    std::unique_ptr<IPointerSlowdown> SlowPointers(double ratio, PointerFailureSink laterFailures,
                                                   CallFailure* failure) override {
        return X11PointerSlowdown::Create(ratio, std::move(laterFailures), failure);
    }
};

}  // namespace

// A new backend on each call; the instances share nothing.
std::unique_ptr<IBackend> MakeX11Backend() { return std::make_unique<X11Backend>(); }

}  // namespace platform
