/*
 * Serves the platform interface without a desktop. It offers one 1920x1080 monitor with handle 1
 * named "screen" until tests replace it, screen copies drawn from a pattern function, a key state
 * with nothing down, empty window geometry, and a pointer slowdown that only writes a ratio field.
 * Monitor and compositing watches add themselves to the back end's lists when built and remove
 * themselves when destroyed. ChangeMonitors and SetCompositing call each watch registered at that
 * moment. Opened screen copies are kept as raw pointers, so tests can drive them while their
 * owners keep them.
 */
#include "platform/null/NullBackend.h"

#include <algorithm>

#include "platform/null/NullOverlayWindow.h"

namespace platform {
namespace {

// The blocks of the tests' pattern, 24 pixels wide, as B, G, R, X.
uint32_t Pattern(int x, int y, int) {
    // Integer division keeps the colour constant over each 24x24 block: x from 0 to 23 gives bx 0,
    // and x 24 starts bx 1. The third parameter is ignored, so the picture does not change with
    // it.
    const uint32_t bx = static_cast<uint32_t>(x / 24), by = static_cast<uint32_t>(y / 24);
    const uint32_t r = (bx * 47) % 256, g = (by * 83) % 256, b = (bx * 13 + by * 29) % 256;
    return (r << 16) | (g << 8) | b;
}

class NoKeys final : public IKeyState {
public:
    bool Read(KeySnapshot& snapshot) override {
        // Each Read succeeds with a default snapshot, so TakeError never has an error to give.
        snapshot = {};
        return true;
    }
    KeyStateError TakeError() override { return {}; }
};

class NoWindow final : public IWindowGeometry {
public:
    PixelRect WindowRect() const override { return {}; }
    uint64_t NativeId() const override { return 0; }
};

}  // namespace

NullBackend::NullBackend() : monitors{{1, {0, 0, 1920, 1080}, "screen"}}, picture(Pattern) {}

std::vector<MonitorInfo> NullBackend::Monitors(CallFailure*) { return monitors; }

std::vector<OutputInfo> NullBackend::Outputs(CallFailure*) {
    std::vector<OutputInfo> out;
    // Each monitor is reported as an attached output under its own name and bounds, with the last
    // field left at its default.
    for (const MonitorInfo& m : monitors) out.push_back({m.deviceName, true, m.bounds, {}});
    return out;
}

std::unique_ptr<IWindowGeometry> NullBackend::WindowGeometry(QWindow*) {
    return std::make_unique<NoWindow>();
}

std::unique_ptr<IScreenCopy> NullBackend::OpenScreenCopy(const PixelRect& area, CallFailure* failure) {
    // While openFailure is set, every open fails; the failure is copied out only when the caller
    // passed somewhere to put it.
    if (openFailure) {
        if (failure != nullptr) *failure = openFailure;
        return nullptr;
    }
    auto copy = std::make_unique<NullScreenCopy>(area, picture);
    // Recorded before ownership passes to the caller; the entry is only usable while that caller
    // keeps the copy.
    screenCopies.push_back(copy.get());
    return copy;
}

std::unique_ptr<IOverlayWindow> NullBackend::CreateOverlayWindow(OverlayEvents events, CallFailure*) {
    // The counter is pre-incremented, so ids run 1001, 1002, … and each overlay window gets its
    // own.
    return std::make_unique<NullOverlayWindow>(static_cast<uint64_t>(1000 + ++overlayWindows),
                                               std::move(events));
}

std::unique_ptr<IKeyState> NullBackend::OpenKeyState() { return std::make_unique<NoKeys>(); }

namespace {

class NullSlowdown final : public IPointerSlowdown {
public:
    // Saves the ratio in force and writes the new one; the destructor writes back the value seen
    // at construction.
    NullSlowdown(double* ratio, double value) : ratio_(ratio), before_(*ratio) { *ratio = value; }
    ~NullSlowdown() override { *ratio_ = before_; }
    int SlowedPointers() const override { return 1; }

private:
    double* ratio_;
    double before_;
};

}  // namespace

std::unique_ptr<IPointerSlowdown> NullBackend::SlowPointers(double ratio, PointerFailureSink, CallFailure*) {
    // Never fails: the failure sink and the failure out-parameter are not used.
    return std::make_unique<NullSlowdown>(&pointerRatio, ratio);
}

struct NullBackend::Watch final : IMonitorWatch {
    Watch(NullBackend* b, std::function<void()> c) : backend(b), changed(std::move(c)) {
        // The watch reaches the back end again in its destructor, so the back end must outlive
        // every watch it hands out.
        backend->watches_.push_back(this);
    }
    ~Watch() override { std::erase(backend->watches_, this); }
    NullBackend* backend;
    std::function<void()> changed;
};

std::unique_ptr<IMonitorWatch> NullBackend::WatchMonitors(std::function<void()> changed, CallFailure*) {
    return std::make_unique<Watch>(this, std::move(changed));
}

void NullBackend::ChangeMonitors(std::vector<MonitorInfo> now) {
    monitors = std::move(now);
    // Iterates over a copy, so a callback that creates or destroys a watch does not disturb the
    // loop; a watch added during the call is not told.
    const std::vector<Watch*> watches = watches_;
    for (Watch* w : watches) w->changed();
}

struct NullBackend::CompositorWatch final : ICompositorWatch {
    CompositorWatch(NullBackend* b, std::function<void(bool)> c) : backend(b), changed(std::move(c)) {
        backend->compositorWatches_.push_back(this);
    }
    ~CompositorWatch() override { std::erase(backend->compositorWatches_, this); }
    NullBackend* backend;
    std::function<void(bool)> changed;
};

std::unique_ptr<ICompositorWatch> NullBackend::WatchCompositing(std::function<void(bool)> changed,
                                                                CallFailure*) {
    return std::make_unique<CompositorWatch>(this, std::move(changed));
}

void NullBackend::SetCompositing(bool running) {
    // Only a real change notifies; setting the same state again calls nobody.
    if (running == compositing) return;
    compositing = running;
    const std::vector<CompositorWatch*> watches = compositorWatches_;
    for (CompositorWatch* w : watches) w->changed(running);
}

}  // namespace platform
