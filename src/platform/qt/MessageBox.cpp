/*
 * Sends each message to a test handler when one is set, otherwise to a Qt message box, and to
 * debug output when there is no widget application. Waiting boxes run modally on the UI thread. A
 * call from another thread is carried there by a blocking queued call, and gWaiting counts it
 * meanwhile. Notices are heap boxes that are deleted when closed. Each shown box is listed in
 * gOpenBoxes until it goes, so CloseMessageBoxes can reject them all.
 */
#include "platform/qt/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/posix/DebugOutput.h"
#include "text/WideText.h"

namespace platform {
namespace {

std::mutex gHandlerLock;
// Counts threads blocked in ShowMessageBox; it is atomic because other threads change it while
// MessageBoxWaiting reads it.
std::atomic<int> gWaiting{0};
MessageBoxHandler gHandler;            // guarded by gHandlerLock
std::vector<QMessageBox*> gOpenBoxes;  // UI thread

void Prepare(QMessageBox& box, const MessageBoxRecord& r) {
    box.setWindowTitle(QString::fromStdU16String(r.caption));
    box.setText(QString::fromStdU16String(r.text));
    box.setIcon(r.icon == MessageIcon::Error     ? QMessageBox::Critical
                : r.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                 : QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

// True when a test's handler took the record instead.
bool Recorded(const MessageBoxRecord& record) {
    std::lock_guard lock(gHandlerLock);
    if (!gHandler) return false;
    // The handler runs with the non-recursive lock held, so a handler that calls
    // SetMessageBoxHandler would deadlock.
    gHandler(record);
    return true;
}

void ShowOnUiThread(const MessageBoxRecord& r) {
    QMessageBox box;
    Prepare(box, r);
    // The stack box is listed only while exec runs its nested event loop and is removed after it
    // returns, so the list never names a destroyed box.
    gOpenBoxes.push_back(&box);
    box.exec();
    std::erase(gOpenBoxes, &box);
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(gHandlerLock);
    return std::exchange(gHandler, std::move(handler));
}

void ShowMessageBox(const std::u16string& text, const std::u16string& caption, MessageIcon icon) {
    const MessageBoxRecord record{text, caption, icon};
    if (Recorded(record)) return;
    QCoreApplication* app = QCoreApplication::instance();
    // qobject_cast gives null both without any application and with a mere QCoreApplication, so
    // both cases go to debug output.
    if (qobject_cast<QApplication*>(app) == nullptr) {
        // No widgets to show it with: say it where a developer can see it.
        DebugOutput((text::ToNarrow(caption) + ": " + text::ToNarrow(text) + "\n").c_str());
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        ShowOnUiThread(record);
    } else {
        ++gWaiting;
        // BlockingQueuedConnection makes this thread wait until the UI thread has run the lambda,
        // that is, until the box is dismissed; the record is captured by value.
        QMetaObject::invokeMethod(
            app, [record] { ShowOnUiThread(record); }, Qt::BlockingQueuedConnection);
        --gWaiting;
    }
}

void ShowMessageBoxLater(const std::u16string& text, const std::u16string& caption, MessageIcon icon) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application, ShowMessageBox is called directly and prints to debug output.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        ShowMessageBox(text, caption, icon);
        return;
    }
    QMetaObject::invokeMethod(
        app, [text, caption, icon] { ShowMessageBox(text, caption, icon); }, Qt::QueuedConnection);
}

void ShowNotice(const std::u16string& text, const std::u16string& caption, MessageIcon icon) {
    const MessageBoxRecord record{text, caption, icon};
    if (Recorded(record)) return;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        DebugOutput((text::ToNarrow(caption) + ": " + text::ToNarrow(text) + "\n").c_str());
        return;
    }
    auto* box = new QMessageBox;
    Prepare(*box, record);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    gOpenBoxes.push_back(box);
    // Unlisted when Qt destroys the box, so the list holds only live boxes.
    QObject::connect(box, &QObject::destroyed, [box] { std::erase(gOpenBoxes, box); });
    box->show();
}

bool MessageBoxWaiting() { return gWaiting.load() > 0; }

void CloseMessageBoxes() {
    // reject closes each box as a dismissal would: an exec'd box returns from its loop, and a
    // notice is deleted through WA_DeleteOnClose.
    for (QMessageBox* box : gOpenBoxes) box->reject();
}

}  // namespace platform
