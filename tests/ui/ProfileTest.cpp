// The Profile page's view model over a magnifier of fake windows: what each edit writes and hands to
// the magnifier, the arrow buttons' rhythm, and what the poll brings back.
#include "ui/Profile.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "TwoDisplayMagnifier.h"
#include "options/OptionCatalogue.h"
#include "support/LogFile.h"

namespace {

// Each test gets a fresh fake two-display world and a fresh page. SetUp builds the page after the
// world exists, and TearDown drops it first, so the page never outlives the fake magnifier it
// drives.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { page = std::make_unique<Profile>(); }
    void TearDown() override { page.reset(); }

    TwoDisplayMagnifier world;
    // A reference into the world's fake display, so the assertions read back exactly what the
    // page's calls handed to the magnifier.
    MagnifierDisplay& d = world.d;
    std::unique_ptr<Profile> page;
};

TEST_F(ProfileTest, DisplaysAndFirstLoad) {
    ASSERT_EQ(page->DisplayNames().size(), 2u);
    EXPECT_TRUE(page->IsMultiDisplay());
    EXPECT_EQ(page->FirstDisplay(), QStringLiteral("HDMI-1"));
    // Current() points at the live page here; after the reset at the end of the test it must
    // return null.
    EXPECT_EQ(Profile::Current(), page.get());
    // The offset (0, 0) still makes its text and is written back: the cache starts off every pixel.
    QSignalSpy text(page.get(), &Profile::SrcOffsetChanged);
    // OnLoaded emits SrcOffsetChanged and writes "[0, 0]" even though the offset never moved from
    // zero.
    page->OnLoaded();
    EXPECT_EQ(page->SrcOffset(), QStringLiteral("0, 0"));
    EXPECT_GE(text.size(), 1);
    EXPECT_EQ(options::profileSrcOffset.Text(), "[0, 0]");
    // The selectors pass their choice on: written and handed to the magnifier.
    page->SetTargetDisplaySelected(QStringLiteral("DP-2"));
    EXPECT_EQ(options::profileTargetDisplay.Text(), "DP-2");
    // The option keeps the name while the magnifier gets the index: DP-2 is second in the display
    // list, so index 1.
    EXPECT_EQ(d.targetIndex, 1);
    page->SetSrcDisplaySelected(QStringLiteral("DP-2"));
    EXPECT_EQ(options::profileSrcDisplay.Text(), "DP-2");
    EXPECT_EQ(d.sourceIndex, 1);
    page.reset();
    EXPECT_EQ(Profile::Current(), nullptr);
}

TEST_F(ProfileTest, HeldArrowStepsUpAndAPauseStartsAgain) {
    page->OnLoaded();
    // A repeat every 50 ms for four seconds: 1 px for the first second, then 3, 4, 5, 6, then 11.
    std::vector<int> steps;
    // Click i is sent at 100000 + 50 i ms, so the last click, i = 80, lands at 104000, and now
    // ends at 104050 after the loop's final increment.
    uint32_t now = 100000;
    double before = page->SrcOffsetX();
    for (int i = 0; i <= 80; ++i, now += 50) {
        page->OnArrowClickAt(QStringLiteral("right"), now);
        // The per-click step is the change in X since the previous click, truncated to whole
        // pixels.
        steps.push_back(static_cast<int>(page->SrcOffsetX() - before));
        before = page->SrcOffsetX();
    }
    // Click i measures the series up to click i - 1: 50 (i - 1) ms.
    const std::pair<int, int> expected[] = {{1, 1},  {21, 1}, {22, 3}, {30, 3},  {31, 4},
                                            {41, 5}, {51, 6}, {60, 6}, {62, 11}, {80, 11}};
    // The streamed click index names the failing entry in the test output.
    for (const auto& [click, step] : expected) EXPECT_EQ(steps[static_cast<size_t>(click)], step) << click;
    page->OnArrowClickAt(QStringLiteral("left"), now + 100);  // a pause of 100 ms: a new series
    EXPECT_EQ(static_cast<int>(before - page->SrcOffsetX()), 1);
    page->OnArrowClickAt(QStringLiteral("down"), now + 150);
    // The lower-case "down" moved Y by 1; "Down" matches no tag, so Y stays at 1.
    page->OnArrowClickAt(QStringLiteral("Down"), now + 200);  // tags are exact
    EXPECT_EQ(page->SrcOffsetY(), 1);
    // The magnifier receives the page's X offset as an integer pixel count.
    EXPECT_EQ(d.sourceOffset.x, static_cast<int>(page->SrcOffsetX()));
    page->OnResetSourceOffset();
    EXPECT_EQ(options::profileSrcOffset.Text(), "[0, 0]");
    EXPECT_EQ(d.sourceOffset, (IntPair{0, 0}));
}

TEST_F(ProfileTest, EditsWriteTheirOptionAndReachTheMagnifier) {
    // 250.7 is truncated to 250 when written. The label shows it divided by 100 with one decimal:
    // x2.5.
    page->SetMagnificationFactor(250.7);
    EXPECT_EQ(options::profileMagnificationFactor.Text(), "250");
    EXPECT_EQ(page->MagnificationFactorStr(), QStringLiteral("x2.5"));
    EXPECT_EQ(d.magnification, 250);
    // The mask distance is shown in thousandths with three decimals: 490 becomes 0.490.
    page->SetMaskDist(490);
    EXPECT_EQ(page->MaskDistStr(), QStringLiteral("0.490"));
    page->OnMaskShapeClick(QStringLiteral("Circle"));
    EXPECT_TRUE(page->IsMaskSelected(1));
    EXPECT_TRUE(page->AreMaskSettingsShown());
    EXPECT_EQ(d.maskType, 1);
    page->OnMaskShapeClick(QStringLiteral("None"));
    EXPECT_FALSE(page->AreMaskSettingsShown());
    page->OnTargetFullscreen();
    // Fullscreen writes 100000 for both sides in thousandths, and the label shows 100, 100.
    EXPECT_EQ(options::profileTargetSize.Text(), "[100000, 100000]");
    EXPECT_EQ(page->TargetSizeStr(), QStringLiteral("100, 100"));
    page->SetTargetOffsetX(-12.5);
    EXPECT_EQ(options::profileTargetOffset.Text(), "[-12500, 0]");
    // 3.14159 becomes 3141.59 thousandths and is truncated to 3141, not rounded to 3142.
    page->SetTargetOffsetX(3.14159);  // a slider's value: cut to thousandths
    EXPECT_EQ(options::profileTargetOffset.Text(), "[3141, 0]");
    page->SetTargetOffsetX(-12.5);
    // The label shows whole units, so -12500 thousandths reads -12.
    EXPECT_EQ(page->TargetOffsetStr(), QStringLiteral("-12, 0"));
    page->OnOuterColorChanged(QColor(127, 0, 255, 255));
    // Each channel is written as its value over 255 with six decimals; 127 / 255 gives 0.498039.
    EXPECT_EQ(options::profileMaskOuterColor.Text(), "[0.498039, 0.000000, 1.000000, 1.000000]");
    page->SetMagnificationMouseAdjust(false);
    // A boolean option is written as "0" or "1".
    EXPECT_EQ(options::profileMagnificationMouseAdjust.Text(), "0");
}

TEST_F(ProfileTest, HoldModeHidesAShownViewAndThePollBringsBackTheMagnifiersChanges) {
    d.SetVisible(true);
    d.layerAlpha = 255;
    // The fake is visible at full alpha, so the page reports a fully shown view.
    EXPECT_TRUE(page->MagnifierVisibleFull());
    QSignalSpy hidden(page.get(), &Profile::MagnifierHiddenChanged);
    page->SetMagnificationHold(true);
    EXPECT_FALSE(d.visible);
    EXPECT_TRUE(page->MagnifierHidden());
    EXPECT_EQ(hidden.size(), 1);
    page->SetMagnificationHold(false);
    // Releasing the hold emits no second MagnifierHiddenChanged.
    EXPECT_EQ(hidden.size(), 1);

    // The magnifier changed by itself (wheel, editor drag, clamped size, another display).
    d.magnification = 340;
    d.targetOffset = {700, -49999};
    d.targetSize = {100000, 5000};
    d.sourceOffset = {-3, 8};
    d.SelectTargetDisplay(u"DP-2", false);
    // Half alpha on a visible view is what makes MagnifierVisiblePart true after the poll.
    d.layerAlpha = 128;
    d.visible = true;
    QSignalSpy part(page.get(), &Profile::MagnifierVisiblePartChanged);
    page->PollMagnifier();
    EXPECT_EQ(options::profileMagnificationFactor.Text(), "340");
    EXPECT_EQ(options::profileTargetOffset.Text(), "[700, -49999]");  // exact over the whole range
    EXPECT_EQ(options::profileTargetSize.Text(), "[100000, 5000]");
    EXPECT_EQ(options::profileSrcOffset.Text(), "[-3, 8]");
    EXPECT_EQ(options::profileTargetDisplay.Text(), "DP-2");
    EXPECT_EQ(page->TargetDisplaySelected(), QStringLiteral("DP-2"));
    EXPECT_TRUE(page->MagnifierVisiblePart());
    EXPECT_EQ(part.size(), 1);
    // The check covers all 100001 offsets from -50000 to 50000; ASSERT stops at the first mismatch
    // instead of flooding the output.
    for (int v = -50000; v <= 50000; ++v) {
        d.targetOffset = {v, 0};
        page->PollMagnifier();
        ASSERT_EQ(options::profileTargetOffset.Text(), "[" + std::to_string(v) + ", 0]");
    }
}

TEST_F(ProfileTest, TheDisplayListFollowsMonitorsThatComeAndGoAndNeverWritesAFallback) {
    // DP-2 is chosen before OnLoaded, so the written option is the one the unplug below must leave
    // untouched.
    page->SetTargetDisplaySelected(QStringLiteral("DP-2"));
    page->OnLoaded();
    const std::vector<MonitorEntry> three{{11, {0, 0, 1920, 1080}, u"HDMI-1"},
                                          {33, {1920, 0, 3200, 1024}, u"DP-3"},
                                          {22, {3200, 0, 5120, 1080}, u"DP-2"}};
    std::vector<MonitorEntry> now = three;
    // The lambda captures now by reference, so reassigning now later changes the monitors
    // MonitorList reports.
    MonitorList::SetProvider([&now] { return now; });
    auto* backend = dynamic_cast<platform::NullBackend*>(&platform::Backend());
    ASSERT_NE(backend, nullptr);
    // Each monitor's UTF-16 name is converted to UTF-8 for the backend, so backend and MonitorList
    // describe the same set of monitors.
    auto outputs = [&backend](const std::vector<MonitorEntry>& monitors) {
        std::vector<platform::MonitorInfo> infos;
        for (const MonitorEntry& m : monitors) {
            infos.push_back({m.handle, m.bounds, QString::fromStdU16String(m.deviceName).toStdString()});
        }
        backend->ChangeMonitors(std::move(infos));
    };
    QSignalSpy listChanged(page.get(), &Profile::DisplayNamesChanged);
    outputs(three);
    d.OnMonitorsChanged();
    // Backend, then fake display, then poll: only the poll updates the page's list and emits
    // DisplayNamesChanged.
    page->PollMagnifier();
    ASSERT_EQ(listChanged.size(), 1);
    ASSERT_EQ(page->DisplayNames().size(), 3u);
    EXPECT_EQ(page->DisplayNames()[1]->DeviceName(), QStringLiteral("DP-3"));  // chosen at once
    page->SetSrcDisplaySelected(QStringLiteral("DP-3"));
    // DP-3 is second in the provider's vector, so the magnifier gets index 1.
    EXPECT_EQ(d.sourceIndex, 1);
    // DP-2 unplugged: the view falls back to the first display, the page's list follows, nothing is
    // written.
    now = {three[0], three[1]};
    outputs(now);
    d.OnMonitorsChanged();
    page->PollMagnifier();
    EXPECT_EQ(listChanged.size(), 2);
    EXPECT_EQ(page->DisplayNames().size(), 2u);
    EXPECT_EQ(d.targetIndex, 0);
    // The fallback to index 0 lives only in the magnifier; the option and the selector still name
    // DP-2.
    EXPECT_EQ(options::profileTargetDisplay.Text(), "DP-2");
    EXPECT_EQ(page->TargetDisplaySelected(), QStringLiteral("DP-2"));
    page->PollMagnifier();  // no change: the list stays as it is
    EXPECT_EQ(listChanged.size(), 2);
}

TEST_F(ProfileTest, ATipThatIsNotThereIsLogged) {
    // The LogFile is created before the call so that it captures the line logged.
    LogFile log;
    page->OnTipMissing(QStringLiteral("tipSource"));
    // The missing tip's name is logged with "Content" appended, exactly once.
    EXPECT_EQ(log.Find("[APP] FindName <tipSourceContent> failed").size(), 1u);
}

}  // namespace
