/*
 * Tells when a compositing manager starts or stops by following the owner of the screen's
 * _NET_WM_CM_S selection through XFixes on its own connection. Create selects owner change events,
 * reads the current owner, then hands the socket to Qt; OnEvents drains the queue and, after any
 * selection event, rereads the owner, calling changed only when the answer differs.
 */
#include "platform/x11/X11CompositorWatch.h"

#include <X11/extensions/Xfixes.h>
#include <QSocketNotifier>

#include <string>

#include "platform/x11/XConnection.h"

namespace platform {

X11CompositorWatch::X11CompositorWatch(std::function<void(bool)> changed)
    : changed_(std::move(changed)),
      connection_(std::make_unique<x11::XConnection>(x11::XConnection::Open())) {}

std::unique_ptr<X11CompositorWatch> X11CompositorWatch::Create(std::function<void(bool)> changed,
                                                               CallFailure* failure) {
    std::unique_ptr<X11CompositorWatch> w(new X11CompositorWatch(std::move(changed)));
    x11::XConnection& c = *w->connection_;
    if (!c) {
        if (failure != nullptr) *failure = {"XOpenDisplay", 0};
        return nullptr;
    }
    Display* d = c.display();
    int errorBase = 0;
    if (!XFixesQueryExtension(d, &w->fixesEventBase_, &errorBase)) {
        if (failure != nullptr) *failure = {"XFixesQueryExtension", 0};
        return nullptr;
    }
    int major = 1, minor = 0;
    XFixesQueryVersion(d, &major, &minor);
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    w->selection_ = XInternAtom(d, name.c_str(), False);
    // Selected before the owner is read, so that no change slips in between.
    c.Name("XFixesSelectSelectionInput");
    XFixesSelectSelectionInput(d, c.root(), w->selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    w->running_ = w->OwnerNow();
    // One round trip surfaces errors of the selection request and the owner query before the watch
    // is returned.
    if (const auto e = c.Sync()) {
        if (failure != nullptr) *failure = {e->call, e->code};
        return nullptr;
    }
    w->notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    connect(w->notifier_.get(), &QSocketNotifier::activated, w.get(), &X11CompositorWatch::OnEvents);
    return w;
}

X11CompositorWatch::~X11CompositorWatch() = default;

bool X11CompositorWatch::OwnerNow() {
    connection_->Name("XGetSelectionOwner");
    return XGetSelectionOwner(connection_->display(), selection_) != None;
}

void X11CompositorWatch::OnEvents() {
    Display* d = connection_->display();
    bool seen = false;
    // Drained fully: the notifier wakes only on new socket data, not on events Xlib already
    // queued.
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        seen |= e.type == fixesEventBase_ + XFixesSelectionNotify;
    }
    if (!seen) return;
    // Reread rather than taken from the events: a burst gives one callback, and a handover between
    // managers gives none.
    const bool now = OwnerNow();
    connection_->TakeError();
    if (now == running_) return;
    running_ = now;
    if (changed_) changed_(now);
}

}  // namespace platform
