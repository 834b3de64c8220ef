#pragma once
// The screen copy that leaves out the program's own windows: the source rectangle as the screen shows
// it, except under the program's windows, where it is built from the contents of the other top-level
// windows in stacking order (Composite extension). Where no compositing manager runs, the root's
// children are redirected automatically while this copy lives. XDamage on the root and on the windows
// under the program's own says when anything changed; only the watched parts are copied again.
// Where the root holds no picture (rootless XWayland, whose windows each live in a buffer of their own),
// the whole area is built from the windows' contents and the root is never read. One thread at a time.

#include <memory>

#include "platform/IScreenCopy.h"

namespace platform {

class WindowScreenCopy final : public IScreenCopy {
public:
    // area: in pixels of the virtual desktop, inside the screen. Null on failure, with the failing call
    // (XCompositeQueryExtension when the server has no Composite extension).
    enum class Source { Detect, ScreenAndWindows, WindowsOnly };
    static std::unique_ptr<WindowScreenCopy> Create(const PixelRect& area, CallFailure* failure,
                                                    Source source = Source::Detect);
    // The whole area is built from the windows' contents (the root holds no picture).
    bool windowsOnly() const;
    WindowScreenCopy(const WindowScreenCopy&) = delete;
    WindowScreenCopy& operator=(const WindowScreenCopy&) = delete;
    ~WindowScreenCopy() override;

    Result Grab() override;
    CallFailure TakeFailure() override;
    void SetIgnoredAreas(std::vector<PixelRect> areas) override;
    void SetOwnWindows(std::vector<uint64_t> ids) override;
    void SetWatchedAreas(std::vector<PixelRect> areas) override;
    const std::vector<PixelRect>& changedParts() const override;
    int EventFd() const override;
    bool ReadyToWait() override;
    bool SeesUnderOwnWindows() const override { return true; }
    bool TakeUnreadableWindow() override;
    bool TakeOverlayShownDirectly() override;
    const PixelRect& area() const override;
    const uint8_t* pixels() const override;
    int stride() const override;

    struct Impl;
    explicit WindowScreenCopy(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
