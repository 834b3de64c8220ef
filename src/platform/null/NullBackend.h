#pragma once
// The back end without a desktop: a fixed list of monitors, screen copies of a synthetic picture,
// overlay windows that only remember, no keys down, a pointer speed ratio kept in memory. Tests configure it.

#include <functional>
#include <memory>
#include <vector>

#include "platform/Backend.h"
#include "platform/null/NullScreenCopy.h"

namespace platform {

class NullBackend final : public IBackend {
public:
    NullBackend();

    const char* Name() const override { return "null"; }
    std::vector<MonitorInfo> Monitors(CallFailure* failure) override;
    std::vector<OutputInfo> Outputs(CallFailure* failure) override;
    std::unique_ptr<IMonitorWatch> WatchMonitors(std::function<void()> changed, CallFailure*) override;
    // Replaces the monitors and tells every live watch, as an unplug or a new output would.
    void ChangeMonitors(std::vector<MonitorInfo> now);
    uint64_t ActiveWindow(CallFailure*) override { return activeWindow; }
    std::unique_ptr<IWindowGeometry> WindowGeometry(QWindow* window) override;
    std::unique_ptr<IScreenCopy> OpenScreenCopy(const PixelRect& area, CallFailure* failure) override;
    bool ScreenCastSupported() override { return false; }
    std::unique_ptr<IOverlayWindow> CreateOverlayWindow(OverlayEvents events,
                                                        CallFailure* setupFailure) override;
    std::unique_ptr<ICompositorWatch> WatchCompositing(std::function<void(bool)> changed,
                                                       CallFailure*) override;
    // Starts or stops the compositing manager and tells every live watch.
    void SetCompositing(bool running);
    std::unique_ptr<IKeyState> OpenKeyState() override;
    std::unique_ptr<IPointerSlowdown> SlowPointers(double ratio, PointerFailureSink laterFailures,
                                                   CallFailure* failure) override;

    // What tests set.
    std::vector<MonitorInfo> monitors;
    uint64_t activeWindow = 0;
    bool compositing = false;
    // The pointers' speed ratio: 1 unless a slowdown lives.
    double pointerRatio = 1.0;
    NullScreenCopy::Picture picture;
    // A screen copy fails to open with this failure while it is set.
    CallFailure openFailure;
    // Every screen copy opened so far, for tests to drive (owned by whoever opened it: valid while
    // that owner keeps it).
    std::vector<NullScreenCopy*> screenCopies;
    int overlayWindows = 0;

private:
    struct Watch;
    struct CompositorWatch;
    std::vector<Watch*> watches_;
    std::vector<CompositorWatch*> compositorWatches_;
};

}  // namespace platform
