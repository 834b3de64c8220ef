#pragma once
// Tells the UI thread when the X screen's monitors change (an output switched on or off, plugged or
// unplugged, moved or given another mode): RandR events over a connection of its own. A burst of
// events is told once, after it has settled. UI thread.

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/Backend.h"

class QSocketNotifier;

namespace platform {
namespace x11 {
class XConnection;
}

class X11MonitorWatch final : public QObject, public IMonitorWatch {
    Q_OBJECT
public:
    // Null when the server cannot be reached or has no RandR; failure says why.
    static std::unique_ptr<X11MonitorWatch> Create(std::function<void()> changed, CallFailure* failure);
    ~X11MonitorWatch() override;

private:
    explicit X11MonitorWatch(std::function<void()> changed);
    void OnEvents();

    std::function<void()> changed_;
    int randrEventBase_ = 0;
    std::unique_ptr<x11::XConnection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer settle_;
};

}  // namespace platform
