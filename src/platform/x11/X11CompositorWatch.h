#pragma once
// Tells the UI thread when a compositing manager starts or stops blending the screen: the owner of
// _NET_WM_CM_S<screen> followed through XFixes selection events, over a connection of its own. A
// compositing manager that suspends itself for a full-screen game gives the selection up, and one
// that ends or crashes loses it. UI thread.

#include <QObject>
#include <functional>
#include <memory>

#include "platform/Backend.h"

class QSocketNotifier;

namespace platform {
namespace x11 {
class XConnection;
}

class X11CompositorWatch final : public QObject, public ICompositorWatch {
    Q_OBJECT
public:
    // Null when the server cannot be reached or has no XFixes; failure says why.
    static std::unique_ptr<X11CompositorWatch> Create(std::function<void(bool)> changed,
                                                      CallFailure* failure);
    ~X11CompositorWatch() override;

private:
    explicit X11CompositorWatch(std::function<void(bool)> changed);
    void OnEvents();
    bool OwnerNow();

    std::function<void(bool)> changed_;
    int fixesEventBase_ = 0;
    unsigned long selection_ = 0;  // the atom
    bool running_ = false;         // as last told
    std::unique_ptr<x11::XConnection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
