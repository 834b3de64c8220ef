// The copy built from the windows' contents alone, as it runs where the root holds no picture (rootless
// XWayland): every pixel comes from the top-level windows in stacking order, the program's own are left
// out, the root is never read, and a window's drawing, death or move makes the next frame.
#include "platform/x11/WindowScreenCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "PixelRectPrinter.h"
#include "TestWindow.h"

namespace {

using platform::IScreenCopy;
using platform::PixelRect;
using platform::WindowScreenCopy;
using Result = IScreenCopy::Result;

constexpr PixelRect kArea{100, 100, 500, 400};

uint32_t PixelAt(const IScreenCopy& c, int x, int y) {
    const uint8_t* p =
        c.pixels() + static_cast<size_t>(y - c.area().top) * c.stride() + (x - c.area().left) * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

Result GrabUntilNew(IScreenCopy& c) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    Result r = c.Grab();
    while (r == Result::NoChange && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r = c.Grab();
    }
    return r;
}

TEST(WindowsOnlyCopy, BuildsTheAreaFromTheWindowsAndFollowsThem) {
    // The root of Xvfb has a picture: painted over by a window that is then left out as the program's
    // own, what shows through must be the windows under it, and the root's paint nowhere.
    TestWindow backdrop{{0, 0, 1920, 1080}};
    auto lower = std::make_unique<TestWindow>(PixelRect{0, 0, 300, 300});
    TestWindow upper{{200, 150, 600, 450}};
    TestWindow own{{150, 150, 250, 250}};
    ASSERT_TRUE(backdrop.shown() && lower->shown() && upper.shown() && own.shown());
    ASSERT_TRUE(TestWindow::RgbVisual(own.display()));

    platform::CallFailure failure;
    auto detected = WindowScreenCopy::Create(kArea, &failure);
    ASSERT_TRUE(detected) << failure.call;
    EXPECT_FALSE(detected->windowsOnly()) << "Xvfb's root holds a picture";
    detected.reset();

    auto copy = WindowScreenCopy::Create(kArea, &failure, WindowScreenCopy::Source::WindowsOnly);
    ASSERT_TRUE(copy) << failure.call;
    ASSERT_TRUE(copy->windowsOnly());
    copy->SetOwnWindows({own.id(), backdrop.id()});
    copy->SetIgnoredAreas({{150, 150, 250, 250}});  // taken as no more than a hint here
    // Drawn once the copy keeps the windows' contents (a game draws every frame anyway).
    backdrop.Fill({0, 0, 1920, 1080}, 0x0000FF);
    lower->Fill({0, 0, 300, 300}, 0x123456);
    upper.Fill({200, 150, 600, 450}, 0xA0C0E0);
    own.Fill({150, 150, 250, 250}, 0xFF00FF);
    ASSERT_EQ(copy->Grab(), Result::NewFrame);
    struct Point {
        int x, y;
        uint32_t rgb;
    } const points[] = {
        {100, 100, 0x123456}, {199, 200, 0x123456},  // the lower window, also under ours
        {200, 200, 0xA0C0E0}, {499, 399, 0xA0C0E0},  // the upper one over it
        {299, 140, 0x123456}, {300, 140, 0x000000},  // no window there: never the root's paint
    };
    for (const Point& p : points) EXPECT_EQ(PixelAt(*copy, p.x, p.y), p.rgb) << p.x << ", " << p.y;

    // A drawing in a window makes a frame with just its part.
    upper.Fill({400, 300, 450, 350}, 0x0F1E2D);
    ASSERT_EQ(GrabUntilNew(*copy), Result::NewFrame);
    EXPECT_EQ(PixelAt(*copy, 420, 320), 0x0F1E2Du);
    EXPECT_EQ(PixelAt(*copy, 460, 320), 0xA0C0E0u);
    ASSERT_EQ(copy->changedParts().size(), 1u);
    EXPECT_TRUE(copy->changedParts()[0].Contains({300, 200, 350, 250}))
        << testing::PrintToString(copy->changedParts()[0]);

    // A window that goes: what it covered shows what is under it, and the program's windows stay out.
    lower.reset();
    ASSERT_EQ(GrabUntilNew(*copy), Result::NewFrame) << copy->TakeFailure().call;
    EXPECT_EQ(PixelAt(*copy, 250, 200), 0xA0C0E0u);
    EXPECT_NE(PixelAt(*copy, 150, 150), 0xFF00FFu);
    EXPECT_NE(PixelAt(*copy, 150, 150), 0x0000FFu);
}

}  // namespace
