/*
 * Watches the X screen's monitor layout over a connection of its own and reports changes through
 * one callback. Create opens the connection, checks for RandR, asks for screen, output and CRTC
 * change events on the root window and only then hooks the connection's socket to OnEvents; any
 * failure on the way fills CallFailure and returns null. OnEvents drains the queued events and,
 * when any of them came from RandR, restarts a 50 ms single-shot timer, so a burst of events
 * reaches the callback once, after it has gone quiet.
 */
#include "platform/x11/X11MonitorWatch.h"

#include <X11/extensions/Xrandr.h>
#include <QSocketNotifier>

#include "platform/x11/XConnection.h"

namespace platform {
namespace {

// An unplug sends a screen change, output and CRTC changes in a few milliseconds; one refresh for all.
constexpr int kSettleMs = 50;

}  // namespace

X11MonitorWatch::X11MonitorWatch(std::function<void()> changed)
    : changed_(std::move(changed)),
      connection_(std::make_unique<x11::XConnection>(x11::XConnection::Open())) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (changed_) changed_();
    });
}

std::unique_ptr<X11MonitorWatch> X11MonitorWatch::Create(std::function<void()> changed,
                                                         CallFailure* failure) {
    // Built before any check, because the connection being tested is owned by the watch itself.
    std::unique_ptr<X11MonitorWatch> w(new X11MonitorWatch(std::move(changed)));
    x11::XConnection& c = *w->connection_;
    if (!c) {
        if (failure != nullptr) *failure = {"XOpenDisplay", 0};
        return nullptr;
    }
    int errorBase = 0;
    if (!XRRQueryExtension(c.display(), &w->randrEventBase_, &errorBase)) {
        if (failure != nullptr) *failure = {"XRRQueryExtension", 0};
        return nullptr;
    }
    c.Name("XRRSelectInput");
    XRRSelectInput(c.display(), c.root(),
                   RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
    // Sync waits for the server, so an error from the XRRSelectInput request shows up here rather
    // than later.
    if (const auto e = c.Sync()) {
        if (failure != nullptr) *failure = {e->call, e->code};
        return nullptr;
    }
    w->notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(c.display()), QSocketNotifier::Read);
    connect(w->notifier_.get(), &QSocketNotifier::activated, w.get(), &X11MonitorWatch::OnEvents);
    return w;
}

X11MonitorWatch::~X11MonitorWatch() = default;

void X11MonitorWatch::OnEvents() {
    Display* d = connection_->display();
    bool changed = false;
    // Xlib may already hold several events in its queue when the socket becomes readable, so the
    // queue is drained completely each time.
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == randrEventBase_ + RRScreenChangeNotify || e.type == randrEventBase_ + RRNotify) {
            // Keeps Xlib's own record of the screen configuration current for later queries on
            // this connection.
            XRRUpdateConfiguration(&e);
            changed = true;
        }
    }
    // QTimer::start restarts a running timer, so each new burst pushes the report back by another
    // 50 ms.
    if (changed) settle_.start();
}

}  // namespace platform
