// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "platform/x11/XConnection.h"

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using platform::x11::XConnection;

// No client makes windows with ids this high.
constexpr Window kNoWindow = 0x1FFFFFF;

// The error keeps the name that was current when its request was sent. The later Name("XSync")
// does not relabel it, and mapping the root raises no error.
TEST(XConnectionTest, ErrorsCarryTheNameOfTheFailingCall) {
    XConnection c = XConnection::Open();
    ASSERT_TRUE(c);
    c.Name("XMapWindow root");
    XMapWindow(c.display(), c.root());
    c.Name("XMapWindow missing");
    XMapWindow(c.display(), kNoWindow);
    c.Name("XSync");
    const auto e = c.Sync();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->call, "XMapWindow missing");
    EXPECT_EQ(e->code, BadWindow);
    // Sync hands the pending error over, so nothing is left for a second take or a second sync.
    EXPECT_FALSE(c.TakeError()) << "an error is taken once";
    EXPECT_FALSE(c.Sync());
}

// XGetGeometry waits for its reply, so its error has already been handled when it returns:
// TakeError needs no Sync. The error code is BadDrawable because the request takes a drawable.
TEST(XConnectionTest, ErrorsOfCallsWithReplyAreKnownAtOnce) {
    XConnection c = XConnection::Open();
    ASSERT_TRUE(c);
    c.Name("XGetGeometry");
    Window root;
    int x, y;
    unsigned w, h, b, depth;
    EXPECT_FALSE(XGetGeometry(c.display(), kNoWindow, &root, &x, &y, &w, &h, &b, &depth));
    const auto e = c.TakeError();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->call, "XGetGeometry");
    EXPECT_EQ(e->code, BadDrawable);
}

TEST(XConnectionTest, ErrorsReadWithTheEventsAreCaughtToo) {
    XConnection c = XConnection::Open();
    ASSERT_TRUE(c);
    c.Name("XMapWindow");
    XMapWindow(c.display(), kNoWindow);
    // XFlush sends the request without waiting. The error only comes in when XPending reads from
    // the connection, so the loop polls for up to three seconds.
    XFlush(c.display());
    std::optional<platform::x11::XRequestError> e;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!e && std::chrono::steady_clock::now() < deadline) {
        XPending(c.display());
        e = c.TakeError();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(e);
    EXPECT_EQ(e->call, "XMapWindow");
}

// An extension's error codes start at the base returned by its query, so the expected code is that
// base plus the extension's own error number.
TEST(XConnectionTest, ErrorsOfExtensionsAreCaughtToo) {
    XConnection c = XConnection::Open();
    ASSERT_TRUE(c);
    Display* d = c.display();
    int events = 0, fixesErrors = 0, damageErrors = 0, major = 0, minor = 0;
    ASSERT_TRUE(XFixesQueryExtension(d, &events, &fixesErrors) && XFixesQueryVersion(d, &major, &minor));
    ASSERT_TRUE(XDamageQueryExtension(d, &events, &damageErrors) && XDamageQueryVersion(d, &major, &minor));

    c.Name("XFixesDestroyRegion");
    // kNoWindow is used here as a region id that does not exist.
    XFixesDestroyRegion(d, kNoWindow);
    auto e = c.Sync();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->call, "XFixesDestroyRegion");
    EXPECT_EQ(e->code, fixesErrors + BadRegion);

    c.Name("XDamageDestroy");
    XDamageDestroy(d, kNoWindow);
    e = c.Sync();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->call, "XDamageDestroy");
    EXPECT_EQ(e->code, damageErrors + BadDamage);
}

TEST(XConnectionTest, ErrorsStayOnTheirConnection) {
    XConnection a = XConnection::Open();
    XConnection b = XConnection::Open();
    ASSERT_TRUE(a && b);
    a.Name("XMapWindow");
    XMapWindow(a.display(), kNoWindow);
    XFlush(a.display());
    // Another connection's Sync sees nothing of the error that a sent.
    EXPECT_FALSE(b.Sync());
    // The pending error moves with the connection, and the moved-from one tests false.
    XConnection moved = std::move(a);
    EXPECT_FALSE(a);
    const auto e = moved.Sync();
    ASSERT_TRUE(e) << "the error was lost in the move";
    EXPECT_EQ(e->code, BadWindow);
}

// Threads that open and close connections at once: a closed connection's freed Display may be given to
// another thread's new one while the first is still being unregistered. Every error still reaches the
// connection whose request caused it.
TEST(XConnectionTest, ConnectionsOpenedAndClosedOnSeveralThreadsKeepTheirErrors) {
    std::atomic<int> wrong{0};
    // Each pass opens a fresh connection. A failure counts when the open fails, which also stops
    // that thread, or when the error taken lacks this thread's name or BadWindow.
    auto churn = [&wrong](const char* name) {
        for (int i = 0; i < 150; ++i) {
            XConnection c = XConnection::Open();
            if (!c) {
                ++wrong;
                return;
            }
            c.Name(name);
            XWindowAttributes a;
            XGetWindowAttributes(c.display(), kNoWindow, &a);
            const auto e = c.TakeError();
            if (!e || e->call != name || e->code != BadWindow) ++wrong;
        }
    };
    std::thread one(churn, "first thread's call");
    std::thread two(churn, "second thread's call");
    // The main thread churns alongside the two others.
    churn("main thread's call");
    one.join();
    two.join();
    EXPECT_EQ(wrong, 0);
}

// The child closes a connection with an unread error. It then leaves through _Exit, skipping exit
// handlers, and exits with 2 when no connection opens, so only a clean close yields 0.
TEST(XConnectionDeathTest, AnErrorUnreadAtCloseDoesNotEndTheProgram) {
    EXPECT_EXIT(
        {
            {
                XConnection c = XConnection::Open();
                if (!c) std::_Exit(2);
                XMapWindow(c.display(), kNoWindow);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
