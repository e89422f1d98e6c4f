/*
 * Lets a second start of the program wake the first one instead of running beside it. The later
 * process calls HandOverToRunningInstance, which sends the number 1152 and waits half a second; in
 * the first process a Listener receives it and calls wake. Windows uses a posted window message,
 * other systems a local socket. The hand-over has to be tried before a SingleInstance is built,
 * because the socket Listener removes whatever holds the server name.
 */
#include "app/single_instance.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vantrel::gui {
namespace {

constexpr int kRestoreParameter = 1152;

#ifdef Q_OS_WIN
// Windows gives the same message number to each process that registers this string, so sender and
// receiver agree without sharing a constant.
UINT RestoreMessage() {
    static UINT message = RegisterWindowMessageA("VantrelRestore");
    return message;
}
#else
// A socket in the user's own runtime folder (XDG_RUNTIME_DIR, which only
// the user may enter): a name in /tmp, which any local user could take first.
QString ServerName() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/vantrel-restore";
}
#endif

}  // namespace

#ifdef Q_OS_WIN
struct SingleInstance::Listener : QAbstractNativeEventFilter {
    explicit Listener(std::function<void()> wake) : wake_(std::move(wake)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Listener() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        MSG* msg = static_cast<MSG*>(message);
        if (msg->message == RestoreMessage() && msg->wParam == kRestoreParameter) wake_();
        return false;  // not marked as handled
    }
    std::function<void()> wake_;
};

bool SingleInstance::HandOverToRunningInstance() {
    // The title must match exactly, leading space included; the null class name accepts a window
    // of any class.
    HWND running = FindWindowW(nullptr, L" Vantrel");
    if (!running) return false;
    // Posting returns at once, without waiting for the other process to handle the message.
    PostMessageW(running, RestoreMessage(), kRestoreParameter, 0);
    Sleep(500);
    return true;
}
#else
struct SingleInstance::Listener {
    explicit Listener(std::function<void()> wake) {
        // On Unix a leftover socket file would make listen fail, so the name is cleared first.
        QLocalServer::removeServer(ServerName());  // a server left by a crashed run
        server.setSocketOptions(QLocalServer::UserAccessOption);
        server.listen(ServerName());
        QObject::connect(&server, &QLocalServer::newConnection, [this, wake] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, wake] {
                    // The sender ends the number with a newline, so trimmed turns "1152\n" into
                    // "1152" before the comparison.
                    if (socket->readAll().trimmed() == QByteArray::number(kRestoreParameter)) wake();
                    socket->disconnectFromServer();
                });
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QLocalServer server;
};

bool SingleInstance::HandOverToRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(200)) return false;
    socket.write(QByteArray::number(kRestoreParameter) + "\n");
    socket.waitForBytesWritten(200);
    QThread::msleep(500);
    return true;
}
#endif

SingleInstance::SingleInstance(std::function<void()> wake) : listener_(std::make_unique<Listener>(std::move(wake))) {}
// Defined here because unique_ptr needs the complete Listener type to delete it, and the header
// only declares it.
SingleInstance::~SingleInstance() = default;

}  // namespace vantrel::gui
