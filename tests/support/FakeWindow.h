/*
 * Stands in for an overlay window: each geometry, shape and visibility call only updates public
 * fields that tests read back or set directly, and the client area is derived from rect minus
 * frame and caption.
 */
#pragma once
// A window that only remembers where it was put, for the magnifier's geometry.

#include <vector>

#include "platform/OverlayWindow.h"

class FakeWindow : public platform::IOverlayWindow {
public:
    explicit FakeWindow(uint64_t id = 0) : id_(id) {}
    void SetGeometry(const platform::PixelRect& r, bool show) override {
        rect = r;
        // Sticky: a call with show false never hides a shown window; only Hide does.
        shown = shown || show;
        ++geometryCalls;
    }
    void MoveTo(int left, int top, bool show) override {
        // Keeps the current width and height, and is not counted in geometryCalls.
        rect = {left, top, left + rect.width(), top + rect.height()};
        shown = shown || show;
    }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    bool IsShown() const override { return shown; }
    platform::PixelRect WindowRect() const override { return rect; }
    platform::PixelRect ClientRect() const override {
        // Example: rect {572, 300, 1348, 760} with frame 4 and caption 20 gives {576, 324, 1344,
        // 756}, which is 768 by 432.
        return {rect.left + frame, rect.top + frame + caption, rect.right - frame, rect.bottom - frame};
    }
    uint64_t NativeId() const override { return id_; }
    void SetShape(std::vector<platform::PixelRect> parts) override { shape = std::move(parts); }

    platform::PixelRect rect{};
    bool shown = false;
    int geometryCalls = 0;
    int frame = 0, caption = 0;
    std::vector<platform::PixelRect> shape;  // empty: the whole window shows

private:
    uint64_t id_;
};
