#include "app/single_instance.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <memory>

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
    explicit Listener(std::function<void(const QStringList&)> wake) : wake_(std::move(wake)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Listener() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr* result) override {
        MSG* msg = static_cast<MSG*>(message);
        if (msg->message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(msg->lParam);
            if (!data || data->dwData != kRestoreParameter) return false;
            // Kept until the restore message that follows wakes the window.
            images_ = QString::fromUtf8(static_cast<const char*>(data->lpData), static_cast<qsizetype>(data->cbData))
                          .split('\n', Qt::SkipEmptyParts);
            if (result) *result = TRUE;
            return true;
        }
        if (msg->message == RestoreMessage() && msg->wParam == kRestoreParameter) {
            // Marked as handled: the filter sees a posted message again on its
            // way into the window, and that second sight would wake with no images.
            const QStringList images = std::move(images_);
            images_.clear();
            wake_(images);
            if (result) *result = 0;
            return true;
        }
        return false;
    }
    std::function<void(const QStringList&)> wake_;
    QStringList images_;
};

bool SingleInstance::HandOverToRunningInstance(const QStringList& images) {
    HWND running = FindWindowW(nullptr, L" Vantrel");
    if (!running) return false;
    if (!images.isEmpty()) {
        const QByteArray paths = images.join('\n').toUtf8();
        COPYDATASTRUCT data{static_cast<ULONG_PTR>(kRestoreParameter), static_cast<DWORD>(paths.size()),
                            const_cast<char*>(paths.constData())};
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 2000, &answer);
    }
    PostMessageW(running, RestoreMessage(), kRestoreParameter, 0);
    Sleep(500);
    return true;
}
#else
struct SingleInstance::Listener {
    explicit Listener(std::function<void(const QStringList&)> wake) {
        QLocalServer::removeServer(ServerName());  // a server left by a crashed run
        server.setSocketOptions(QLocalServer::UserAccessOption);
        server.listen(ServerName());
        QObject::connect(&server, &QLocalServer::newConnection, [this, wake] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                // "1152", then a path a line, then an empty line: the hand-over whole.
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, wake, received] {
                    received->append(socket->readAll());
                    if (!received->endsWith("\n\n") && received->trimmed() != QByteArray::number(kRestoreParameter)) return;
                    QStringList lines = QString::fromUtf8(*received).split('\n', Qt::SkipEmptyParts);
                    if (!lines.isEmpty() && lines.takeFirst().trimmed() == QString::number(kRestoreParameter)) wake(lines);
                    received->clear();
                    socket->disconnectFromServer();
                });
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QLocalServer server;
};

bool SingleInstance::HandOverToRunningInstance(const QStringList& images) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(200)) return false;
    QByteArray message = QByteArray::number(kRestoreParameter) + "\n";
    for (const QString& image : images) message += image.toUtf8() + "\n";
    socket.write(message + "\n");
    socket.waitForBytesWritten(200);
    QThread::msleep(500);
    return true;
}
#endif

SingleInstance::SingleInstance(std::function<void(const QStringList&)> wake)
    : listener_(std::make_unique<Listener>(std::move(wake))) {}
SingleInstance::~SingleInstance() = default;

}  // namespace vantrel::gui
